// After a 3270 session ends the last screen stays on the window, read-only
// and marked "Disconnected", with what the user typed; Reconnect connects to
// the same host again, by the command, by Ctrl+Shift+R or by itself with
// growing waits. Against real sockets on loopback.
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/reconnect.h"
#include "shell/status_row.h"
#include "support/program_fixture.h"
#include "support/scripted_host.h"
#include "support/tn3270_negotiation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using tn3270test::Wire;

// Erase/Write with keyboard restore: "HOST" in a protected field at 0, an
// unprotected field from 6 on.
const std::string Screen1 =
    Wire({0xF5, 0x42, 0x1D, 0x60, 0xC8, 0xD6, 0xE2, 0xE3, 0x1D, 0x40, 0x13, 0xFF, 0xEF});

// Composes the status row afresh on each call, so the result shows the state at that moment and
// not what was last painted. The caller must keep column + count within StatusLineLength.
std::string Row(int column, int count) {
    std::array<std::uint8_t, StatusLineLength> row{};
    ComposeStatusRow(row.data(), StatusLineLength);
    return std::string(reinterpret_cast<const char*>(row.data()) + column,
                       static_cast<std::size_t>(count));
}

// Takes n cells from buffer position p by explicit length, so zero cells are compared too and do
// not end the string. The cells hold ordinary characters, which lets the tests compare them with
// literals.
std::string ScreenText(int p, int n) {
    return std::string(reinterpret_cast<const char*>(&Screen.CharBuffer[p]),
                       static_cast<std::size_t>(n));
}

class KeptScreenTest : public ProgramTest {
  protected:
    // The extra ini text lands in the [MRX3270] section, so it must end with a newline or the
    // [fontdata] header would be joined to it. client is fetched only after Start, since the main
    // window's data must exist; the fixture borrows the pointer and does not delete it.
    void StartProgram(const std::string& ini = "") {
        WriteIni("[MRX3270]\nEXITONCLOSE=no\n" + ini + "[fontdata]\nfontname=Fixedsys\n");
        ASSERT_TRUE(Start());
        client = plat::MainData()->client;
    }
    // Only posts the message: the connection attempt begins when the queue is pumped, so callers
    // follow this with a PumpUntil. The host name and port stay in Settings afterwards.
    void ConnectTo(std::uint16_t port) {
        Settings.hostName = "127.0.0.1";
        Settings.port = port;
        plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
    }
    QWidget* client = nullptr;
};

