#include "platform/sockets.h"

#include "platform/socket_errors.h"
#include "platform/socket_fail.h"
#include "platform/socket_notifier.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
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

std::uint16_t HostToNetworkShort(std::uint16_t value) {
    return htons(value);
}
std::uint16_t NetworkToHostShort(std::uint16_t value) {
    return ntohs(value);
}

int StartSocketLayer(std::string& description) {
    SetLastSocketError(0);
    description = "POSIX TCP/IP sockets, IPv4, interface 1.1";
    return 0;
}

void StopSocketLayer() {
    ForgetAllSocketEvents();
    for (SocketHandle s : OpenSockets())
        ::close(s);
    OpenSockets().clear();
}

SocketHandle CreateStreamSocket() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return FailFromErrno();
    // Every reply is a small write that must leave at once.
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    OpenSockets().insert(s);
    return s;
}

bool ParseDottedAddress(const std::string& text, std::uint32_t& address) {
    in_addr a{};
    if (text.empty() || ::inet_aton(text.c_str(), &a) == 0) return false;
    address = a.s_addr;
    return true;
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

int GetSocketName(SocketHandle socket, SocketAddress& local) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return FailFromErrno();
    local.family = static_cast<std::uint16_t>(a.sin_family);
    local.port = a.sin_port;
    local.address = a.sin_addr.s_addr;
    return 0;
}

int ShutdownSocket(SocketHandle socket, int how) {
    const int mode = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(socket, mode) != 0) return FailFromErrno();
    return 0;
}

int CloseSocket(SocketHandle socket) {
    if (socket < 0) return Fail(WSAENOTSOCK);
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
    const int error = errno;
    RearmReadEvent(socket);
    if (n < 0) return Fail(SocketErrorFromErrno(error));
    return static_cast<int>(n);
}

int GetLocalHostName(std::string& name) {
    char text[64] = {};
    if (::gethostname(text, sizeof text - 1) != 0) return FailFromErrno();
    name = text;
    return 0;
}

} // namespace plat
