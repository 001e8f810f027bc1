// Hosts that send what no well-behaved host would, through the real socket
// layer: oversized records, split and cut-off commands, wild addresses,
// endless subnegotiations, floods, resets and silence.
#include "hostile_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/message_log.h"
#include "support/message_pump.h"
#include "telnet/telnet_reader.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace hostile;

TEST_F(HostileHostTest, RecordFarLongerThanAnyScreenIsDroppedAndReported) {
    ScriptedHost host;
    const std::string huge = "\xF5\xC2" + std::string(100000, '\xC1');
    host.Send(Negotiation())
        .Expect(NegotiationReplies())
        .Send(Record(huge))
        .Send(ScreenRecord(Ebcdic("AFTER")));
    ASSERT_TRUE(Connect3270(host));
    ASSERT_TRUE(PumpMessagesUntil([this] { return ScreenText(1, 5) == "AFTER"; }));
    EXPECT_TRUE(LoggedPrefix("3270 record of 100002 bytes too long"));
    ExpectModelInBounds();
    ExpectCloseAndNewSessionWork();
}

TEST_F(HostileHostTest, IacAtTheEndOfABlockAndTheRestASecondLater) {
    ScriptedHost host;
    const std::string record = ScreenRecord(Ebcdic("SPLIT"));
    host.Send(Negotiation())
        .Expect(NegotiationReplies())
        .Send(record.substr(0, record.size() - 1)) // ends in IAC
        .Pause(1000)
        .Send(record.substr(record.size() - 1) + ScreenRecord(Ebcdic("NEXT")).substr(0, 3));
    ASSERT_TRUE(Connect3270(host));
    ASSERT_TRUE(PumpMessagesUntil([this] { return ScreenText(1, 5) == "SPLIT"; }, 5000));
    EXPECT_TRUE(Responsive());
    EXPECT_FALSE(LoggedPrefix("Protocol error"));
    ExpectCloseAndNewSessionWork();
}

TEST_F(HostileHostTest, EveryOrderCutOffAtTheEndOfARecord) {
    // Each order with fewer parameter bytes than it takes, record by record.
    const std::string cut[] = {
        "\x1D",
        "\x11",
        "\x11\x40",
        "\x3C",
        "\x3C\x40",
        "\x3C\x40\x40",
        "\x3C\x40\x40\x08",
        "\x12",
        "\x12\x40",
        "\x08",
        "\x28",
        "\x28\x41",
        "\x29",
        "\x29\x02",
        "\x29\x02\xC0\x20\x41",
        "\x2C",
        "\x2C\x01",
        "\x2C\x01\x41",
    };
    ScriptedHost host;
    host.Send(Negotiation()).Expect(NegotiationReplies());
    for (const std::string& order : cut) {
        host.Send(Record("\xF1\xC3\x11" + Address(500) + order));
        host.Send(Record("\xF5\xC3" + order));
    }
    host.Send(ScreenRecord(Ebcdic("SURVIVED")));
    ASSERT_TRUE(Connect3270(host));
    ASSERT_TRUE(PumpMessagesUntil([this] { return ScreenText(1, 8) == "SURVIVED"; }));
    EXPECT_EQ(host.Failure(), "");
    ExpectModelInBounds();
    ExpectCloseAndNewSessionWork();
}

TEST_F(HostileHostTest, AddressesFromScreenSizeTo4095InSbaRaAndEua) {
    ScriptedHost host;
    host.Send(Negotiation()).Expect(NegotiationReplies());
    const int size = 1920;
    for (const char order : {'\x11', '\x3C', '\x12'}) {
        std::string body = "\xF1\xC3";
        for (int a = size; a <= 4095; ++a) {
            body += order + Address(a);
            if (order == '\x3C') body += '\xC1';
            if (order == '\x11') body += "\x13\xC2"; // IC there, then a character
            if (body.size() > 3000) {
                host.Send(Record(body));
                body = "\xF1\xC3";
            }
        }
        host.Send(Record(body));
    }
    // The same addresses in 14-bit form (high bits set) and the order alone.
    host.Send(Record("\xF1\xC3\x11\xFF\xFF\xC1\x3C\xFF\xFF\xC1\x12\xFF\xFF\x13"));
    host.Send(ScreenRecord(Ebcdic("STILL HERE")));
    ASSERT_TRUE(Connect3270(host));
    ASSERT_TRUE(PumpMessagesUntil([this] { return ScreenText(1, 10) == "STILL HERE"; }, 10000));
    EXPECT_EQ(host.Failure(), "");
    ExpectModelInBounds();
    ExpectCloseAndNewSessionWork();
}

