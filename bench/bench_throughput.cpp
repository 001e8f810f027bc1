// End to end: a host on loopback sends 20,000 Erase/Writes of a full 24 x 80
// screen as fast as the socket takes them, then a Read Buffer; the program
// (real socket layer, Telnet reader, screen model, window) must answer with
// the last screen within 0.4 s. With --tls the same runs over TLS (the host's
// certificate made with the openssl command, trusted through CAFILE).
// Prints the figures; exit code 0 when the reply came in time and showed the
// last screen.
#include "bench_support.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/window.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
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
    // CPU time of the program's thread and of the host's over the timed part:
    // a program thread short of the wall time waited for the kernel or the
    // scheduler.
    double programCpu = 0, hostCpu = 0;
    std::size_t bytesSent = 0;
    std::string failure;
};

// The host's end of the connection, plain or under TLS; one thread moves
// bytes both ways so that the program's replies are read while the stream
// is still going out.
class Link {
  public:
    Link(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    }
    ~Link() {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ::close(fd_);
    }
    // Sends 'out' whole while collecting what arrives in 'in', until 'done'
    // holds of 'in' (checked once everything is sent) or the time is up.
    template <typename Done>
    bool Exchange(const std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& in, Done done) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
        std::size_t sent = 0;
        while (sent < out.size() || !done(in)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) return false;
            const bool writing = sent < out.size();
            pollfd p{fd_, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
            if (!(ssl_ && SSL_pending(ssl_) > 0) && ::poll(&p, 1, static_cast<int>(left)) <= 0)
                return false;
            if (writing) {
                const std::size_t chunk = std::min<std::size_t>(out.size() - sent, 65536);
                const long n = Write(out.data() + sent, chunk);
                if (n < 0) return false;
                sent += static_cast<std::size_t>(n);
            }
            std::uint8_t block[65536];
            const long n = Read(block, sizeof block);
            if (n < 0) return false;
            in.insert(in.end(), block, block + n);
        }
        return true;
    }

  private:
    // Bytes moved (0: not now), or -1 when the connection failed.
    long Write(const std::uint8_t* bytes, std::size_t count) {
        if (!ssl_) {
            const ssize_t n = ::send(fd_, bytes, count, MSG_NOSIGNAL);
            return n >= 0 ? n : (errno == EAGAIN ? 0 : -1);
        }
        const int n = SSL_write(ssl_, bytes, static_cast<int>(count));
        return n > 0 ? n : Retry(n);
    }
    long Read(std::uint8_t* bytes, std::size_t size) {
        if (!ssl_) {
            const ssize_t n = ::recv(fd_, bytes, size, 0);
            return n > 0 ? n : (n < 0 && errno == EAGAIN ? 0 : -1);
        }
        const int n = SSL_read(ssl_, bytes, static_cast<int>(size));
        return n > 0 ? n : Retry(n);
    }
    long Retry(int result) {
        const int e = SSL_get_error(ssl_, result);
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
    }
    int fd_;
    SSL* ssl_;
};

// A certificate for localhost made with the openssl command, and the server
// context that uses it.
struct TlsHost {
    std::string directory, cert, key;
    SSL_CTX* context = nullptr;
    bool Make() {
        char pattern[] = "/tmp/mrx3270-bench-tls-XXXXXX";
        if (!::mkdtemp(pattern)) return false;
        directory = pattern;
        cert = directory + "/cert.pem";
        key = directory + "/key.pem";
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
            "-addext subjectAltName=DNS:localhost -keyout " +
            key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_mode(context,
                         SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        return SSL_CTX_use_certificate_chain_file(context, cert.c_str()) == 1 &&
               SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) == 1;
    }
    ~TlsHost() {
        if (context) SSL_CTX_free(context);
        if (!directory.empty()) std::filesystem::remove_all(directory);
    }
};

// The TLS handshake on the blocking socket, before the link goes non-blocking.
SSL* Accept(SSL_CTX* context, int fd) {
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) return ssl;
    SSL_free(ssl);
    return nullptr;
}

