// The socket layer the program was written against, on POSIX sockets: IPv6
// and IPv4 TCP stream sockets with the old error numbers, blocking calls that keep the
// message loop running and can be cancelled, and socket events posted to a
// window as messages.
#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

using SocketHandle = int;
inline constexpr SocketHandle InvalidSocket = -1;

// The error numbers the program reports; see socket_errors.h for the mapping.
enum SocketError : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSASYSNOTREADY = 10091,
    WSAVERNOTSUPPORTED = 10092,
    WSANOTINITIALISED = 10093,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

// Socket events, as masks for AsyncSelect and in the low word of the
// posted message's lParam (the error code is in the high word).
enum SocketEvent : unsigned { SocketReadEvent = 1, SocketCloseEvent = 32 };

inline constexpr int SD_BOTH = 2;

// Start of the layer for the whole run: 0 and the layer's description, or
// an error code. Stop closes every socket still open.
int StartSocketLayer(std::string& description);
void StopSocketLayer();

// The error of the last failed call on the main thread.
int LastSocketError();
void SetLastSocketError(int code);

// An IPv4 address in network byte order as "a.b.c.d".
std::string DottedText(std::uint32_t address);

// Blocking calls: while they wait the message loop keeps running; one at a
// time (a second one fails with WSAEINPROGRESS); CancelBlockingCall makes
// the call in progress fail with WSAEINTR. 0 or -1.
int LookupHostAddresses(const std::string& name, std::vector<std::uint32_t>& addresses);
bool BlockingCallInProgress();
void CancelBlockingCall();
// A lookup and connect that get no answer fail with WSAETIMEDOUT after this
// time, shared between them.
inline constexpr int DefaultConnectTimeLimitMs = 30000;
void SetConnectTimeLimit(int milliseconds);
int ConnectTimeLimit();

// Whether the socket was made here and is still open.
bool OwnsSocket(SocketHandle socket);

int ShutdownSocket(SocketHandle socket, int how);
int CloseSocket(SocketHandle socket);
// Never block: the count (0 when the peer has closed) or -1, with
// WSAEWOULDBLOCK when nothing can be moved now.
int ReceiveSocket(SocketHandle socket, std::uint8_t* buffer, int size);
// How many unread bytes wait on the socket now (0 when none or on failure).
// A pending failure or close is left to be reported by the socket's events.
int UnreadByteCount(SocketHandle socket);
int SendSocket(SocketHandle socket, const std::uint8_t* bytes, int count);
// Waits, without dispatching messages, until the socket takes more data.
bool WaitSocketWritable(SocketHandle socket, int milliseconds);

// Posts message(socket, MakeLParam(event, error)) to the window for the
// events in the mask. A read event is posted once and again only after the
// next receive; the close event comes after all data has been received.
int AsyncSelect(SocketHandle socket, WindowHandle window, unsigned message, unsigned events);
// The same events, on the same terms, handed to a function instead of a
// window: the program without a window reads its session this way.
using SocketEventHandler = std::function<void(unsigned event, int error)>;
int WatchSocketEvents(SocketHandle socket, SocketEventHandler handler, unsigned events);

int GetLocalHostName(std::string& name);

// --- Addresses of either family --------------------------------------

// One address to connect to: IPv4 or IPv6 with its port.
struct Endpoint {
    int family = 0;                     // AF_INET or AF_INET6
    std::array<std::uint8_t, 28> raw{}; // the sockaddr_in or sockaddr_in6
    unsigned length = 0;
    std::string text; // "192.0.2.1" or "2001:db8::1"
};

// An address literal: dotted IPv4 (and the short forms inet_aton takes) or
// IPv6, with or without brackets. False for a host name.
bool ParseAddressLiteral(const std::string& host, std::uint16_t port, Endpoint& endpoint);
// Every address of a name, IPv6 and IPv4, in the resolver's order. A
// blocking call as above; it gives up with WSAETIMEDOUT after timeLimitMs.
int LookupEndpoints(const std::string& name, std::uint16_t port, std::vector<Endpoint>& endpoints,
                    int timeLimitMs);
// A non-blocking TCP socket for the family, Nagle off and keepalive on.
SocketHandle CreateStreamSocketFor(int family);
// A blocking call as above, with its own time limit.
int ConnectEndpoint(SocketHandle socket, const Endpoint& endpoint, int timeLimitMs);
// The socket's own address and port.
int GetLocalEndpoint(SocketHandle socket, std::string& text, std::uint16_t& port);

// Keepalive: the first probe after this idle time, then every interval,
// the connection given up after the count of unanswered probes.
inline constexpr int KeepAliveIdleSeconds = 60;
inline constexpr int KeepAliveIntervalSeconds = 10;
inline constexpr int KeepAliveProbes = 6;

} // namespace plat