TEST_F(HostileHostTest, SubnegotiationThatNeverEnds) {
    // A subnegotiation is dropped up to its IAC SE. This one never gets one:
    // the next command (a terminal-type request cut short, whose own bytes
    // run on for 20000 more) ends it, and its IAC SE ends the dropping.
    ScriptedHost host;
    host.Send("\xFF\xFA\x1F" + std::string(50000, 'n'))
        .Send(std::string("\xFF\xFA\x18\x01", 4))
        .Send(std::string(20000, 'q') + "\xFF\xF0" + "\r\nlast line\r\n");
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(PumpMessagesUntil([this] { return Logged("last line"); }, 10000));
    EXPECT_TRUE(Logged("Expecting TELOPT_TTYPE - found 1f"));
    EXPECT_TRUE(Logged("Expecting TELOPT_TTYPE SEND - found 71"));
    for (const std::string& line : MessageLog.lines)
        EXPECT_TRUE(line.find("nnn") == std::string::npos && line.find("qqq") == std::string::npos)
            << line;
    EXPECT_TRUE(Responsive());
    ExpectModelInBounds();
    ExpectCloseAndNewSessionWork();
}

TEST_F(HostileHostTest, TenThousandOptionCommandsInARowAreAnsweredEachTime) {
    // DO and WILL of options the program refuses: every one is answered.
    std::string commands;
    std::string replies;
    for (int i = 0; i < 10000; ++i) {
        const char option = static_cast<char>(0x20 + i % 64);
        if (i % 2 == 0) {
            commands += std::string("\xFF\xFD", 2) + option;
            replies += std::string("\xFF\xFC", 2) + option;
        } else {
            commands += std::string("\xFF\xFB", 2) + option;
            replies += std::string("\xFF\xFE", 2) + option;
        }
    }
    ScriptedHost host;
    host.SetStepTimeLimit(20000);
    host.Send(commands).Expect(replies).Send("done\r\n");
    Settings.tn3270e = false; // DO TN3270E (0x28) is among them: refused as well
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(PumpMessagesUntil([this] { return Logged("done"); }, 20000)) << host.Failure();
    EXPECT_EQ(host.Failure(), "");
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    ExpectCloseAndNewSessionWork();
}

namespace {

// A host that negotiates and then sends screens as fast as loopback takes
// them, for at most the given time and byte count, reading what comes back.
class FloodHost {
  public:
    explicit FloodHost(int milliseconds, long maxBytes) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 1);
        thread_ = std::thread([=, this] { Run(milliseconds, maxBytes); });
    }
    ~FloodHost() {
        stop_ = true;
        thread_.join();
        if (connection_ >= 0) ::close(connection_);
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }
    bool Finished() const { return finished_; }
    long Sent() const { return sent_; }

  private:
    void Drain() {
        char sink[4096];
        while (::recv(connection_, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    }
    void Run(int milliseconds, long maxBytes) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        connection_ = ::accept(listener_, nullptr, nullptr);
        const std::string hello = Negotiation();
        ::send(connection_, hello.data(), hello.size(), MSG_NOSIGNAL);
        std::string burst;
        for (int i = 0; i < 8; ++i)
            burst += ScreenRecord(Ebcdic("FLOOD " + std::to_string(i)) + std::string(1500, '\xC1'));
        QElapsedTimer clock;
        clock.start();
        while (!stop_ && clock.elapsed() < milliseconds && sent_ < maxBytes) {
            Drain();
            pollfd w{connection_, POLLOUT, 0};
            if (::poll(&w, 1, 50) <= 0) continue;
            const ssize_t n =
                ::send(connection_, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN) break;
            // A record cut by a short send would spoil the next ones: finish it.
            std::size_t done = n > 0 ? static_cast<std::size_t>(n) : 0;
            while (!stop_ && done < burst.size()) {
                Drain();
                const ssize_t m = ::send(connection_, burst.data() + done, burst.size() - done,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (m > 0)
                    done += static_cast<std::size_t>(m);
                else if (errno != EAGAIN)
                    return;
                else
                    ::usleep(1000);
            }
            sent_ += static_cast<long>(done);
        }
        const std::string last = ScreenRecord(Ebcdic("FLOOD OVER"));
        ::send(connection_, last.data(), last.size(), MSG_NOSIGNAL);
        finished_ = true;
        while (!stop_) {
            Drain();
            ::usleep(10000);
        }
    }
    int listener_ = -1, connection_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false}, finished_{false};
    std::atomic<long> sent_{0};
};

} // namespace

