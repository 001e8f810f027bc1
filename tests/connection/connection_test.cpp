// Sessions through the real socket layer against scripted hosts on
// loopback, with the real main window on the offscreen platform.
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/message_log.h"
#include "support/host_harness.h"
#include "support/message_pump.h"
#include "support/program_fixture.h"
#include "support/scripted_host.h"
#include "telnet/telnet_reader.h"

#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// Takes ints so that values such as 0xFF can be written without a narrowing error, and appends
// them one by one so that a 0x00 does not end the string.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// A loopback port with a listener whose queue is full: a connect to it is
// never answered.
class SilentListener {
  public:
    SilentListener() {
        listener_ = Bound();
        ::listen(listener_, 0);
        // Nothing ever accepts on the listener, so this connection stays in its queue and, with a
        // backlog of 0, fills it. Both sockets have to stay open as long as the port is meant to
        // be silent.
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Address();
        ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~SilentListener() {
        ::close(filler_);
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }

    // A port nobody listens on.
    static std::uint16_t ClosedPort() {
        // The constructor lets the system choose a port, which gives a number that was free a
        // moment ago. The return value is copied before the destructor closes the sockets.
        SilentListener probe;
        return probe.port_; // closed again when probe goes
    }

  private:
    int Bound() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed structure leaves sin_port at 0, which asks the system for a free port.
        // getsockname then reads back the one it chose, and port_ keeps it for Address and Port.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        return s;
    }
    sockaddr_in Address() const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port_);
        return a;
    }
    int listener_ = -1, filler_ = -1;
    std::uint16_t port_ = 0;
};

// Each test begins with the program started and 'mark' set behind the start-up messages, so
// NewLines gives just what the test itself caused. A test that opens several sessions moves 'mark'
// forward before each of them.
class ConnectionTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A fatal failure in SetUp also keeps the test body from running, so the tests need not
        // check the start themselves.
        ASSERT_TRUE(Start());
        mark = MessageLog.lines.size();
    }
    void TearDown() override {
        // One test lowers the limit to 300 ms; restoring it here works even when that test ends
        // early on a failed assertion.
        plat::SetConnectTimeLimit(plat::DefaultConnectTimeLimitMs);
        ProgramTest::TearDown();
    }
    Lines NewLines() const {
        return {MessageLog.lines.begin() + static_cast<long>(mark), MessageLog.lines.end()};
    }
    // Searches the whole log, start-up messages and earlier sessions included, unlike NewLines.
    bool Logged(const std::string& line) const {
        for (const std::string& l : MessageLog.lines)
            if (l == line) return true;
        return false;
    }
    // Connects synchronously: on return CurrentSocket holds the connected socket, or -1 after a
    // failure. BusyFlag is raised meanwhile, as it is during a connect started by WM_AUTO_CONNECT,
    // and has to be lowered again before the menus are checked.
    void Open(const std::string& host, std::uint16_t port) {
        Settings.hostName = host;
        Settings.port = port;
        MainWindow.BusyFlag = 1;
        CurrentSocket = OpenConnection(host, port);
        MainWindow.BusyFlag = 0;
    }
    bool Enabled(int id) const { return plat::IsMenuCommandEnabled(MainWindow.window, id); }
    std::size_t mark = 0;
};

TEST_F(ConnectionTest, DottedAddressOpensALineModeSession) {
    ScriptedHost host;
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_NE(CurrentSocket, -1);
    const Lines lines = NewLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Connecting to host...");
    EXPECT_EQ(lines[1], "Connected to 127.0.0.1 port " + std::to_string(host.Port()));
    // rfind with position 0 is a test for the beginning of the string. The port number at the end
    // of this line is not known in advance.
    EXPECT_EQ(lines[2].rfind("from 127.0.0.1 port ", 0), 0u) << lines[2];
    // Keepalive, so that a host that vanished is noticed.
    int keepAlive = 0;
    socklen_t size = sizeof keepAlive;
    ::getsockopt(CurrentSocket, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size);
    EXPECT_EQ(keepAlive, 1);
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    EXPECT_EQ(MessageLog.LineInputLength, -1);
    EXPECT_FALSE(Enabled(IDM_CONNECT));
    EXPECT_FALSE(Enabled(IDM_EXIT));
    EXPECT_TRUE(Enabled(IDM_CLOSE));
    EXPECT_EQ(WindowCaption, "MRX3270 - 127.0.0.1");
    EXPECT_EQ(plat::GetWindowText(MainWindow.window), WindowCaption);
}

