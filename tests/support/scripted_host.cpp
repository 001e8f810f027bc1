/*
 * Plays a prepared list of steps against one TCP client. The calls that add steps only append to
 * script_; Start creates the thread that accepts the client and plays them in order up to the
 * first failure. That thread reads script_ and stepLimitMs_ without a lock, so both must be
 * settled before Start. What the test reads meanwhile is shared through lock_ (failure_ and
 * received_) or is atomic (done_).
 */
#include "support/scripted_host.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often a waiting step looks whether the host is being destroyed.
constexpr int PollSliceMs = 20;

using Clock = std::chrono::steady_clock;

int MillisecondsSince(Clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

// The socket listens from here on, so a client can connect even before Start: the kernel holds the
// connection until Accept takes it.
ScriptedHost::ScriptedHost() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    a.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1);
    socklen_t length = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
}

ScriptedHost::~ScriptedHost() {
    // Must come before the join, since it is what ends the waiting steps early. The descriptors
    // are closed only after the thread that uses them is gone.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (connection_ >= 0) ::close(connection_);
    if (listener_ >= 0) ::close(listener_);
}

std::string ScriptedHost::FromInts(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b & 0xFF);
    return s;
}

ScriptedHost& ScriptedHost::Send(std::string_view bytes) {
    script_.push_back({Kind::Send, std::string(bytes)});
    return *this;
}
ScriptedHost& ScriptedHost::Send(std::initializer_list<int> bytes) {
    return Send(FromInts(bytes));
}
ScriptedHost& ScriptedHost::Expect(std::string_view bytes) {
    script_.push_back({Kind::Expect, std::string(bytes)});
    return *this;
}
ScriptedHost& ScriptedHost::Expect(std::initializer_list<int> bytes) {
    return Expect(FromInts(bytes));
}
ScriptedHost& ScriptedHost::Receive(int count) {
    script_.push_back({Kind::Receive, {}, count});
    return *this;
}
ScriptedHost& ScriptedHost::Pause(int milliseconds) {
    script_.push_back({Kind::Pause, {}, milliseconds});
    return *this;
}
ScriptedHost& ScriptedHost::ExpectClose() {
    script_.push_back({Kind::ExpectClose, {}, 0});
    return *this;
}
ScriptedHost& ScriptedHost::Close() {
    script_.push_back({Kind::Close, {}, 0});
    return *this;
}
ScriptedHost& ScriptedHost::Reset() {
    script_.push_back({Kind::Reset, {}, 0});
    return *this;
}
void ScriptedHost::SmallReceiveBuffer() {
    // Set on the listener, so that the accepted socket starts with it.
    const int size = 2048;
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

void ScriptedHost::Start() {
    thread_ = std::thread([this] { Run(); });
}

std::string ScriptedHost::Failure() const {
    std::lock_guard<std::mutex> guard(lock_);
    return failure_;
}

std::string ScriptedHost::Received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

std::string ScriptedHost::Printable(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // A '<' in the data is written as a code too, so that it cannot be mistaken for the start
        // of one: the bytes "A<" and 0x0D become "A<3c><0d>".
        if (b >= 0x20 && b < 0x7F && b != '<') {
            text += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", b);
            text += hex;
        }
    }
    return text;
}

void ScriptedHost::Fail(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    // Keeps the first text, which is nearest to the cause.
    if (failure_.empty()) failure_ = text;
}

void ScriptedHost::Run() {
    if (Accept()) {
        for (std::size_t i = 0; i < script_.size(); ++i) {
            if (!Play(script_[i])) {
                std::lock_guard<std::mutex> guard(lock_);
                // Steps count from 1, so a mismatch in the second step reads "step 2: expected
                // ...". A failure of Accept happens outside this loop and gets no number. Play has
                // already released the lock that Fail took, so taking it here cannot deadlock.
                failure_ = "step " + std::to_string(i + 1) + ": " + failure_;
                break;
            }
        }
    }
    // Set last, after success and failure alike, so that whoever sees Done() also finds the final
    // Failure().
    done_ = true;
}

