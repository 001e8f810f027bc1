// A whole session against the demo host: the real program on the offscreen
// platform, driven by key events on its window, talking over loopback to the
// demohost process. Checked: the screen model, what the host logged of the
// bytes it received, and the print file.
#include "support/host_process.h"
#include "screen_rows.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/graphics.h"
#include "hostprint/transparent_state.h"
#include "platform/drawing.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "shell/message_log.h"
#include "support/program_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

class SessionTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_GT(host.Port(), 0) << "demohost did not start: " << host.Log();
        printPath = directory + "/printer.out";
        // Pass-through printing goes straight to the printer port, mapped onto a file.
        std::ofstream(directory + "/WIN.INI", std::ios::binary)
            << "[windows]\nspooler=no\n[ports]\nlpt1=" << printPath << "\n";
    }

    static std::string Row(int row) { return ScreenRow(row); }
    static std::string AllRows() { return ScreenText(); }
    static bool RowHas(int row, const std::string& text) {
        return Row(row).find(text) != std::string::npos;
    }

    QWidget* Keys() { return plat::MainData()->client; }
    void Type(const std::string& text) { QTest::keyClicks(Keys(), QString::fromStdString(text)); }
    void Press(Qt::Key key) { QTest::keyClick(Keys(), key); }

    // Waits until the host answered: the screen shows 'text' in 'row' and
    // the keyboard is free again.
    bool WaitForScreen(int row, const std::string& text, int timeoutMs = 5000) {
        return PumpUntil([&] { return RowHas(row, text) && Screen.KeyboardLocked == 0; },
                         timeoutMs);
    }
    bool WaitForLog(const std::string& text, int timeoutMs = 5000) {
        return PumpUntil([&] { return host.LogHas(text); }, timeoutMs);
    }
    std::string Message() { return Row(Screen.ScreenRows - 2); }

    // Picks a main-menu option.
    void Select(const std::string& option) {
        ASSERT_TRUE(WaitForScreen(0, "MAIN MENU")) << AllRows();
        Type(option);
        Press(Qt::Key_Return);
    }
    void Choose(const std::string& option, int row, const std::string& title) {
        Select(option);
        ASSERT_TRUE(WaitForScreen(row, title)) << AllRows() << host.Log();
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Connects, logs on and waits for the main menu.
    void LogOn() {
        ASSERT_TRUE(Start("127.0.0.1 " + std::to_string(host.Port())));
        ASSERT_TRUE(WaitForScreen(0, "LOGON")) << AllRows() << host.Log();
        Type("alice");
        Press(Qt::Key_Tab);
        Type("s3cret");
        Press(Qt::Key_Return);
        ASSERT_TRUE(WaitForScreen(0, "MAIN MENU")) << AllRows() << host.Log();
    }

    DemoHostProcess host;
    std::string printPath;
};