// localhost may resolve to ::1 before 127.0.0.1; the host listens on the
// IPv4 address only, so an IPv6 attempt is refused and the next one connects.
TEST_F(ConnectionTest, HostNameTriesEveryAddressInOrderUntilOneConnects) {
    ScriptedHost host;
    host.Start();
    Open("localhost", host.Port());
    ASSERT_NE(CurrentSocket, -1);
    const Lines lines = NewLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Connecting to host...");
    const auto connected = std::find(lines.begin(), lines.end(),
                                     "Connected to 127.0.0.1 port " + std::to_string(host.Port()));
    ASSERT_NE(connected, lines.end());
    EXPECT_EQ(*(connected - 1), "Connecting to host localhost at address 127.0.0.1");
    for (auto l = lines.begin() + 1; l < connected - 1; l += 3) {
        EXPECT_EQ(l->rfind("Connecting to host localhost at address ", 0), 0u) << *l;
        EXPECT_EQ(*(l + 1), "Can't connect to localhost port " + std::to_string(host.Port()));
    }
}

TEST_F(ConnectionTest, FailedConnectionsAreReportedLineByLine) {
    const std::uint16_t closed = SilentListener::ClosedPort();
    // The two rows fail at different stages: the first at the connect itself, the second at the
    // name lookup, so it has no "Can't connect" line. The top-level name "invalid" is reserved and
    // does not resolve.
    const struct {
        std::string host;
        std::uint16_t port;
        Lines lines;
    } cases[] = {
        {"127.0.0.1",
         closed,
         {"Connecting to host...", "Can't connect to 127.0.0.1 port " + std::to_string(closed),
          "connection refused", "connection failed"}},
        {"nothing.invalid",
         23,
         {"Connecting to host...", "Authoritive: Host not found",
          "can't get \"nothing.invalid\" host entry", "connection failed"}},
    };
    for (const auto& c : cases) {
        // Moved forward for each row, so that the exact comparison below does not see the lines of
        // the row before.
        mark = MessageLog.lines.size();
        Open(c.host, c.port);
        EXPECT_EQ(CurrentSocket, -1);
        EXPECT_EQ(NewLines(), c.lines);
        EXPECT_EQ(MainWindow.ConnectionState, NotConnected);
        EXPECT_TRUE(Enabled(IDM_CONNECT));
    }
}

TEST_F(ConnectionTest, ConnectThatIsNeverAnsweredEndsAtTheTimeLimit) {
    SilentListener silent;
    // Has to be set before Open, which blocks until the connect has ended. The short limit keeps
    // the test from waiting for the default one.
    plat::SetConnectTimeLimit(300);
    Open("127.0.0.1", silent.Port());
    EXPECT_EQ(CurrentSocket, -1);
    EXPECT_EQ(NewLines(), (Lines{"Connecting to host...",
                                 "Can't connect to 127.0.0.1 port " + std::to_string(silent.Port()),
                                 "connection timed out", "connection failed"}));
}

TEST_F(ConnectionTest, WatchdogCancelsABlockingConnectWhileMenusStayBlocked) {
    SilentListener silent;
    Settings.hostName = "127.0.0.1";
    Settings.port = silent.Port();
    bool aliveDuringConnect = false;
    // Both arrive while the connect waits: the loop keeps running.
    QTimer::singleShot(50, [&] {
        Command(IDM_EXIT);
        // Looked at right after the exit command: the window is still there and the connect still
        // busy, so the command had no effect.
        aliveDuringConnect = plat::IsWindowAlive(MainWindow.window) && MainWindow.BusyFlag == 1;
    });
    // The watchdog message is sent by hand, 50 ms after the exit command, so that the connect is
    // still waiting when both arrive.
    QTimer::singleShot(100, [] {
        plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_RECEIVE_WATCHDOG, 0);
    });
    // Posted, not sent, so that the connect begins inside PumpUntil. The program itself then
    // raises and lowers BusyFlag, which Open does in other tests.
    plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
    ASSERT_TRUE(PumpUntil([this] { return Logged("connection failed"); }));
    EXPECT_TRUE(aliveDuringConnect);
    EXPECT_EQ(NewLines(), (Lines{"Connecting to host...", "Timer cancelled blocking call",
                                 "Can't connect to 127.0.0.1 port " + std::to_string(silent.Port()),
                                 "Blocking call cancelled", "connection failed"}));
    EXPECT_EQ(MainWindow.BusyFlag, 0);
    EXPECT_FALSE(plat::BlockingCallInProgress());
}