bool ScriptedHost::Accept() {
    const Clock::time_point start = Clock::now();
    while (!stopping_) {
        // Waits in short slices instead of blocking in accept, so that stopping_ and the time
        // limit are looked at about every 20 ms.
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, PollSliceMs) > 0) {
            connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection_ < 0) break;
            // Small sends go out at once instead of waiting for earlier ones to be acknowledged.
            const int on = 1;
            ::setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return true;
        }
        if (MillisecondsSince(start) > stepLimitMs_) break;
    }
    Fail("no connection accepted");
    return false;
}

bool ScriptedHost::ReadExactly(int count, std::string& got) {
    const Clock::time_point start = Clock::now();
    while (static_cast<int>(got.size()) < count) {
        // The limit covers the whole step and does not start again with each piece that arrives.
        if (stopping_ || MillisecondsSince(start) > stepLimitMs_) return false;
        pollfd p{connection_, POLLIN, 0};
        if (::poll(&p, 1, PollSliceMs) <= 0) continue;
        char buffer[4096];
        // Never asks for more than the step still needs, so later bytes stay in the socket for the
        // next step. With a count of 5000 the first read takes at most 4096 bytes and, if it got
        // them all, the next at most 904.
        const std::size_t want =
            std::min(sizeof buffer, static_cast<std::size_t>(count) - got.size());
        const ssize_t n = ::recv(connection_, buffer, want, 0);
        if (n <= 0) return false;
        got.append(buffer, static_cast<std::size_t>(n));
        // Only received_ needs the lock; 'got' belongs to the calling step. Bytes are stored as
        // they come, so a step that fails later still leaves them in Received().
        std::lock_guard<std::mutex> guard(lock_);
        received_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

bool ScriptedHost::Play(const Step& step) {
    switch (step.kind) {
    case Kind::Send: {
        std::size_t sent = 0;
        // send may take only part of the bytes, so the rest is offered again from where it
        // stopped. MSG_NOSIGNAL turns a closed connection into an error here instead of a SIGPIPE
        // that would end the test program.
        while (sent < step.bytes.size()) {
            const ssize_t n = ::send(connection_, step.bytes.data() + sent,
                                     step.bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0) {
                Fail(std::string("send failed: ") + std::strerror(errno));
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    case Kind::Expect: {
        std::string got;
        // When this gives false, 'got' still holds what did arrive, and the message shows it.
        const bool whole = ReadExactly(static_cast<int>(step.bytes.size()), got);
        if (whole && got == step.bytes) return true;
        Fail("expected \"" + Printable(step.bytes) + "\", received \"" + Printable(got) + "\"" +
             (whole ? "" : " (then nothing)"));
        return false;
    }
    case Kind::Receive: {
        std::string got;
        if (ReadExactly(step.count, got)) return true;
        Fail("expected " + std::to_string(step.count) + " bytes, received " +
             std::to_string(got.size()));
        return false;
    }
    case Kind::Pause: {
        const Clock::time_point start = Clock::now();
        // Sleeps in small pieces so that a long pause does not hold up the destructor.
        while (!stopping_ && MillisecondsSince(start) < step.count)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
    case Kind::ExpectClose: {
        const Clock::time_point start = Clock::now();
        while (!stopping_ && MillisecondsSince(start) <= stepLimitMs_) {
            pollfd p{connection_, POLLIN, 0};
            if (::poll(&p, 1, PollSliceMs) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::recv(connection_, buffer, sizeof buffer, 0);
            // An orderly close gives 0 and a reset gives an error; both count as closed. Data that
            // comes before is kept in received_ and is no failure.
            if (n <= 0) return true;
            std::lock_guard<std::mutex> guard(lock_);
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        Fail("the program did not close the connection");
        return false;
    }
    case Kind::Close:
        ::shutdown(connection_, SHUT_RDWR);
        ::close(connection_);
        // Keeps the destructor from closing the same number again, which may belong to another
        // descriptor by then.
        connection_ = -1;
        return true;
    case Kind::Reset: {
        // Lingering switched on with a time of zero makes close drop unsent data and send RST
        // instead of FIN.
        const linger abortive{1, 0};
        ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        ::close(connection_);
        connection_ = -1;
        return true;
    }
    }
    return false;
}