TEST_F(KeptScreenTest, LastScreenStaysReadOnlyAfterEachKindOfDisconnect) {
    enum class End { HostCloses, HostResets, UserCloses };
    for (End end : {End::HostCloses, End::HostResets, End::UserCloses}) {
        SCOPED_TRACE(static_cast<int>(end));
        StartProgram();
        ScriptedHost host;
        // The host waits for one byte after sending the screen. Without that it could end the
        // session before the test has typed into the field.
        host.Send(tn3270test::HostNegotiation())
            .Expect(tn3270test::NegotiationReplies())
            .Send(Screen1)
            .Receive(1); // the test's signal to end
        // The way of ending is added as the last step of the script, so it has to be chosen before
        // Start. For UserCloses the host only waits for the program to close.
        if (end == End::HostCloses) host.Close();
        if (end == End::HostResets) host.Reset();
        if (end == End::UserCloses) host.ExpectClose();
        host.Start();
        ConnectTo(host.Port());
        // Position 0 holds the attribute of the protected field, so the H of HOST is at 1.
        ASSERT_TRUE(PumpUntil([] { return Screen.CharBuffer[1] == 'H'; }));
        QTest::keyClicks(client, "typed");
        Pump();
        // The second field's attribute is at 5 and the screen's insert-cursor order puts the
        // cursor at 6, so the typing starts there.
        ASSERT_EQ(ScreenText(6, 5), "typed");
        // Written straight to the socket, past the keyboard handling, so the host gets its signal
        // while the typed text remains unsent.
        const std::uint8_t signal = 0;
        SendData(CurrentSocket, &signal, 1);
        if (end == End::UserCloses) {
            // Set before the command, because the question is asked while the command is being
            // handled.
            answer = 1; // OK to the question
            Command(IDM_CLOSE);
        }
        ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; }));
        // The program noticing the end and the host finishing its script are separate events. Both
        // are awaited before the host's result is read.
        ASSERT_TRUE(PumpUntil([&] { return host.Done(); }));
        EXPECT_EQ(host.Failure(), "");

        EXPECT_EQ(MainWindow.ScreenKept, 1);
        EXPECT_EQ(Screen.ScreenShown, 1);
        EXPECT_EQ(ScreenText(1, 4), "HOST");
        EXPECT_EQ(ScreenText(6, 5), "typed"); // typed but never sent
        EXPECT_EQ(Row(0, 12), DisconnectedText);
        // Read-only: keys and Paste change nothing.
        QTest::keyClicks(client, "xy");
        // Gives Paste something to insert, so an unchanged field proves that it was refused. It
        // also means the later check of Copy All can't pass on old clipboard content.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        Command(IDM_PASTE);
        Pump();
        EXPECT_EQ(ScreenText(6, 5), "typed");
        // Copy, print and save stay at hand.
        EXPECT_TRUE(plat::IsMenuPositionEnabled(MainWindow.window, EditMenuPosition));
        EXPECT_TRUE(plat::IsMenuCommandEnabled(MainWindow.window, IDM_COPY_ALL));
        EXPECT_TRUE(plat::IsMenuCommandEnabled(MainWindow.window, IDM_PRINT_SCREEN));
        EXPECT_FALSE(plat::IsMenuCommandEnabled(MainWindow.window, IDM_PASTE));
        Command(IDM_COPY_ALL);
        Pump();
        // Both attribute positions are copied as blanks: one at 0, HOST at 1 to 4, one at 5 and
        // typed at 6 to 10, which makes 11 characters.
        EXPECT_EQ(QGuiApplication::clipboard()->text().left(11), QStringLiteral(" HOST typed"));
        // The log command leaves the kept screen.
        Command(IDM_SHOW_LOG);
        Pump();
        EXPECT_EQ(MainWindow.ScreenKept, 0);
        EXPECT_EQ(Screen.ScreenShown, 0);
        EXPECT_FALSE(plat::IsMenuPositionEnabled(MainWindow.window, EditMenuPosition));
        // Gives the next kind of disconnect a fresh program. The SetUp after the last round is
        // matched by the TearDown that the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(KeptScreenTest, NewConnectionReplacesTheKeptScreen) {
    StartProgram();
    ScriptedHost first;
    first.Send(tn3270test::HostNegotiation())
        .Expect(tn3270test::NegotiationReplies())
        .Send(Screen1)
        .Close();
    first.Start();
    ConnectTo(first.Port());
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ScreenKept == 1; }));
    ScriptedHost second;
    // Plain text without negotiation leaves the program in line mode. The pause holds the
    // connection open long enough for that state to be seen before the host ends.
    second.Send("hello\r\n").Pause(200);
    second.Start();
    ConnectTo(second.Port());
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == LineMode; }));
    EXPECT_EQ(MainWindow.ScreenKept, 0);
    EXPECT_EQ(Screen.ScreenShown, 0);
    EXPECT_NE(Row(0, 12), DisconnectedText);
}