// The CPU time a thread has used so far, in seconds.
double CpuSeconds(pthread_t thread) {
    clockid_t clock;
    timespec t{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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

void RunHost(int listener, int screens, SSL_CTX* tls, pthread_t program, HostResult& result) {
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
    SSL* ssl = tls ? Accept(tls, fd) : nullptr;
    if (tls && !ssl) {
        result.failure = "TLS handshake failed";
        ::close(fd);
        return;
    }
    Link link(fd, ssl);

    // DO TTYPE, SB TTYPE SEND, DO EOR, WILL EOR, DO BINARY, WILL BINARY.
    const std::vector<std::uint8_t> negotiation = {0xFF, 0xFD, 0x18, 0xFF, 0xFA, 0x18, 0x01,
                                                   0xFF, 0xF0, 0xFF, 0xFD, 0x19, 0xFF, 0xFB,
                                                   0x19, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00};
    std::vector<std::uint8_t> in;
    const std::vector<std::uint8_t> willBinary{0xFF, 0xFB, 0x00}, doBinary{0xFF, 0xFD, 0x00};
    const std::vector<std::uint8_t> ttypeReply{0xFF, 0xFA, 0x18, 0x00};
    if (!link.Exchange(negotiation, in, [&](const std::vector<std::uint8_t>& got) {
            return Contains(got, willBinary) && Contains(got, doBinary) &&
                   Contains(got, ttypeReply);
        })) {
        result.failure = "negotiation did not complete";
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
    const double programStart = CpuSeconds(program), hostStart = CpuSeconds(pthread_self());
    const auto start = Clock::now();
    const std::vector<std::uint8_t> endOfRecord{0xFF, 0xEF};
    result.replied = link.Exchange(stream, in, [&](const std::vector<std::uint8_t>& got) {
        return Contains(got, endOfRecord);
    });
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.programCpu = CpuSeconds(program) - programStart;
    result.hostCpu = CpuSeconds(pthread_self()) - hostStart;
    if (!result.replied) result.failure = "no Read Buffer reply";
    result.lastScreenShown = Contains(in, Ebcdic(Label(screens)));
}

} // namespace

int main(int argc, char** argv) {
    int screens = DefaultScreens;
    bool useTls = false;
    // "colour": an IBM-3279-2-E is sent colour screens (SFE per field, SA
    // runs); "--tls": the session runs under TLS.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tls") == 0)
            useTls = true;
        else if (std::strcmp(argv[i], "colour") == 0)
            colour = true;
        else
            screens = std::max(1, std::atoi(argv[i]));
    }
    TlsHost tls;
    if (useTls && !tls.Make()) {
        std::fprintf(stderr, "No certificate for the TLS host (the openssl command failed).\n");
        return 2;
    }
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
    const pthread_t program = pthread_self();
    std::thread host([&] {
        pthread_setname_np(pthread_self(), "bench-host"); // told apart in profiles
        RunHost(listener, screens, useTls ? tls.context : nullptr, program, result);
        hostDone = true;
    });

    if (colour) UseTerminalType("IBM-3279-2-E");
    Settings.hostName = useTls ? "localhost" : "127.0.0.1";
    Settings.port = port;
    if (useTls) {
        Settings.security = Security::Tls;
        Settings.caFile = tls.cert;
    }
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
    std::printf("screens: %d %sof 24 x 80 with 40 fields, %zu bytes%s\n", screens,
                colour ? "in colour " : "", result.bytesSent, useTls ? ", over TLS" : "");
    if (result.replied)
        std::printf("Read Buffer reply after %.3f s: %.0f screens per second\n", result.seconds,
                    screens / result.seconds);
    if (result.replied)
        std::printf("CPU in that time: program %.3f s, host %.3f s\n", result.programCpu,
                    result.hostCpu);
    std::printf("reply shows the last screen: %s\n", result.lastScreenShown ? "yes" : "no");
    std::printf("target %.1f s: %s\n", TargetSeconds, inTime ? "met" : "missed");
    if (!result.failure.empty()) std::printf("failure: %s\n", result.failure.c_str());
    const bool ok = inTime && result.lastScreenShown;
    StopBenchProgram();
    return ok ? 0 : 1;
}
