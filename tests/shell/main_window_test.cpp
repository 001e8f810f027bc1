/*
 * Drives the real main window through menu commands, window messages and Qt input, and checks its
 * menus, size, position, caption and the way a session ends. Message boxes are recorded in boxes
 * as text and title and answered from answer, which therefore has to be set before the command
 * that asks. Some tests only set the connection state by hand; others connect over a socket and
 * pump messages until the expected state is reached.
 */
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/caret.h"
#include "platform/dialog.h"
#include "platform/drawing.h"
#include "platform/message_box.h"
#include "platform/qt_main_window.h"
#include "platform/qt_window_registry.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/layout.h"
#include "shell/message_log.h"
#include "shell/status_clock.h"
#include "support/message_pump.h"
#include "support/program_fixture.h"
#include "support/scripted_host.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using MainWindowTest = ProgramTest;

TEST_F(MainWindowTest, MenuStartsInTheStatesOfTheResource) {
    ASSERT_TRUE(Start());
    const plat::WindowHandle w = MainWindow.window;
    const struct {
        int id;
        bool enabled;
    } items[] = {
        {IDM_CONNECT, true},     {IDM_CLOSE, false},     {IDM_EXIT, true},
        {IDM_COPY, false},       {IDM_COPY_ALL, true},   {IDM_APPEND, false},
        {IDM_APPEND_ALL, false}, {IDM_CLEAR, true},      {IDM_PASTE, true},
        {IDM_PRINT, false},      {IDM_SAVE_AS, false},   {IDM_PRINT_SCREEN, false},
        {IDM_COLOURS, true},     {IDM_FONTS, true},      {IDM_OPTIONS, true},
        {IDM_PRINTER, true},     {IDM_HELP_INDEX, true}, {IDM_KEYBOARD_MAPPING, true},
        {IDM_ABOUT, true},
    };
    for (const auto& item : items)
        EXPECT_EQ(plat::IsMenuCommandEnabled(w, item.id), item.enabled) << item.id;
    // The whole menu at this position is grey, whatever the states of its single items.
    EXPECT_FALSE(plat::IsMenuPositionEnabled(w, EditMenuPosition));
    EXPECT_TRUE(plat::IsMenuPositionEnabled(w, SetupMenuPosition));
    EXPECT_EQ(plat::GetWindowText(w), "MRX3270");
    EXPECT_EQ(WindowCaption, "MRX3270"); // also the title of every message box
}

TEST_F(MainWindowTest, DisableSetupGreysTheSetupMenu) {
    WriteIni("[MRX3270]\nDISABLESETUP=YES\n");
    ASSERT_TRUE(Start());
    EXPECT_FALSE(plat::IsMenuPositionEnabled(MainWindow.window, SetupMenuPosition));
}

TEST_F(MainWindowTest, WindowFitsTheCharacterGridOfTheModel) {
    WriteIni("[MRX3270]\ntermtype=IBM-3278-4\n");
    // The INI file must be written before the start, because the model decides the number of rows
    // the window is fitted to.
    ASSERT_TRUE(Start());
    const plat::TextMetrics m = plat::GetFontMetrics(MainWindow.screenFont);
    EXPECT_EQ(Screen.CellWidth, m.tmAveCharWidth);
    EXPECT_EQ(Screen.CellHeight, m.tmHeight + m.tmExternalLeading);
    Pump();
    const plat::Rect client = plat::GetClientRect(MainWindow.window);
    // The width has half a cell to spare beyond the 80 columns.
    EXPECT_EQ(client.Width(), 80 * Screen.CellWidth + Screen.CellWidth / 2);
    // Model 4 has 43 rows, and the status row makes 44.
    EXPECT_EQ(client.Height(), 44 * Screen.CellHeight);
}

