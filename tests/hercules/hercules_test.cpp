// The program against a real TN3270 host: Hercules, the mainframe emulator,
// serving a 3270 terminal on its console port.
#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/qt_main_window.h"
#include "shell/message_log.h"
#include "support/program_fixture.h"
#include "telnet/telnet_reader.h"

#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The first executable match on PATH wins. An unset PATH or no match gives an empty string, which
// StartHercules turns into a skipped test.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// The port in the zeroed address is 0, which lets the kernel choose a free one; getsockname then
// tells which. The socket is closed again so that Hercules can bind the port itself.
std::uint16_t FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
}

// A file that does not exist reads as an empty string, so the log can be polled before Hercules
// has created it.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One Hercules process with its configuration and log in a directory of
// the test; started without its panel, stopped by its process id.
class HerculesHost {
  public:
    HerculesHost(const std::string& program, const fs::path& dir) : dir_(dir) {
        port_ = FreeLoopbackPort();
        std::string config = ReadFile(fs::path(MRX_TESTS_DIR) / "hercules" / "hercules.cnf.in");
        // The 6 is the length of the placeholder, which the template has to contain.
        config.replace(config.find("@PORT@"), 6, std::to_string(port_));
        std::ofstream(dir_ / "hercules.cnf") << config;
        // Both paths are built before the fork, so the child has only system calls to make before
        // it becomes Hercules.
        const std::string configPath = dir_ / "hercules.cnf";
        const std::string logPath = Log();
        pid_ = ::fork();
        // The child gets a session of its own, no input, and the log file as output and error.
        // execl returns only on failure; _exit then ends the child without running the exit
        // handlers or flushing the buffers it shares with the test process.
        if (pid_ == 0) {
            ::setsid();
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::chdir(dir_.c_str());
            ::execl(program.c_str(), "hercules", "-d", "-f", configPath.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~HerculesHost() {
        // Without a child pid_ is -1, and kill with -1 would signal every process the user may
        // signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // Up to 100 waits of 50 ms give Hercules about five seconds to end by itself. After that
        // it is killed, and the blocking waitpid collects it so that no zombie remains.
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::uint16_t Port() const { return port_; }
    std::string Log() const { return dir_ / "hercules.log"; }
    std::string LogText() const { return ReadFile(Log()); }
    // Tells only that the fork worked. A failed exec still counts as started and shows up later,
    // when the awaited log line never comes.
    bool Started() const { return pid_ > 0; }

  private:
    fs::path dir_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

// A loopback relay between the program and the host that keeps every byte
// the program sends, and notices when the host ends the connection.
class RecordingRelay {
  public:
    // The socket already listens when the constructor returns, so Port can be used at once and an
    // early connection waits in the queue until the thread accepts it.
    explicit RecordingRelay(std::uint16_t hostPort) : hostPort_(hostPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        socklen_t length = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        // Started last, in the body, when all members that Run uses are initialised, including
        // those declared after the thread.
        thread_ = std::thread([this] { Run(); });
    }
    // Run looks at the flag at least every 50 ms while it polls, so the join is short. The
    // listener is closed only after the join because Run may still be polling it.
    ~RecordingRelay() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }
    // Returns a copy under the lock, since the relay thread may be appending at the same moment.
    std::string Sent() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    bool HostClosed() const { return hostClosed_; }

  private:
    // Serves a single connection: waits for the program, connects on to the host, then passes
    // bytes both ways until one side ends or the relay is stopped.
    void Run() {
        int program = -1;
        while (!stop_ && program < 0) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) program = ::accept(listener_, nullptr, nullptr);
        }
        // Stopped before the program connected, so there is nothing to close.
        if (program < 0) return;
        const int host = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(hostPort_);
        // A host that cannot be reached counts as closed; the loop is then skipped and both
        // sockets are closed below.
        if (::connect(host, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) hostClosed_ = true;
        char buffer[4096];
        while (!stop_ && !hostClosed_) {
            pollfd p[2] = {{program, POLLIN, 0}, {host, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            // Any event counts, not just POLLIN: a hang-up or an error also has to reach read,
            // which reports it as zero or less.
            if (p[0].revents) {
                const ssize_t n = ::read(program, buffer, sizeof buffer);
                // The program ending the connection leaves hostClosed_ alone, so a test can tell
                // the two sides apart.
                if (n <= 0) break;
                {
                    // Recorded before it is forwarded, so whatever the host reacts to is already
                    // in Sent. The inner block frees the lock before the send.
                    std::lock_guard<std::mutex> lock(mutex_);
                    sent_.append(buffer, static_cast<std::size_t>(n));
                }
                ::send(host, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
            if (p[1].revents) {
                const ssize_t n = ::read(host, buffer, sizeof buffer);
                if (n <= 0) {
                    hostClosed_ = true;
                    break;
                }
                ::send(program, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
        }
        ::close(host);
        ::close(program);
    }

    std::uint16_t hostPort_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hostClosed_{false};
    std::mutex mutex_;
    std::string sent_;
};

class HerculesTest : public ProgramTest {
  protected:
    // Starts Hercules and waits until its console port listens; false (with
    // the test skipped or failed) when there is none.
    bool StartHercules() {
        const std::string program = FindProgram("hercules");
        if (program.empty()) {
            // GTEST_SKIP returns only from the function it stands in, so the flag lets the test
            // body do the skipping. The other ways to return false report a failure instead.
            skipped = true;
            return false;
        }
        hercules = std::make_unique<HerculesHost>(program, directory);
        if (!hercules->Started()) {
            ADD_FAILURE() << "hercules did not start";
            return false;
        }
        // The log is read again until the console port is announced; a connection made earlier
        // could be refused.
        const bool listening = PumpUntil(
            [&] {
                return hercules->LogText().find("Waiting for console connection on port") !=
                       std::string::npos;
            },
            20000);
        if (!listening) ADD_FAILURE() << hercules->LogText();
        return listening;
    }
    void TearDown() override {
        hercules.reset(); // stopped before its folder goes
        ProgramTest::TearDown();
    }
    std::unique_ptr<HerculesHost> hercules;
    // True only when no hercules was found on PATH.
    bool skipped = false;
};

TEST_F(HerculesTest, SessionReaches3270ModeAndGetsTheFirstScreen) {
    if (!StartHercules()) {
        if (skipped) GTEST_SKIP() << "hercules is not installed";
        return;
    }

    std::vector<std::string> records;
    SetInboundRecordTap([&](const std::uint8_t* start, const std::uint8_t* end) {
        // The bytes are copied, so the checks below do not depend on how long the received data
        // stays in place.
        records.emplace_back(reinterpret_cast<const char*>(start),
                             static_cast<std::size_t>(end - start));
    });
    // A host on the command line is connected at start-up.
    ASSERT_TRUE(Start("127.0.0.1 " + std::to_string(hercules->Port())));
    const bool reached = PumpUntil([&] { return !records.empty(); }, 20000);
    // The tap holds a reference to a local variable, so it is removed before the assertions below
    // can leave the test.
    SetInboundRecordTap({});
    // The joined log is searched below and also serves as the message when a check fails.
    std::string log;
    for (const std::string& line : MessageLog.lines)
        log += line + "\n";
    ASSERT_TRUE(reached) << log << hercules->LogText();

    EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
    EXPECT_NE(log.find("Attempting 3270 terminal type negotiation\n"), std::string::npos) << log;
    EXPECT_NE(log.find("3270 terminal type negotiation successful\n"), std::string::npos) << log;
    // Only the options the program knows were asked for.
    EXPECT_EQ(log.find("Expecting TELOPT_TTYPE"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unexpected TELCMD"), std::string::npos) << log;

    // Erase/Write, WCC reset MDT and keyboard restore; the logo's first word
    // in EBCDIC.
    const std::string& first = records[0];
    // Guards the two index accesses that follow.
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(first[0]), 0xF5);
    EXPECT_EQ(static_cast<unsigned char>(first[1]), 0x42);
    EXPECT_NE(first.find("\xC8\x85\x99\x83\xA4\x93\x85\xA2"), std::string::npos); // "Hercules"
    EXPECT_NE(hercules->LogText().find("connected to 3270 device"), std::string::npos);
    // The screen model shows it, behind the field attribute at position 0.
    const std::string row0(reinterpret_cast<const char*>(Screen.CharBuffer.data()) + 1, 20);
    // Searching backwards from position 0 can match only there, which makes this a test of the
    // prefix.
    EXPECT_EQ(row0.rfind("Hercules Version", 0), 0u) << row0;

    CurrentSocket = CloseConnection(CurrentSocket);
    EXPECT_EQ(MainWindow.ConnectionState, NotConnected);
}

TEST_F(HerculesTest, EnterThroughTheWindowSendsARecordAndTheSessionStays) {
    if (!StartHercules()) {
        if (skipped) GTEST_SKIP() << "hercules is not installed";
        return;
    }
    // A local object, so the relay is gone before TearDown stops Hercules.
    RecordingRelay relay(hercules->Port());

    int records = 0;
    SetInboundRecordTap([&](const std::uint8_t*, const std::uint8_t*) { ++records; });
    ASSERT_TRUE(Start("127.0.0.1 " + std::to_string(relay.Port())));
    const bool screen = PumpUntil([&] { return records > 0; }, 20000);
    SetInboundRecordTap({});
    ASSERT_TRUE(screen) << hercules->LogText();
    ASSERT_EQ(MainWindow.ConnectionState, Mode3270);
    // A locked keyboard would hold back the Enter key, and the wait for its record would run out.
    ASSERT_FALSE(Screen.KeyboardLocked);

    // The Enter key of the real window.
    const std::size_t before = relay.Sent().size();
    // Taken before the key is pressed, because the record carries the address at that moment.
    const int cursor = Screen.CursorAddress;
    QWidget* client = plat::MainData()->client;
    ASSERT_NE(client, nullptr);
    QTest::keyClick(client, Qt::Key_Return);
    // Five bytes: the AID, two for the address and two for the end of record.
    ASSERT_TRUE(PumpUntil([&] { return relay.Sent().size() >= before + 5; }, 5000));

    // No unprotected field on the logo screen: the AID, the cursor address
    // and the end of record, nothing else.
    const std::string record = relay.Sent().substr(before);
    // Each address byte encodes six bits through the table. Cursor 80, for example, gives the
    // entries 1 and 16, as 80 = 1 * 64 + 16.
    const std::string expected{'\x7D', static_cast<char>(AddressCode[cursor / 64]),
                               static_cast<char>(AddressCode[cursor % 64]), '\xFF', '\xEF'};
    EXPECT_EQ(record, expected);
    EXPECT_TRUE(Screen.KeyboardLocked);

    // Hercules, with no operating system, keeps the session and answers nothing.
    Pump(1000);
    EXPECT_FALSE(relay.HostClosed()) << hercules->LogText();
    EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
    EXPECT_NE(CurrentSocket, -1);
    // Still the same count after the pause, so one key press sent exactly one record and nothing
    // followed it.
    EXPECT_EQ(relay.Sent().size(), before + 5);

    CurrentSocket = CloseConnection(CurrentSocket);
}

} // namespace
