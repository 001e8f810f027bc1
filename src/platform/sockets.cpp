/*
 * Creates, reads, shuts down and closes the TCP sockets, and converts between address text and the
 * raw sockaddr bytes of an Endpoint. Each new socket is entered in one shared set, which
 * CloseSocket and StopSocketLayer empty again and OwnsSocket consults. Receiving and closing also
 * steer the event watchers: a receive rearms the read event, a close drops the watch first.
 * Failures go through Fail or FailFromErrno, which record the code and give -1.
 */
#include "platform/sockets.h"

#include "platform/socket_errors.h"
#include "platform/socket_fail.h"
#include "platform/socket_notifier.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

// Sockets made here and not yet closed, closed by StopSocketLayer.
std::set<SocketHandle>& OpenSockets() {
    static std::set<SocketHandle> sockets;
    return sockets;
}

} // namespace

int StartSocketLayer(std::string& description) {
    SetLastSocketError(0);
    description = "POSIX TCP/IP sockets, IPv6 and IPv4, interface 1.1";
    return 0;
}

void StopSocketLayer() {
    // The watchers go first, so that no notifier is left on a closed descriptor.
    ForgetAllSocketEvents();
    for (SocketHandle s : OpenSockets())
        ::close(s);
    OpenSockets().clear();
}

SocketHandle CreateStreamSocketFor(int family) {
    // Being non-blocking lets ConnectEndpoint start a connect and wait for it while messages are
    // dispatched. SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    const int s = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return FailFromErrno();
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A host that vanishes without a word is noticed within a few minutes.
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // With 60, 10 and 6, a silent peer is given up after about 60 + 6 * 10 = 120 seconds of
    // idleness.
    const int idle = KeepAliveIdleSeconds, interval = KeepAliveIntervalSeconds,
              probes = KeepAliveProbes;
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    OpenSockets().insert(s);
    return s;
}

namespace {
std::string AddressText(int family, const void* address) {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(family, address, text, sizeof text);
    return text;
}
} // namespace

// IPv4 is tried first, so short forms count as addresses: "127.1" becomes 127.0.0.1. The endpoint
// is reset at the start, so a false result leaves it empty rather than holding an earlier address.
bool ParseAddressLiteral(const std::string& host, std::uint16_t port, Endpoint& endpoint) {
    endpoint = Endpoint{};
    in_addr v4{};
    if (!host.empty() && ::inet_aton(host.c_str(), &v4) != 0) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr = v4;
        std::memcpy(endpoint.raw.data(), &a, sizeof a);
        endpoint.length = sizeof a;
        endpoint.family = AF_INET;
        endpoint.text = AddressText(AF_INET, &v4);
        return true;
    }
    std::string bare = host;
    // Only a matching pair is stripped: "[::1]" becomes "::1", while "[]" stays as it is and fails
    // to parse.
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    sockaddr_in6 a{};
    if (::inet_pton(AF_INET6, bare.c_str(), &a.sin6_addr) != 1) return false;
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    // A sockaddr_in6 takes 28 bytes on Linux, exactly the size of raw; the shorter sockaddr_in
    // leaves the rest zero, and length tells connect how much to use.
    std::memcpy(endpoint.raw.data(), &a, sizeof a);
    endpoint.length = sizeof a;
    endpoint.family = AF_INET6;
    endpoint.text = AddressText(AF_INET6, &a.sin6_addr);
    return true;
}

// The text and port are set only on success. sockaddr_storage has room for either family, and
// ss_family decides how it is read.
int GetLocalEndpoint(SocketHandle socket, std::string& text, std::uint16_t& port) {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return FailFromErrno();
    if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        text = AddressText(AF_INET6, &v6->sin6_addr);
        port = ntohs(v6->sin6_port);
    } else {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        text = AddressText(AF_INET, &v4->sin_addr);
        port = ntohs(v4->sin_port);
    }
    return 0;
}

std::string DottedText(std::uint32_t address) {
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

bool OwnsSocket(SocketHandle socket) {
    return OpenSockets().count(socket) != 0;
}

int ShutdownSocket(SocketHandle socket, int how) {
    // Any value other than 0 or 1 shuts both directions, SD_BOTH among them. The descriptor stays
    // open and still needs CloseSocket.
    const int mode = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(socket, mode) != 0) return FailFromErrno();
    return 0;
}

int CloseSocket(SocketHandle socket) {
    if (socket < 0) return Fail(WSAENOTSOCK);
    // Both records go before the close, because the system may hand the same number to the next
    // socket, which would then inherit the old watch. They are gone even when close fails.
    ForgetSocketEvents(socket);
    OpenSockets().erase(socket);
    if (::close(socket) != 0) return FailFromErrno();
    return 0;
}

int ReceiveSocket(SocketHandle socket, std::uint8_t* buffer, int size) {
    if (size < 0) return Fail(WSAEINVAL);
    ssize_t n;
    do
        n = ::recv(socket, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    // Saved now, since rearming the notifier may change errno.
    const int error = errno;
    // Done after every receive, failed ones included. If 10 bytes wait and the buffer takes 4, the
    // other 6 raise a new read event.
    RearmReadEvent(socket);
    if (n < 0) return Fail(SocketErrorFromErrno(error));
    return static_cast<int>(n);
}

int UnreadByteCount(SocketHandle socket) {
    // Asked of the queue, not by a peek: a peek would take a pending error
    // that the socket's close event has to report.
    int count = 0;
    if (socket < 0 || ::ioctl(socket, FIONREAD, &count) != 0 || count < 0) return 0;
    return count;
}

int GetLocalHostName(std::string& name) {
    char text[64] = {};
    // The last byte of the zeroed buffer is never offered, so the text stays terminated.
    if (::gethostname(text, sizeof text - 1) != 0) return FailFromErrno();
    name = text;
    return 0;
}

} // namespace plat
