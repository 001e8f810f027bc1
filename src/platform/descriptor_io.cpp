/*
 * Wraps the system calls for reading, for writing whole texts and for a loopback listener. Reads,
 * writes and accepts interrupted by a signal are repeated; other failures are reported through the
 * return value. Descriptors from ListenOnLoopback and AcceptClient belong to the caller, who
 * closes them with CloseDescriptor.
 */
#include "platform/descriptor_io.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

long ReadSome(int fd, char* buffer, std::size_t size) {
    ssize_t n;
    do
        n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -2;
    return static_cast<long>(n);
}

bool WriteAll(int fd, const std::string& text, int stallLimitMs) {
    std::size_t done = 0;
    while (done < text.size()) {
        // MSG_DONTWAIT keeps a full socket from blocking here, so that the wait happens in poll,
        // where the limit applies.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        // Standard output may be a pipe or a file, where send fails with ENOTSOCK and write does
        // the job instead.
        const ssize_t m =
            n < 0 && errno == ENOTSOCK ? ::write(fd, text.data() + done, text.size() - done) : n;
        if (m > 0) {
            done += static_cast<std::size_t>(m);
            continue;
        }
        if (m < 0 && errno == EINTR) continue;
        if (m < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{fd, POLLOUT, 0};
        // The limit starts anew at each wait, so a slow reader that keeps taking bytes may hold
        // the call longer in total. On false, part of the text may already be written.
        if (::poll(&p, 1, stallLimitMs) <= 0) return false;
    }
    return true;
}

void CloseDescriptor(int fd) {
    if (fd >= 0) ::close(fd);
}

int ListenOnLoopback(int port, int& actualPort, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
        // Read before close, which may change errno.
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Port 0 lets the system choose, so the port is read back from the bound socket.
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    actualPort = ntohs(a.sin_port);
    return fd;
}

int AcceptClient(int listener) {
    int fd;
    do
        fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

void IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace plat