// A name with an IPv6 and an IPv4 address: the host listens on the IPv4 one
// only, so the first attempt is refused and the second connects.
TEST_F(ConnectionTest, EveryAddressIsTriedInOrderUntilOneConnects) {
    ScriptedHost host;
    host.Start();
    std::vector<plat::Endpoint> endpoints(2);
    ASSERT_TRUE(plat::ParseAddressLiteral("::1", host.Port(), endpoints[0]));
    ASSERT_TRUE(plat::ParseAddressLiteral("127.0.0.1", host.Port(), endpoints[1]));
    const int s = ConnectAddresses("twofold.test", host.Port(), endpoints, true,
                                   std::chrono::steady_clock::now() + std::chrono::seconds(5));
    ASSERT_NE(s, -1);
    const std::string port = std::to_string(host.Port());
    EXPECT_EQ(NewLines(), (Lines{"Connecting to host twofold.test at address ::1",
                                 "Can't connect to twofold.test port " + port, "connection refused",
                                 "Connecting to host twofold.test at address 127.0.0.1",
                                 "Connected to 127.0.0.1 port " + port}));
    // This socket was never stored in CurrentSocket, so the test has to close it itself.
    plat::CloseSocket(s);
}

TEST_F(ConnectionTest, CloseCancelsAConnectAtOnceWithoutAsking) {
    SilentListener silent;
    Settings.hostName = "127.0.0.1";
    Settings.port = silent.Port();
    bool closeUsable = false;
    QTimer::singleShot(50, [&] {
        // Read before the command is given, because the command ends the very state that is being
        // checked.
        closeUsable = Enabled(IDM_CLOSE) && plat::BlockingCallInProgress();
        Command(IDM_CLOSE);
    });
    plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
    ASSERT_TRUE(PumpUntil([this] { return Logged("connection failed"); }));
    EXPECT_TRUE(closeUsable);
    EXPECT_TRUE(boxes.empty()); // no "close the session?" question for a connect
    // Apart from the second line, which tells what cancelled the call, this is the same log as
    // after the watchdog.
    EXPECT_EQ(NewLines(), (Lines{"Connecting to host...", "Cancelled blocking call",
                                 "Can't connect to 127.0.0.1 port " + std::to_string(silent.Port()),
                                 "Blocking call cancelled", "connection failed"}));
    EXPECT_FALSE(Enabled(IDM_CLOSE));
    EXPECT_TRUE(Enabled(IDM_CONNECT));
}

TEST_F(ConnectionTest, Ipv6LiteralsReachAHostOnTheIpv6Loopback) {
    hosttest::HostProcess host({"--bind", "::1"});
    // A machine without an IPv6 loopback cannot run the host, which is no fault of the program, so
    // the test is skipped there.
    if (!host.Started()) GTEST_SKIP() << "no IPv6 loopback here: " << host.Log();
    // The brackets are accepted on input but do not show in the log: both spellings have to give
    // the same messages.
    for (const std::string literal : {"::1", "[::1]"}) {
        mark = MessageLog.lines.size();
        Open(literal, static_cast<std::uint16_t>(host.port));
        ASSERT_NE(CurrentSocket, -1) << literal;
        const Lines lines = NewLines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "Connected to ::1 port " + std::to_string(host.port)) << literal;
        EXPECT_EQ(lines[2].rfind("from ::1 port ", 0), 0u) << lines[2];
        EXPECT_TRUE(host.WaitForLog("connected from [::1]:")) << host.Log();
        // Closed within the loop, so that the second spelling starts without an open session.
        CurrentSocket = CloseConnection(CurrentSocket);
    }
}