// "IBM-3279-5-E" has twelve characters: at column 60 its last one fell off an
// 80-column row.
TEST_F(MainWindowTest, StatusClockWithALongTypeNameEndsInsideTheRow) {
    WriteIni("[MRX3270]\ntermtype=IBM-3279-5-E\n");
    ASSERT_TRUE(Start());
    MainWindow.ConnectionState = Mode3270;
    const std::string text = StatusClockText();
    ASSERT_EQ(text.size(), 21u) << text;
    // At 80 columns a text of 21 characters must start at column 59 or before, since 60 + 21 = 81.
    // Two characters fewer end at 79, so column 60 still serves.
    for (const int columns : {80, 132}) {
        Screen.ScreenColumns = columns;
        const int start = StatusClockColumn(text.size());
        EXPECT_LE(start + static_cast<int>(text.size()), columns) << columns;
        EXPECT_EQ(StatusClockColumn(text.size() - 2), 60) << "shorter texts keep column 60";
    }
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(MainWindowTest, BusyFlagIgnoresMenuCommandsButNotButtons) {
    WriteIni("[MRX3270]\nBUTTON LINE 2=1\n");
    ASSERT_TRUE(Start());
    // A 3270 screen waiting for the host's answer to an attention.
    MainWindow.ConnectionState = Mode3270;
    // The buttons exist only after this call, and the handles looked up below come from it.
    CreateButtonBars();
    Screen.KeyboardLocked = 1;
    MainWindow.BusyFlag = 1;
    // The command is dropped, not kept for later: the window is still alive after the messages are
    // handled.
    Command(IDM_EXIT);
    Pump();
    EXPECT_TRUE(plat::IsWindowAlive(MainWindow.window));
    // A click on the Reset button still gets through, and frees the menus.
    plat::WindowHandle reset = plat::NoWindow;
    // The search leaves NoWindow if the button is not shown, so the check after it guards the
    // click.
    for (int i = 0; i < 12; ++i)
        if (ButtonTable[i].commandId == IDB_RESET) reset = Layout.buttons[i];
    ASSERT_NE(reset, plat::NoWindow);
    // The click goes to the button's own widget, so it does not pass through the menu command that
    // was just ignored.
    QTest::mouseClick(plat::WidgetOf(reset), Qt::LeftButton);
    EXPECT_EQ(Screen.KeyboardLocked, 0);
    EXPECT_EQ(MainWindow.BusyFlag, 0);
    DestroyButtonBars();
    // Without a session Exit asks no question, so the window can go at once.
    MainWindow.ConnectionState = NotConnected;
    Command(IDM_EXIT);
    Pump();
    EXPECT_FALSE(plat::IsWindowAlive(MainWindow.window));
    EXPECT_TRUE(plat::QuitRequested());
}

TEST_F(MainWindowTest, CloseEndsASessionWhoseHostNeverAnswers) {
    ASSERT_TRUE(Start());
    ScriptedHost host;
    // The script ends with the client closing the connection, so the host is done only once the
    // session has really ended.
    host.Expect("hello\r\n").ExpectClose();
    host.Start();
    Settings.hostName = "127.0.0.1";
    // The port is known from the running host, so it is set here and not through the INI file.
    Settings.port = host.Port();
    // The message is posted, so the connection is made while the loop below pumps, not inside this
    // call.
    plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
    ASSERT_TRUE(PumpMessagesUntil([] { return MainWindow.ConnectionState == LineMode; }));
    // A line is sent and no answer comes.
    QTest::keyClicks(plat::MainData()->client, "hello");
    QTest::keyClick(plat::MainData()->client, Qt::Key_Return);
    ASSERT_TRUE(PumpMessagesUntil([&] { return host.Received() == "hello\r\n"; }));
    // Sending a line sets the busy flag, and with no answer from the host nothing clears it.
    ASSERT_EQ(MainWindow.BusyFlag, 1);
    int dialogs = 0;
    // Any dialog that opens is counted and closed at once, so that a modal dialog cannot hold up
    // the test.
    plat::SetDialogShownHook([&](plat::WindowHandle dialog) {
        ++dialogs;
        plat::EndDialog(dialog, 0);
    });
    Command(IDM_OPTIONS); // other menu commands stay blocked
    // The hook refers to the local counter and must not outlive it.
    plat::SetDialogShownHook({});
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.empty());
    answer = plat::IDCANCEL; // the question is asked; Cancel keeps the session
    Command(IDM_CLOSE);
    ASSERT_EQ(boxes.size(), 1u);
    // The blanks at the end belong to the message text.
    EXPECT_EQ(boxes[0].first, "Do you really want to close your Telnet session?            ");
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    EXPECT_NE(CurrentSocket, -1);
    answer = plat::IDOK; // OK ends the session
    Command(IDM_CLOSE);
    // The count runs on from the cancelled question: one box for each of the two commands.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(MainWindow.ConnectionState, NotConnected);
    EXPECT_EQ(CurrentSocket, -1);
    // Ending the session also frees the menus that the unanswered line had blocked.
    EXPECT_EQ(MainWindow.BusyFlag, 0);
    EXPECT_TRUE(plat::IsWindowAlive(MainWindow.window));
    ASSERT_TRUE(PumpMessagesUntil([&] { return host.Done(); }));
    EXPECT_EQ(host.Failure(), "");
}

TEST_F(MainWindowTest, ExitWritesTheWindowPosition) {
    ASSERT_TRUE(Start());
    Command(IDM_EXIT);
    Pump();
    const std::string ini = ReadIni();
    // Only the keys are looked for, as the values depend on where the window was placed.
    EXPECT_NE(ini.find("windowleft="), std::string::npos) << ini;
    EXPECT_NE(ini.find("windowtop="), std::string::npos) << ini;
    EXPECT_TRUE(boxes.empty()); // no question without a session
}