TEST_F(HostileHostTest, HostSendingAsFastAsLoopbackAllowsForTenSeconds) {
    FloodHost host(10000, 400L << 20);
    Settings.port = host.Port();
    plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
    ASSERT_TRUE(PumpMessagesUntil([] { return MainWindow.ConnectionState == Mode3270; }));
    // While the flood lasts the user's events still get their turn.
    int timerRuns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++timerRuns; });
    QElapsedTimer flood;
    flood.start();
    tick.start(250);
    ASSERT_TRUE(PumpMessagesUntil([&] { return host.Finished(); }, 30000));
    const int runsDuringFlood = timerRuns;
    const qint64 floodMs = flood.elapsed();
    tick.stop();
    // The flood ends after ten seconds or 400 MB, whichever comes first; the
    // timer must have had at least half of its turns meanwhile.
    EXPECT_GE(runsDuringFlood, static_cast<int>(floodMs / 500))
        << "the flood starved the event loop; sent " << host.Sent() << " in " << floodMs << " ms";
    ASSERT_TRUE(PumpMessagesUntil([this] { return ScreenText(1, 10) == "FLOOD OVER"; }, 60000));
    EXPECT_FALSE(LoggedPrefix("3270 record of"));
    ExpectModelInBounds();
    ExpectCloseAndNewSessionWork();
}

TEST_F(HostileHostTest, ResetInTheMiddleOfARecord) {
    ScriptedHost host;
    const std::string record = ScreenRecord(Ebcdic("NEVER SHOWN"));
    host.Send(Negotiation())
        .Expect(NegotiationReplies())
        .Send(record.substr(0, 9))
        .Pause(200)
        .Reset();
    ASSERT_TRUE(Connect3270(host));
    Mark();
    ASSERT_TRUE(PumpMessagesUntil([] { return MainWindow.ConnectionState == NotConnected; }))
        << "the session outlived the reset";
    const std::vector<std::string> lines = LinesSinceMark();
    EXPECT_TRUE(Logged("Connection closed by host 127.0.0.1") || LoggedPrefix("connection reset"))
        << (lines.empty() ? std::string("no lines") : lines.back());
    EXPECT_NE(ScreenText(1, 11), "NEVER SHOWN");
    // The cut record's bytes must not be taken for the start of the next.
    ExpectCloseAndNewSessionWork();
}

TEST_F(HostileHostTest, HostThatAcceptsAndNeverSendsLeavesWatchdogAndCloseWorking) {
    ScriptedHost host;
    host.SetStepTimeLimit(20000);
    host.ExpectClose();
    ASSERT_TRUE(Connect(host));
    PumpMessagesFor(300);
    // The watchdog firing without a blocking call changes nothing.
    plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_RECEIVE_WATCHDOG, 0);
    EXPECT_FALSE(Logged("Timer cancelled blocking call"));
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    ASSERT_TRUE(Responsive());
    Command(IDM_CLOSE);
    ASSERT_TRUE(PumpMessagesUntil([&] { return host.Done(); }, 5000));
    EXPECT_EQ(host.Failure(), "");
    EXPECT_EQ(MainWindow.ConnectionState, NotConnected);
    ExpectCloseAndNewSessionWork();
}