TEST_F(SessionTest, LogonFormBrowsePrintGraphicsLogoff) {
    ASSERT_TRUE(Start("127.0.0.1 " + std::to_string(host.Port())));

    // Logon: the host sized its screen for the configured IBM-3278-2.
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == Mode3270; })) << host.Log();
    ASSERT_TRUE(WaitForScreen(0, "LOGON")) << AllRows();
    EXPECT_TRUE(RowHas(12, "IBM-3278-2, 24 x 80"));
    EXPECT_EQ(Screen.CursorAddress, 6 * 80 + 30);
    Type("alice");
    Press(Qt::Key_Tab);
    Type("s3cret");
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitForScreen(0, "MAIN MENU")) << AllRows() << host.Log();
    EXPECT_TRUE(RowHas(0, "User ALICE"));
    EXPECT_TRUE(host.LogHas("AID ENTER cursor 676 (row 9, col 37) fields: userid=\"alice\" "
                            "password=(6 characters)"))
        << host.Log();
    // What went on the wire: ENTER, the cursor, SBA and address, "alice" in EBCDIC.
    EXPECT_TRUE(host.LogHas("bytes: 7d 4a e4 11 c7 7e 81 93 89 83 85 11 4a 5e ** ** ** ** ** **"))
        << host.Log();

    // Form: the host refuses a zero quantity and keeps what was typed.
    Choose("1", 0, "DATA ENTRY");
    Type("Smith");
    Press(Qt::Key_Tab);
    Type("42");
    Press(Qt::Key_Tab);
    Type("0");
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitForScreen(22, "Quantity must be a number from 1 to 9999.")) << AllRows();
    EXPECT_EQ(Screen.CursorAddress, 8 * 80 + 24);
    EXPECT_TRUE(RowHas(4, "Smith"));
    Type("12");
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitForScreen(22, "Saved record 1: Smith, account 42, quantity 12.")) << AllRows();
    // The modified data tags stayed on: the second Enter carried all three fields.
    EXPECT_TRUE(host.LogHas("fields: name=\"Smith\" account=\"42\" quantity=\"12\"")) << host.Log();
    EXPECT_FALSE(RowHas(4, "Smith")) << "the host erased the fields";
    Press(Qt::Key_F3);

    // Browse: PF8 and Page Down page forward, PF7 back.
    Choose("2", 2, "0001");
    const struct {
        Qt::Key key;
        const char* aid;
        const char* firstLine;
    } pages[] = {{Qt::Key_F8, "AID PF8", "0021"},
                 {Qt::Key_PageDown, "AID PF8", "0041"},
                 {Qt::Key_F7, "AID PF7", "0021"}};
    for (const auto& page : pages) {
        const std::size_t mark = host.Log().size();
        Press(page.key);
        ASSERT_TRUE(WaitForScreen(2, page.firstLine)) << AllRows();
        EXPECT_NE(host.LogSince(mark).find(page.aid), std::string::npos) << host.LogSince(mark);
    }
    Press(Qt::Key_F3);

    // Pass-through print: the report lands in the print file, and the
    // terminal's acknowledgement reaches the host.
    Choose("4", 0, "PASS-THROUGH PRINT");
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitForScreen(22, "The terminal acknowledged print job 1.")) << AllRows();
    EXPECT_TRUE(host.LogHas("AID TRANSPARENT-REPLY"));
    for (int tick = 0; tick < 5; ++tick)
        plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_PRINT_TICK, 0);
    EXPECT_EQ(Transparent.PrintFile, -1) << "closed five ticks after the job";
    const std::string printed = ReadFile(printPath);
    EXPECT_EQ(printed.rfind("MRX3270 DEMO HOST - PASS-THROUGH PRINT TEST\r\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("Printed for ALICE on a IBM-3278-2, job 1.\r\n"), std::string::npos);
    EXPECT_NE(printed.find("  0005   Display station 3278-2                1\r\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.substr(printed.size() - 17), "End of report.\r\n\f");
    Press(Qt::Key_F3);

    // Text display: plain text on the screen, answered by the next Enter.
    Choose("5", 0, "TEXT DISPLAY");
    EXPECT_TRUE(RowHas(2, "These lines reached the terminal as plain ASCII"));
    EXPECT_EQ(Screen.TransparentReplyPending, 1);
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitForScreen(22, "Back from the text display.")) << AllRows();

    // Graphics: the host got the terminal's acknowledgement.
    // The picture replaces the screen's text, so only the host's log tells.
    Select("6");
    ASSERT_TRUE(WaitForLog("graphics acknowledged by the terminal")) << host.Log();
    EXPECT_FALSE(Graphics.drawing) << "ESC CAN ended the graphics";
    // The chart is kept: a repaint draws it again.
    const std::size_t strokes = Graphics.picture.size();
    EXPECT_GT(strokes, 100u);
    plat::InvalidateWindow(MainWindow.window, true);
    Pump(50);
    int lit = 0;
    for (int y = 0; y < 25 * Screen.CellHeight; y += 2)
        for (int x = 0; x < 79 * Screen.CellWidth; x += 2)
            lit +=
                plat::GetBackingPixel(MainWindow.window, x, y) == Settings.colours.unprotectedDim;
    EXPECT_GT(lit, 100) << "the chart after a repaint";
    Press(Qt::Key_Return);

    // Logoff: the host says goodbye and closes; the program sees the close.
    Choose("x", 1, "Session ended");
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; })) << host.Log();
    ASSERT_TRUE(WaitForLog("logged off"));
    EXPECT_EQ(host.Log().find("s3cret"), std::string::npos) << "the password is never logged";
}