// A host that accepts any number of connections and closes them on request.
class Listener {
  public:
    Listener() {
        // Non-blocking, because accept is called from the pump's condition on the program's own
        // thread; a blocking accept would stop the event loop that has to make the connection.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 4);
        // The address was bound with port 0, which lets the system pick a free port, so the number
        // has to be read back.
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { Stop(); }
    // Takes the next connection and closes it at once.
    template <typename Pump> bool AcceptAndClose(Pump pump) {
        // accept is tried each time the pump checks its condition and gives -1 until a connection
        // is queued. If the pump gives up, there is nothing to close and the result is false.
        int connection = -1;
        const bool got = pump([&] {
            connection = ::accept(fd, nullptr, nullptr);
            return connection != -1;
        });
        if (got) ::close(connection);
        return got;
    }
    // Can be called twice: fd becomes -1, so the destructor closes nothing after an explicit Stop.
    // port keeps its value, and later connects to it find no listener.
    void Stop() {
        if (fd != -1) ::close(fd);
        fd = -1;
    }
    int fd = -1;
    std::uint16_t port = 0;
};

TEST_F(KeptScreenTest, AutomaticReconnectWaitsLongerEachTimeUntilStopped) {
    StartProgram("AUTORECONNECT=yes\n");
    Listener host;
    // Lends the fixture's PumpUntil to Listener, which is not part of the fixture.
    auto pump = [this](const std::function<bool()>& condition) { return PumpUntil(condition); };
    ConnectTo(host.port);
    ASSERT_TRUE(host.AcceptAndClose(pump));
    ASSERT_TRUE(PumpUntil([] { return Reconnect.waiting; }));
    EXPECT_EQ(Reconnect.waitSeconds, 1);
    EXPECT_TRUE(plat::IsTimerRunning(MainWindow.window, TIMER_RECONNECT));
    EXPECT_TRUE(plat::IsMenuCommandEnabled(MainWindow.window, IDM_CLOSE));
    // The test ticks the waits. A try that reaches a host that drops it
    // again waits longer too.
    plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_RECONNECT);
    // The system completes the connection from the listen queue, so line mode is reached before
    // the test accepts. That leaves time to see it before the connection is closed.
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == LineMode; }));
    EXPECT_FALSE(Reconnect.waiting);
    ASSERT_TRUE(host.AcceptAndClose(pump));
    ASSERT_TRUE(PumpUntil([] { return Reconnect.waiting; }));
    // The successful connect in between did not set the wait back to 1; it doubled from 1 to 2.
    EXPECT_EQ(Reconnect.waitSeconds, 2);
    // With the host gone every try fails: 4, 8 ... up to 60 seconds.
    host.Stop();
    // Each wait is twice the last until the limit: 32 would give 64, which is cut to 60, and from
    // there it stays at 60.
    for (int expected : {4, 8, 16, 32, 60, 60}) {
        plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_RECONNECT);
        ASSERT_TRUE(PumpUntil([expected] { return Reconnect.waitSeconds == expected; }))
            << Reconnect.waitSeconds;
        EXPECT_EQ(MainWindow.ConnectionState, NotConnected);
    }
    // Close stops the waiting.
    Command(IDM_CLOSE);
    EXPECT_FALSE(Reconnect.waiting);
    EXPECT_FALSE(plat::IsTimerRunning(MainWindow.window, TIMER_RECONNECT));
    EXPECT_EQ(MessageLog.lines.back(), "Reconnecting stopped");
    // Close was enabled without a connection only because a wait was running, so it turns grey
    // once the wait is stopped.
    EXPECT_FALSE(plat::IsMenuCommandEnabled(MainWindow.window, IDM_CLOSE));
}

TEST_F(KeptScreenTest, ReconnectByCommandAndByCtrlShiftR) {
    StartProgram();
    Listener host;
    auto pump = [this](const std::function<bool()>& condition) { return PumpUntil(condition); };
    // Before the first connection there is no host to go back to, so the command starts out grey.
    EXPECT_FALSE(plat::IsMenuCommandEnabled(MainWindow.window, IDM_RECONNECT));
    ConnectTo(host.port);
    ASSERT_TRUE(host.AcceptAndClose(pump));
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; }));
    EXPECT_FALSE(Reconnect.waiting); // the option is off
    EXPECT_TRUE(plat::IsMenuCommandEnabled(MainWindow.window, IDM_RECONNECT));
    QTest::keyClick(client, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == LineMode; }));
    ASSERT_TRUE(host.AcceptAndClose(pump));
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; }));
    Command(IDM_RECONNECT);
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == LineMode; }));
    EXPECT_EQ(Settings.port, host.port);
    // Ends the last connection from the host's side too, so the test finishes with the program
    // disconnected.
    ASSERT_TRUE(host.AcceptAndClose(pump));
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; }));
}

} // namespace
