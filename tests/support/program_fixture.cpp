/*
 * Gives a test its own run of the program. SetUp makes the directory and resets the state, Start
 * runs the start-up, and TearDown undoes this, destroying the window before the state it uses is
 * reset. Message boxes go to a responder that records them in boxes.
 */
#include "support/program_fixture.h"

#include "core/session.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/program_state.h"
#include "shell/startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void ProgramTest::SetUp() {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/mrx3270-test-XXXXXX";
    directory = ::mkdtemp(pattern);
    ::setenv("MRX3270", directory.c_str(), 1);
    ResetAllState();
    plat::ResetQuitRequest();
    plat::SetMessageBoxResponder(
        [this](const std::string& text, const std::string& caption, unsigned) {
            boxes.emplace_back(text, caption);
            // Read when a box is shown, so a test can change the answer between boxes.
            return answer;
        });
}

void ProgramTest::TearDown() {
    // The test may have closed the window itself.
    if (plat::IsWindowAlive(MainWindow.window)) plat::DestroyMainWindow(MainWindow.window);
    // Let deferred deletions and stray posted messages run out before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // The responder holds this fixture's address and must not outlive it.
    plat::SetMessageBoxResponder({});
    ResetAllState();
    plat::ResetQuitRequest();
    std::filesystem::remove_all(directory);
    ::unsetenv("MRX3270");
}

void ProgramTest::WriteIni(const std::string& text) {
    std::ofstream(IniPath(), std::ios::binary) << text;
}

std::string ProgramTest::ReadIni() const {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ProgramTest::Start(const std::string& commandLine) {
    int exitCode = 0;
    return StartProgram(commandLine, exitCode);
}

bool ProgramTest::PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // Tested before any message is delivered, unlike in PumpMessagesUntil.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        plat::ProcessPendingMessages();
        QTest::qWait(5);
    }
    return true;
}

void ProgramTest::Pump(int milliseconds) {
    plat::ProcessPendingMessages();
    if (milliseconds > 0) QTest::qWait(milliseconds);
    // Delivers what was queued during the wait.
    plat::ProcessPendingMessages();
}

void ProgramTest::Command(int id) {
    plat::SendMessage(MainWindow.window, plat::WM_COMMAND, static_cast<plat::WParam>(id), 0);
}
