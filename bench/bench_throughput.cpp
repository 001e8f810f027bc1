// End to end: a host on loopback sends 20,000 Erase/Writes of a full 24 x 80
// screen as fast as the socket takes them, then a Read Buffer; the program
// (real socket layer, Telnet reader, screen model, window) must answer with
// the last screen within 0.4 s. Prints the figures; exit code 0 when the reply
// came in time and showed the last screen.
#include "bench_support.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DefaultScreens = 20000;
constexpr double TargetSeconds = 0.4;
constexpr int TimeoutMs = 20000;

bool colour = false; // colour screens for an extended terminal

struct HostResult {
    bool negotiated = false;
    bool replied = false;
    bool lastScreenShown = false;
    double seconds = 0;
    std::size_t bytesSent = 0;
    std::string failure;
};

bool SendAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads into 'in' until 'done' holds or the time is up.
template <typename Done> bool ReadUntil(int fd, std::vector<std::uint8_t>& in, Done done) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    std::uint8_t block[65536];
    while (!done(in)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n <= 0) return false;
        in.insert(in.end(), block, block + n);
    }
    return true;
}

bool Contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

std::string Label(int screen) {
    char text[32];
    std::snprintf(text, sizeof text, "SCREEN %05d", screen);
    return text;
}

void RunHost(int listener, int screens, HostResult& result) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, TimeoutMs) <= 0) {
        result.failure = "the program did not connect";
        return;
    }
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) {
        result.failure = "accept failed";
        return;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // DO TTYPE, SB TTYPE SEND, DO EOR, WILL EOR, DO BINARY, WILL BINARY.
    const std::uint8_t negotiation[] = {0xFF, 0xFD, 0x18, 0xFF, 0xFA, 0x18, 0x01,
                                        0xFF, 0xF0, 0xFF, 0xFD, 0x19, 0xFF, 0xFB,
                                        0x19, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00};
    std::vector<std::uint8_t> in;
    const std::vector<std::uint8_t> willBinary{0xFF, 0xFB, 0x00}, doBinary{0xFF, 0xFD, 0x00};
    const std::vector<std::uint8_t> ttypeReply{0xFF, 0xFA, 0x18, 0x00};
    if (!SendAll(fd, negotiation, sizeof negotiation) ||
        !ReadUntil(fd, in, [&](const std::vector<std::uint8_t>& got) {
            return Contains(got, willBinary) && Contains(got, doBinary) &&
                   Contains(got, ttypeReply);
        })) {
        result.failure = "negotiation did not complete";
        ::close(fd);
        return;
    }
    result.negotiated = true;

    // Every screen is built before the clock starts.
    std::vector<std::uint8_t> stream;
    for (int i = 1; i <= screens; ++i) {
        const std::vector<std::uint8_t> record = Framed(
            colour ? ColourScreenWrite(24, 80, 40, Label(i)) : FullScreenWrite(24, 40, Label(i)));
        stream.insert(stream.end(), record.begin(), record.end());
    }
    const std::uint8_t readBuffer[] = {0xF2, 0xFF, 0xEF};
    stream.insert(stream.end(), readBuffer, readBuffer + sizeof readBuffer);
    result.bytesSent = stream.size();

    in.clear();
    const auto start = Clock::now();
    std::atomic<bool> sent{false};
    bool sendOk = true;
    // The program's replies are read while the stream is still going out.
    std::thread writer([&] {
        sendOk = SendAll(fd, stream.data(), stream.size());
        sent = true;
    });
    const std::vector<std::uint8_t> endOfRecord{0xFF, 0xEF};
    result.replied = ReadUntil(
        fd, in, [&](const std::vector<std::uint8_t>& got) { return Contains(got, endOfRecord); });
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    if (!sendOk) result.failure = "sending the screens failed";
    if (!result.replied && result.failure.empty()) result.failure = "no Read Buffer reply";
    result.lastScreenShown = Contains(in, Ebcdic(Label(screens)));
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    int screens = DefaultScreens;
    if (argc > 1) screens = std::max(1, std::atoi(argv[1]));
    // "colour": an IBM-3279-2-E is sent colour screens (SFE per field, SA runs).
    colour = argc > 2 && std::string(argv[2]) == "colour";
    if (!StartBenchProgram(argc, argv)) {
        std::fprintf(stderr, "The program did not start.\n");
        return 2;
    }
    std::uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    if (listener < 0) {
        std::fprintf(stderr, "No loopback listener.\n");
        return 2;
    }

    HostResult result;
    std::atomic<bool> hostDone{false};
    std::thread host([&] {
        RunHost(listener, screens, result);
        hostDone = true;
    });

    if (colour) UseTerminalType("IBM-3279-2-E");
    Settings.hostName = "127.0.0.1";
    Settings.port = port;
    CurrentSocket = OpenConnection(Settings.hostName, Settings.port);

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (hostDone) loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(TimeoutMs + 5000, &loop, &QEventLoop::quit);
    loop.exec();
    host.join();
    ::close(listener);

    const bool inTime = result.replied && result.seconds <= TargetSeconds;
    std::printf("screens: %d %sof 24 x 80 with 40 fields, %zu bytes\n", screens,
                colour ? "in colour " : "", result.bytesSent);
    if (result.replied)
        std::printf("Read Buffer reply after %.3f s: %.0f screens per second\n", result.seconds,
                    screens / result.seconds);
    std::printf("reply shows the last screen: %s\n", result.lastScreenShown ? "yes" : "no");
    std::printf("target %.1f s: %s\n", TargetSeconds, inTime ? "met" : "missed");
    if (!result.failure.empty()) std::printf("failure: %s\n", result.failure.c_str());
    const bool ok = inTime && result.lastScreenShown;
    StopBenchProgram();
    return ok ? 0 : 1;
}