// The exchange Hercules has with a 3270 terminal, up to 3270 mode.
void Negotiate(ScriptedHost& host) {
    // Telnet negotiation in four steps: DO terminal type answered by WILL, the request for the
    // type answered by its name, then end-of-record and binary, each agreed in both directions.
    // The tests call this before Start, since it adds to the script that the host plays, and
    // append their own records after it.
    host.Send(Bytes({0xFF, 0xFD, 0x18}))
        .Expect(Bytes({0xFF, 0xFB, 0x18}))
        .Send(Bytes({0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0}))
        .Expect(Bytes({0xFF, 0xFA, 0x18, 0x00}) + "IBM-3278-2" + Bytes({0xFF, 0xF0}))
        .Send(Bytes({0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x19}))
        .Expect(Bytes({0xFF, 0xFB, 0x19, 0xFF, 0xFD, 0x19}))
        .Send(Bytes({0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00}))
        .Expect(Bytes({0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x00}));
}

class RecordCollector {
  public:
    RecordCollector() {
        SetInboundRecordTap([this](const std::uint8_t* start, const std::uint8_t* end) {
            // The bytes are copied at once, because the pointers refer to a receive block that a
            // later read may overwrite.
            records.emplace_back(reinterpret_cast<const char*>(start),
                                 static_cast<std::size_t>(end - start));
            // Runs after the record is stored, so the callback finds the current record already
            // counted, and records that arrive in a nested message loop line up behind it.
            if (whileHandling) whileHandling();
        });
    }
    // The tap's lambda holds a pointer to this object, so it has to be replaced before the object
    // goes.
    ~RecordCollector() { SetInboundRecordTap({}); }
    std::vector<std::string> records;
    std::function<void()> whileHandling;
};

TEST_F(ConnectionTest, NegotiationReaches3270ModeAndDeliversTheFirstRecord) {
    RecordCollector collector;
    ScriptedHost host;
    Negotiate(host);
    // Within a record, FF FF stands for one data byte 0xFF, and FF EF ends the record. The 12
    // bytes sent here therefore arrive as the 9 bytes expected below.
    host.Send(Bytes({0xF5, 0x42, 0x11, 0x40, 0x40, 0x1D, 0x60, 0xC8, 0xFF, 0xFF, 0xFF, 0xEF}));
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([&] { return !collector.records.empty(); }));
    EXPECT_EQ(host.Failure(), "");
    EXPECT_EQ(collector.records[0], Bytes({0xF5, 0x42, 0x11, 0x40, 0x40, 0x1D, 0x60, 0xC8, 0xFF}));
    EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
    EXPECT_TRUE(Logged("3270 terminal type negotiation successful"));
}

TEST_F(ConnectionTest, ReadWhileARecordIsHandledWaitsForItsTurn) {
    // A record handler that runs a message loop (a dialog, say) must not
    // have the next read overwrite the block it came from.
    RecordCollector collector;
    collector.whileHandling = [&collector] {
        // Pumps messages for the first record only. The 200 ms outlast the host's pause of 50 ms,
        // so the third record reaches the socket while the first is still being handled.
        if (collector.records.size() == 1) PumpMessagesFor(200);
    };
    ScriptedHost host;
    Negotiate(host);
    // The first two records go out in one send, so the second can already be in the block being
    // worked on when the nested loop runs. A read at that moment would replace it with the third.
    host.Send(Bytes({0xF5, 0xC1, 0xFF, 0xEF, 0xF5, 0xC2, 0xFF, 0xEF}))
        .Pause(50)
        .Send(Bytes({0xF5, 0xC3, 0xFF, 0xEF}));
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([&] { return collector.records.size() >= 3; }));
    EXPECT_EQ(collector.records, (std::vector<std::string>{Bytes({0xF5, 0xC1}), Bytes({0xF5, 0xC2}),
                                                           Bytes({0xF5, 0xC3})}));
}