// A position saved on a monitor that has gone is brought back whole; one on
// a screen is kept as it was.
TEST_F(MainWindowTest, SavedPositionOffEveryScreenIsMovedOntoOne) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        int left, top;
        bool kept;
    } cases[] = {
        {30, 40, true},
        {screen.right() + 2000, 100, false},
        {-3000, -3000, false},
        {100, screen.bottom() + 500, false},
    };
    // Each case writes its position first and then starts the program anew, since the position is
    // taken up at the start.
    for (const auto& c : cases) {
        WriteIni("[MRX3270]\nwindowleft=" + std::to_string(c.left) +
                 "\nwindowtop=" + std::to_string(c.top) + "\n");
        ASSERT_TRUE(Start());
        const plat::Rect r = plat::GetWindowRect(MainWindow.window);
        if (c.kept) {
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.top, c.top);
        } else {
            // The whole window has to lie on the screen, not just its top left corner.
            EXPECT_TRUE(screen.contains(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)))
                << c.left << "," << c.top << " -> " << r.left << "," << r.top << " " << r.right
                << "," << r.bottom << " screen " << screen.width() << "x" << screen.height();
        }
        // Called by hand to end this program and prepare a new one. The last SetUp leaves a
        // fixture for the TearDown that the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(MainWindowTest, ClosingALiveSessionAsksFirst) {
    ASSERT_TRUE(Start());
    MainWindow.ConnectionState = LineMode;
    answer = 2; // Cancel
    // The message is sent, not posted, so the question has been asked and answered when the call
    // returns.
    plat::SendMessage(MainWindow.window, plat::WM_CLOSE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Do you really want to close your Telnet session?            ");
    EXPECT_EQ(boxes[0].second, WindowCaption);
    EXPECT_TRUE(plat::IsWindowAlive(MainWindow.window));
    answer = 1;
    plat::SendMessage(MainWindow.window, plat::WM_CLOSE);
    EXPECT_FALSE(plat::IsWindowAlive(MainWindow.window));
    // The message log outlives the window, so the closing line can still be read.
    EXPECT_EQ(MessageLog.lines.back(), "Connection to host " + Settings.hostName + " closed");
}

TEST_F(MainWindowTest, MinimisedCaptionNamesTheHost) {
    ASSERT_TRUE(Start());
    plat::SetIconic(MainWindow.window, true);
    EXPECT_EQ(plat::GetWindowText(MainWindow.window), "MRX3270 - not connected");
    plat::SetIconic(MainWindow.window, false);
    // The caption names the host only in a connected state, so the name and the state are both set
    // before the window is minimised again.
    Settings.hostName = "hostA";
    MainWindow.ConnectionState = LineMode;
    plat::SetIconic(MainWindow.window, true);
    EXPECT_EQ(plat::GetWindowText(MainWindow.window), "MRX3270 - hostA");
    plat::SetIconic(MainWindow.window, false);
    EXPECT_EQ(plat::GetWindowText(MainWindow.window), WindowCaption);
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(MainWindowTest, AutoConnectFromTheCommandLineTriesTheHostAtOnce) {
    // The arguments are host and port. A local port with no listener refuses the connection at
    // once.
    ASSERT_TRUE(Start("127.0.0.1 1"));
    // The whole log is searched, because other lines may come after the failure.
    EXPECT_TRUE(PumpUntil([] {
        for (const std::string& line : MessageLog.lines)
            if (line == "connection failed") return true;
        return false;
    }));
    // The status tick goes on after a failed attempt, while the socket is back at -1.
    EXPECT_TRUE(plat::IsTimerRunning(MainWindow.window, TIMER_STATUS_TICK));
    EXPECT_EQ(CurrentSocket, -1);
}

// A line-mode session with the Setup menu open, then closed again: the
// caret and the status clock run all along.
TEST_F(MainWindowTest, OpenMenuKeepsTheCaretAndTheClock) {
    ScriptedHost host;
    host.Send("hello\r\n");
    host.Start();
    ASSERT_TRUE(Start("127.0.0.1 " + std::to_string(host.Port())));
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == LineMode; }));
    QWidget* client = plat::MainData()->client;
    // The caret depends on the keyboard focus, so the window must be active before the first check
    // means anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(client->window()));
    ASSERT_TRUE(client->hasFocus());
    // Reads the live state at each call, so the same test serves before, during and after the
    // menu.
    auto running = [] {
        const plat::CaretInfo caret = plat::GetCaretInfo();
        return caret.exists && caret.visible &&
               plat::IsTimerRunning(MainWindow.window, TIMER_STATUS_TICK);
    };
    ASSERT_TRUE(PumpUntil(running));
    QMenu* setup = plat::MainData()->menuBar->actions().at(SetupMenuPosition)->menu();
    ASSERT_NE(setup, nullptr);
    // popup returns at once, unlike exec, so the test can go on pumping with the menu open.
    setup->popup(client->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(PumpUntil([&] { return setup->isVisible(); }));
    // Pumping on gives the change of focus time to take effect; a check made straight away could
    // pass too early.
    Pump(50);
    EXPECT_TRUE(running());
    EXPECT_NE(MainWindow.CaretState, 0);
    setup->close();
    // The focus has to be back at the client before the caret is checked for the last time.
    ASSERT_TRUE(PumpUntil([&] { return !setup->isVisible() && client->hasFocus(); }));
    Pump(50);
    EXPECT_TRUE(running());
}

} // namespace
