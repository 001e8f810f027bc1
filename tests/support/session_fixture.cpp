/*
 * Lets a test act as the user of the running program and read back what it shows. Input goes in as
 * window messages, commands and key events on the client widget; output is read straight from the
 * global Screen and MessageLog. Waiting goes through PumpUntil, with a condition made of the same
 * globals.
 */
#include "support/session_fixture.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"

#include <QTest>

// A failed assertion in SetUp keeps the test body from running.
void SessionProgramTest::SetUp() {
    ProgramTest::SetUp();
    ASSERT_TRUE(Start());
}

void SessionProgramTest::Connect(const std::string& host, int port) {
    Settings.hostName = host;
    // The message carries no host or port, so the settings must be stored before it is sent.
    Settings.port = static_cast<std::uint16_t>(port);
    plat::SendMessage(MainWindow.window, WM_AUTO_CONNECT, 0, 0);
}

std::string SessionProgramTest::Row(int row) {
    std::string text;
    for (int c = 0; c < Screen.ScreenColumns; ++c) {
        // The buffers hold the rows one after another: row 2, column 5 of an 80-column screen is
        // cell 165.
        const auto p = static_cast<std::size_t>(row * Screen.ScreenColumns + c);
        const std::uint8_t ch = Screen.CharBuffer[p];
        // Attribute cells and empty cells become blanks, so that a position in the text is still
        // the screen column.
        text.push_back(Screen.AttrBuffer[p] != 0 || ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return text;
}

std::string SessionProgramTest::AllRows() {
    std::string text;
    for (int r = 0; r < Screen.ScreenRows; ++r)
        text += Row(r) + "\n";
    return text;
}

std::string SessionProgramTest::Log() {
    std::string text;
    for (const std::string& line : MessageLog.lines)
        text += line + "\n";
    return text;
}

bool SessionProgramTest::Logged(const std::string& part) const {
    return Log().find(part) != std::string::npos;
}

bool SessionProgramTest::WaitForRow(int row, const std::string& text, int timeoutMs) {
    return PumpUntil(
        [&] {
            // All three must hold in the same round, so a test can type as soon as this returns
            // true.
            return MainWindow.ConnectionState == Mode3270 &&
                   Row(row).find(text) != std::string::npos && Screen.KeyboardLocked == 0;
        },
        timeoutMs);
}

void SessionProgramTest::Type(const std::string& text) {
    QTest::keyClicks(plat::MainData()->client, QString::fromStdString(text));
}

void SessionProgramTest::Enter() {
    QTest::keyClick(plat::MainData()->client, Qt::Key_Return);
}

void SessionProgramTest::Key(int qtKey) {
    QTest::keyClick(plat::MainData()->client, static_cast<Qt::Key>(qtKey));
}

void SessionProgramTest::Button(int id) {
    Command(id);
}