// A host that sends much faster than the program reads: every record
// arrives in order and the close after them is reported as a close, while
// the event loop still runs between the reads (a timer started by the first
// record fires long before the last one).
TEST_F(ConnectionTest, FloodArrivesWholeWithTheLoopRunningBetweenReads) {
    constexpr int Count = 1000; // about 1 MB: many socket events' worth
    auto record = [](int i) {
        // The fill bytes run from 0xC1 to 0xC9 and so contain no 0xFF that would need doubling.
        // Neighbouring records differ, so a lost or swapped one shows up.
        return Bytes({0xF1, 0xC2}) + std::string(1000, static_cast<char>(0xC1 + i % 9));
    };
    RecordCollector collector;
    // Stays 0 if the timer never fires, which the check for more than 0 below would catch.
    std::size_t timerSawRecords = 0;
    collector.whileHandling = [&] {
        // Starts the timer once, at the first record. With a delay of 0 it fires as soon as the
        // event loop gets a turn.
        if (collector.records.size() == 1)
            QTimer::singleShot(0, [&] { timerSawRecords = collector.records.size(); });
    };
    ScriptedHost host;
    Negotiate(host);
    std::string flood;
    for (int i = 0; i < Count; ++i)
        flood += record(i) + Bytes({0xFF, 0xEF});
    host.Send(flood).Close();
    host.Start();
    Open("127.0.0.1", host.Port());
    // Waits for the close, not for a number of records, so that the count below covers whatever
    // arrived before the session ended.
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; }, 20000));
    EXPECT_EQ(host.Failure(), "");
    ASSERT_EQ(collector.records.size(), static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(collector.records[static_cast<std::size_t>(i)], record(i)) << "record " << i;
    EXPECT_GT(timerSawRecords, 0u);
    // Fewer than half the records at that time means the loop had its turn in the middle of the
    // flood, not after it.
    EXPECT_LT(timerSawRecords, static_cast<std::size_t>(Count / 2));
    EXPECT_TRUE(Logged("Connection closed by host 127.0.0.1"));
    EXPECT_FALSE(Logged("Error Reading Socket"));
}

// The host's last text, with or without a line end, is shown before the close.
TEST_F(ConnectionTest, HostCloseIsReportedAfterTheDataBeforeIt) {
    for (const char* last : {"goodbye\r\n", "Goodbye"}) {
        SCOPED_TRACE(last);
        ScriptedHost host;
        host.Send(last).Close();
        host.Start();
        mark = MessageLog.lines.size();
        Open("127.0.0.1", host.Port());
        ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; }));
        const Lines lines = NewLines();
        ASSERT_GE(lines.size(), 2u);
        // Both texts have seven letters, so substr(0, 7) removes the line end from the first and
        // leaves the second whole. The last two lines of the log show that the text comes before
        // the close.
        EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
                  (Lines{std::string(last).substr(0, 7), "Connection closed by host 127.0.0.1"}));
        EXPECT_EQ(CurrentSocket, -1);
        EXPECT_TRUE(Enabled(IDM_CONNECT));
        EXPECT_FALSE(Enabled(IDM_CLOSE));
        EXPECT_EQ(WindowCaption, "MRX3270");
        EXPECT_EQ(plat::GetWindowText(MainWindow.window), "MRX3270");
    }
}

TEST_F(ConnectionTest, HostResetEndsTheSessionWithItsReason) {
    ScriptedHost host;
    // The pause gives the connect time to complete, so that the reset meets an established session
    // and not the connect itself.
    host.Pause(50).Reset();
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == NotConnected; }));
    EXPECT_EQ(CurrentSocket, -1);
    PumpMessagesFor(100); // nothing else follows
    const Lines lines = NewLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"Connection closed by host 127.0.0.1", "connection reset by host"}));
}