// Both sides read the orders alike: the terminal's screen model after RA,
// GE, EUA, PT and IC, and the host's reading of its Read Buffer reply.
TEST_F(SessionTest, OrdersScreenAndReadBufferRoundTrip) {
    LogOn();
    Choose("3", 0, "ORDERS AND READ BUFFER");
    EXPECT_EQ(Row(1).substr(1), std::string(79, '-')) << AllRows();
    EXPECT_TRUE(RowHas(2, "Graphic Escape: [3270]")) << Row(2);
    EXPECT_EQ(Row(5).substr(0, 46), " A              B              C  CCCCCCCCCC  ") << Row(5);
    EXPECT_EQ(Row(8).substr(0, 30), " D  PT          E  next       ") << Row(8);
    EXPECT_EQ(Screen.CursorAddress, 8 * 80 + 23) << "IC after \"next\"";
    Type("!");
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitForScreen(22, "Read Buffer: 1920 positions")) << AllRows() << host.Log();
    EXPECT_TRUE(RowHas(22, "C=CCCCCCCCCC D=PT E=next!")) << Message();
    EXPECT_TRUE(host.LogHas("Read Buffer reply: AID ENTER, cursor 664, 1920 positions"))
        << host.Log();
    EXPECT_TRUE(host.LogHas("  row 2:  " + std::string(79, '-'))) << host.Log();
}

// The chart follows a keyboard-restoring Erase/Write in the same read; the
// repaint of that write must not wipe the picture drawn after it.
TEST_F(SessionTest, GraphicsStayVisibleAfterTheScreenWriteBeforeThem) {
    LogOn();
    // The picture replaces the screen's text, so only the host's log tells.
    Select("6");
    ASSERT_TRUE(WaitForLog("graphics acknowledged by the terminal")) << host.Log();
    Pump(50);
    // A point of the chart's x axis (graphics y 600), in the pen colour.
    const int w = 79 * Screen.CellWidth, h = 25 * Screen.CellHeight;
    EXPECT_EQ(plat::GetBackingPixel(MainWindow.window, w * 2000 / 4096, h - h * 600 / 3120),
              Settings.colours.unprotectedDim);
}

} // namespace

namespace {

class LineModeTest : public ProgramTest {
  protected:
    static bool LogHas(const std::string& text) {
        for (const std::string& line : MessageLog.lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    DemoHostProcess host{true};
};

TEST_F(LineModeTest, TypedLinesComeBackAndQuitEndsTheSession) {
    ASSERT_GT(host.LinePort(), 0) << host.Log();
    ASSERT_TRUE(Start("127.0.0.1 " + std::to_string(host.LinePort())));
    ASSERT_TRUE(PumpUntil([] { return LogHas("\"quit\" ends the session."); })) << host.Log();
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    QWidget* keys = plat::MainData()->client;
    QTest::keyClicks(keys, "hello host");
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return LogHas("You typed: hello host"); })) << host.Log();
    QTest::keyClicks(keys, "quit");
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; })) << host.Log();
    EXPECT_TRUE(host.LogHas("line \"hello host\""));
    EXPECT_TRUE(host.LogHas("quit"));
}

} // namespace