TEST_F(ConnectionTest, CloseEndsTheSessionAndRestoresTheMenus) {
    ScriptedHost host;
    host.ExpectClose();
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_NE(CurrentSocket, -1);
    // Set by hand, since this host negotiates nothing; the check for 0 below then proves that
    // closing clears the negotiated options.
    TelnetOptions.RemoteSga = 1;
    CurrentSocket = CloseConnection(CurrentSocket);
    EXPECT_EQ(CurrentSocket, -1);
    ASSERT_TRUE(PumpUntil([&] { return host.Done(); }));
    EXPECT_EQ(host.Failure(), "");
    EXPECT_EQ(MainWindow.ConnectionState, NotConnected);
    EXPECT_EQ(TelnetOptions.RemoteSga, 0);
    EXPECT_TRUE(Enabled(IDM_CONNECT));
    EXPECT_TRUE(Enabled(IDM_EXIT));
    EXPECT_FALSE(Enabled(IDM_CLOSE));
    EXPECT_FALSE(Enabled(IDM_PRINT_SCREEN));
    EXPECT_FALSE(plat::IsMenuPositionEnabled(MainWindow.window, EditMenuPosition));
    EXPECT_EQ(plat::GetWindowText(MainWindow.window), "MRX3270");
    // From here on a second close is tested: with -1 for the socket it returns -1 and logs
    // nothing.
    mark = MessageLog.lines.size();
    EXPECT_EQ(CloseConnection(-1), -1);
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(ConnectionTest, CloseWithoutASessionResetsTheFlagsButNotTheMenus) {
    ScriptedHost host;
    host.Start();
    // Makes a bare connection without going through OpenConnection, so the program has no session
    // when the socket is closed.
    const int s = ConnectSocket("127.0.0.1", host.Port());
    ASSERT_NE(s, -1);
    TelnetOptions.TtypeSent = 1;
    // Disabled by hand as a marker. Closing a real session enables this command again, so finding
    // it still disabled shows that the menus were left alone.
    plat::EnableMenuCommand(MainWindow.window, IDM_CONNECT, false);
    EXPECT_EQ(CloseConnection(s), -1);
    EXPECT_EQ(TelnetOptions.TtypeSent, 0);
    EXPECT_FALSE(Enabled(IDM_CONNECT));
}

TEST_F(ConnectionTest, LineEndSplitBetweenTwoReadsMakesOneLine) {
    // 40 lines of 102 bytes, then a line whose CR is the last byte of the
    // first block read and whose LF is the first of the next.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::string(100, 'x') + "\r\n";
    // The 40 lines take 4080 bytes. The filler reaches up to one byte before the end of the block,
    // which puts the CR in its last place and the LF at the start of the next. With a block of
    // 4096 bytes that makes 15 letters y, as the last check expects.
    text += std::string(ReceiveBlockSize - 1 - text.size(), 'y') + "\r\nz\r\n";
    ScriptedHost host;
    host.Send(text);
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([this] { return Logged("z"); }));
    const Lines lines = NewLines();
    // Three lines come from the connect, 40 from the lines of x, then one of y and one of z. Index
    // 43 is thus the line of y, and an LF taken as a second line end would raise the total.
    ASSERT_EQ(lines.size(), 3u + 42u);
    EXPECT_EQ(lines[43], std::string(15, 'y'));
}

TEST_F(ConnectionTest, LineModeHostTalksWithTheLineEditor) {
    ScriptedHost host;
    // The host offers to suppress go-ahead (WILL, option 3) and waits for the program's DO before
    // it sends its prompt.
    host.Send(Bytes({0xFF, 0xFB, 0x03}))
        .Expect(Bytes({0xFF, 0xFD, 0x03}))
        .Send("login: ")
        .Expect("user\r\n")
        .Send("user\r\nWelcome\r\n");
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([this] { return Logged("login: "); }));
    // The backspace removes the x, so the host receives "user". The characters are posted and are
    // handled while PumpUntil runs.
    for (char c : std::string("usx\ber\r"))
        plat::PostMessage(MainWindow.window, WM_LINE_CHAR, static_cast<unsigned char>(c));
    ASSERT_TRUE(PumpUntil([this] { return Logged("Welcome"); }));
    EXPECT_EQ(host.Failure(), "");
    const Lines lines = NewLines();
    ASSERT_GE(lines.size(), 5u);
    // "user" appears twice: once as the typed line and once as the text that the host sends back.
    EXPECT_EQ(Lines(lines.end() - 4, lines.end()), (Lines{"login: ", "user", "user", "Welcome"}));
}

TEST_F(ConnectionTest, TypedTextSurvivesHostOutputAndIsSentWhole) {
    ScriptedHost host;
    // The pause of 300 ms leaves time to type "abc" before more text comes from the host. The
    // script ends only after the complete line has arrived, both typed parts together.
    host.Send("Hello\r\n")
        .Pause(300)
        .Send("news\r\nmore news\r\n")
        .Pause(100)
        .Send("Prompt> ")
        .Expect("abcdef\r\n")
        .Send("done\r\n");
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([this] { return Logged("Hello"); }));
    // Sends each character instead of posting it, so the text has been processed when the call
    // returns and the next output of the host finds it in place.
    auto type = [](const std::string& text) {
        for (char c : text)
            plat::SendMessage(MainWindow.window, WM_LINE_CHAR, static_cast<unsigned char>(c), 0);
    };
    type("abc");
    // The input line moves below the host's text, the typed text with it.
    ASSERT_TRUE(PumpUntil([this] { return Logged("more news"); }));
    Lines lines = NewLines();
    EXPECT_EQ(lines.back(), "abc");
    // Exactly one copy: the typed text has moved to the end and has left nothing behind at its old
    // place.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "abc"), 1);
    // A prompt without a line end gets its own line above the typed text.
    ASSERT_TRUE(PumpUntil([this] { return Logged("Prompt> "); }));
    lines = NewLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"more news", "Prompt> ", "abc"}));
    // Adds to the "abc" typed before the host's output; the CR then sends the line, and the host
    // has to receive "abcdef" in one piece.
    type("def\r");
    ASSERT_TRUE(PumpUntil([this] { return Logged("done"); }));
    EXPECT_EQ(host.Failure(), "");
    lines = NewLines();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"abcdef", "done"}));
}

TEST_F(ConnectionTest, SendToAPeerThatReadsSlowlyDeliversEverything) {
    const int size = 4 << 20;
    std::string payload(static_cast<std::size_t>(size), '\0');
    // i * 7 alone repeats after 256 bytes, so a lost block of 4096 would go unnoticed. Adding i /
    // 4096 changes the pattern from one block to the next.
    for (int i = 0; i < size; ++i)
        payload[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + i / 4096);
    ScriptedHost host;
    // The small buffer and the 200 ms before the host starts to read let the connection fill up,
    // so the 4 MiB cannot leave in one go.
    host.SmallReceiveBuffer();
    host.Pause(200).Receive(size);
    host.Start();
    Open("127.0.0.1", host.Port());
    ASSERT_NE(CurrentSocket, -1);
    EXPECT_EQ(SendData(CurrentSocket, reinterpret_cast<const std::uint8_t*>(payload.data()), size),
              size);
    ASSERT_TRUE(PumpUntil([&] { return host.Done(); }, 20000));
    EXPECT_EQ(host.Failure(), "");
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two strings of 4 MiB.
    EXPECT_TRUE(host.Received() == payload);
}

TEST_F(ConnectionTest, ReadResults) {
    EXPECT_EQ(ReadSocket(-1), -1);

    int pair[2];
    // A connected pair gives a stream whose other end the test controls: open and silent at first,
    // then closed.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(ReadSocket(pair[0]), -1); // nothing there: would block, nothing said
    EXPECT_TRUE(NewLines().empty());
    // A read that would block leaves the watchdog running, while the read that finds the peer's
    // close stops it, as the check below shows.
    EXPECT_TRUE(plat::IsTimerRunning(MainWindow.window, TIMER_RECEIVE_WATCHDOG));
    ::close(pair[1]);
    EXPECT_EQ(ReadSocket(pair[0]), 0); // the peer's close: an empty block
    EXPECT_FALSE(plat::IsTimerRunning(MainWindow.window, TIMER_RECEIVE_WATCHDOG));
    ::close(pair[0]);

    int pipeEnds[2];
    // A pipe is a valid descriptor but not a socket, so reading it as a socket fails with a real
    // error, which is logged, unlike the would-block case.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(ReadSocket(pipeEnds[0]), -1);
    EXPECT_EQ(NewLines(), (Lines{"Error Reading Socket", "descriptor is not a socket"}));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST_F(ConnectionTest, StartUpReportsTheSocketLayerAndTheLocalHost) {
    // These lines were written during SetUp, before 'mark' was set, so the test looks at the
    // beginning of the log instead of calling NewLines. What follows each prefix depends on the
    // machine.
    ASSERT_GE(MessageLog.lines.size(), 3u);
    EXPECT_EQ(MessageLog.lines[0].rfind("Description: ", 0), 0u);
    EXPECT_EQ(MessageLog.lines[1].rfind("local hostname: ", 0), 0u);
    EXPECT_EQ(MessageLog.lines[2].rfind("local address: ", 0), 0u);
}

} // namespace
