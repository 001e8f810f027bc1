/*
 * Serves the demo over TCP from a single thread: one poll loop watches the stop descriptor, the
 * listening sockets and the clients. Bytes from a socket go, through TLS when it runs, to the
 * client's Connection, whose output buffer is then sent as far as the socket takes it. A client
 * dropped in a round keeps its place with a descriptor of -1 until the round ends. RunServer loads
 * the certificate and opens the listeners before the loop starts, so a setup error makes it return
 * 1 before a client is accepted.
 */
#include "server.h"

#include "connection.h"
#include "log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace demohost {
namespace {

constexpr std::size_t kMaxClients = 64;
// A client that stops reading is dropped once this much output waits for it.
constexpr std::size_t kMaxPendingOutput = 1 << 20;
constexpr std::size_t kReadBlock = 4096;

struct Listener {
    int fd = -1;
    Service service = Service::Tn3270;
    bool tls = false; // TLS from the first byte
};

// Owns its socket, which Drop closes. A tls pointer that is null means bytes travel in the clear;
// it may be set later by START_TLS.
struct Client {
    int fd = -1;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<TlsSession> tls;
    bool secured = false; // the connection has been told TLS holds
    // After the host ends a session it stops sending and reads until the
    // client closes too (or a short time passes), so that closing with
    // unread input does not reset the connection and lose the last screen.
    bool draining = false;
    std::chrono::steady_clock::time_point drainUntil;
};

constexpr auto kDrainTime = std::chrono::seconds(2);

bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Listens on an IPv4 or IPv6 address.
int Listen(const std::string& address, int port, int& boundPort) {
    // Both pointers look at the same storage; the family of the text that parses decides which
    // view holds and how much of it bind gets.
    sockaddr_storage storage{};
    socklen_t size = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        size = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        size = sizeof *v6;
    } else {
        LogLine("demohost: not an IPv4 or IPv6 address: " + address);
        return -1;
    }
    const int fd = socket(storage.ss_family, SOCK_STREAM, 0);
    if (fd < 0) {
        LogLine(std::string("demohost: socket: ") + std::strerror(errno));
        return -1;
    }
    const int on = 1;
    // Lets a restarted host take the same port while old connections linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Keeps an IPv6 wildcard address from taking IPv4 connections as well.
    if (storage.ss_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&storage), size) != 0 || listen(fd, 16) != 0 ||
        !SetNonBlocking(fd)) {
        LogLine("demohost: cannot listen on " + address + " port " + std::to_string(port) + ": " +
                std::strerror(errno));
        close(fd);
        return -1;
    }
    socklen_t length = sizeof storage;
    // With port 0 the system picks a free port, so the real number has to be asked for.
    getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    boundPort = ntohs(storage.ss_family == AF_INET6 ? v6->sin6_port : v4->sin_port);
    return fd;
}

// "address:port" of a peer, IPv6 in brackets.
std::string PeerText(const sockaddr_storage& peer) {
    char address[INET6_ADDRSTRLEN] = "?";
    if (peer.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        inet_ntop(AF_INET6, &v6->sin6_addr, address, sizeof address);
        return "[" + std::string(address) + "]:" + std::to_string(ntohs(v6->sin6_port));
    }
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&peer);
    inet_ntop(AF_INET, &v4->sin_addr, address, sizeof address);
    return std::string(address) + ":" + std::to_string(ntohs(v4->sin_port));
}

// Owns the listening and client descriptors, but not stopFd_, which the destructor leaves open.
class Server {
  public:
    Server(int stopFd, const Offer& offer, std::shared_ptr<TlsContext> tls)
        : stopFd_(stopFd), offer_(offer), tlsContext_(std::move(tls)) {}
    ~Server() {
        for (Client& c : clients_)
            close(c.fd);
        for (Listener& l : listeners_)
            close(l.fd);
    }

    bool AddListener(const std::string& address, int port, Service service, bool tls = false) {
        int bound = 0;
        const int fd = Listen(address, port, bound);
        if (fd < 0) return false;
        listeners_.push_back({fd, service, tls});
        std::printf(tls                          ? "demohost TLS service on %s port %d\n"
                    : service == Service::Tn3270 ? "demohost listening on %s port %d\n"
                                                 : "demohost line-mode service on %s port %d\n",
                    address.c_str(), bound);
        // Standard output may be a pipe and buffered, so the flush lets a waiting program learn
        // the port at once.
        std::fflush(stdout);
        return true;
    }

    void Run() {
        for (;;) {
            // The order is fixed: stop descriptor, listeners, clients. The loops below find each
            // entry's owner by its position.
            std::vector<pollfd> fds;
            fds.push_back({stopFd_, POLLIN, 0});
            for (const Listener& l : listeners_)
                fds.push_back({l.fd, POLLIN, 0});
            for (const Client& c : clients_) {
                // POLLOUT is asked for only when output waits; a writable socket would otherwise
                // wake poll at once every round.
                const bool waiting =
                    !c.connection->Output().empty() || (c.tls && !c.tls->Outgoing().empty());
                const short events = static_cast<short>(POLLIN | (waiting ? POLLOUT : 0));
                fds.push_back({c.fd, events, 0});
            }
            if (poll(fds.data(), fds.size(), PollTimeout()) < 0) {
                if (errno == EINTR) continue;
                LogLine(std::string("demohost: poll: ") + std::strerror(errno));
                return;
            }
            if (fds[0].revents) return;
            for (std::size_t i = 0; i < listeners_.size(); ++i)
                if (fds[1 + i].revents & POLLIN) Accept(listeners_[i]);
            // Clients accepted just now are not in fds; they are polled next round.
            const std::size_t base = 1 + listeners_.size();
            // Counts from fds, not clients_, which Accept may have lengthened at its end. With 2
            // listeners and 3 clients base is 3 and i runs from 0 to 2. Clients without events are
            // served too, so expired drains end.
            for (std::size_t i = 0; i < fds.size() - base; ++i)
                Serve(clients_[i], fds[base + i].revents);
            // Done after the loop, since removing a client earlier would shift the rest away from
            // their entries in fds.
            std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
        }
    }

  private:
    // Gives -1, a wait without limit, unless a client drains; then the shortest time left counts.
    // The cast cuts off fractions, so 1 is added: 1.4 ms becomes 2, and poll does not wake just
    // before the deadline.
    int PollTimeout() const {
        int timeout = -1;
        const auto now = std::chrono::steady_clock::now();
        for (const Client& c : clients_) {
            if (!c.draining) continue;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(c.drainUntil - now).count();
            const int ms = left < 0 ? 0 : static_cast<int>(left) + 1;
            if (timeout < 0 || ms < timeout) timeout = ms;
        }
        return timeout;
    }

    void Accept(const Listener& l) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = accept(l.fd, reinterpret_cast<sockaddr*>(&peer), &length);
        if (fd < 0) return;
        if (clients_.size() >= kMaxClients || !SetNonBlocking(fd)) {
            LogLine("demohost: connection refused, " + std::to_string(kMaxClients) +
                    " clients already");
            close(fd);
            return;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Client c;
        c.fd = fd;
        Offer offer = offer_;
        // This port speaks TLS from the first byte, so START_TLS has no place there.
        if (l.tls) offer.startTls = false;
        c.connection = std::make_unique<Connection>(++lastId_, l.service, offer);
        c.connection->LogLine("connected from " + PeerText(peer) +
                              (l.tls                          ? " (3270 service over TLS)"
                               : l.service == Service::Tn3270 ? " (3270 service)"
                                                              : " (line-mode service)"));
        if (l.tls) c.tls = std::make_unique<TlsSession>(tlsContext_);
        c.connection->Start();
        clients_.push_back(std::move(c));
    }

    // Leaves the Client in place, because callers up the stack still hold a reference; they must
    // test c.fd or a false result before going on.
    void Drop(Client& c, const std::string& why) {
        c.connection->LogLine("disconnected (" + why + ")");
        close(c.fd);
        c.fd = -1;
    }

    // Plaintext from the socket (through TLS when it runs) to the connection.
    void Deliver(Client& c, const std::uint8_t* data, std::size_t length) {
        Connection& conn = *c.connection;
        std::size_t used = conn.Receive(data, length);
        if (!conn.TlsRequested() || c.tls) return;
        // START_TLS: what waits goes out in the clear, the rest is TLS.
        if (!tlsContext_) {
            conn.LogLine("START_TLS without a certificate: closing");
            return Drop(c, "no certificate for START_TLS");
        }
        SendPlain(c);
        c.tls = std::make_unique<TlsSession>(tlsContext_);
        // Bytes after the START_TLS exchange in the same block already belong to TLS: of 300 bytes
        // with 20 used, 280 go on to ReceiveTls.
        if (used < length) ReceiveTls(c, data + used, length - used);
    }

    void ReceiveTls(Client& c, const std::uint8_t* data, std::size_t length) {
        std::string plain;
        const bool ok = c.tls->Receive(data, length, plain);
        // Runs once, before the plaintext is delivered, so the connection knows of TLS before it
        // reads what came through it. Secured is called only when START_TLS was requested.
        if (c.tls->Established() && !c.secured) {
            c.secured = true;
            c.connection->LogLine("TLS established: " + c.tls->Description());
            if (c.connection->TlsRequested()) c.connection->Secured();
        }
        if (!plain.empty())
            c.connection->Receive(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                  plain.size());
        if (!ok) {
            FlushTls(c);
            return Drop(c, c.tls->Reason());
        }
    }

    // Sends what the connection wrote, unencrypted; false when the client is gone.
    bool SendPlain(Client& c) {
        std::string& out = c.connection->Output();
        return SendBytes(c, out);
    }
    bool FlushTls(Client& c) { return SendBytes(c, c.tls->Outgoing()); }

    // Sends until the buffer is empty or the socket is full. If 3000 of 5000 bytes are taken, 2000
    // stay in out for a later round and the result is still true; false means the client was
    // dropped.
    bool SendBytes(Client& c, std::string& out) {
        while (!out.empty()) {
            const ssize_t n = send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
                Drop(c, std::string("error: ") + std::strerror(errno));
                return false;
            }
            out.erase(0, static_cast<std::size_t>(n));
        }
        return true;
    }

    void Serve(Client& c, short revents) {
        if (c.draining) return Drain(c, revents);
        Connection& conn = *c.connection;
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t block[kReadBlock];
            // One block a round keeps a busy client from holding up the others; poll reports the
            // rest again.
            const ssize_t n = recv(c.fd, block, sizeof block, 0);
            if (n == 0) return Drop(c, "closed by the client");
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return Drop(c, std::string("error: ") + std::strerror(errno));
            if (n > 0) {
                if (c.tls)
                    ReceiveTls(c, block, static_cast<std::size_t>(n));
                else
                    Deliver(c, block, static_cast<std::size_t>(n));
            }
            if (c.fd < 0) return;
        }
        std::string& out = conn.Output();
        if (c.tls) {
            // The session takes the plain bytes over, so the buffer is emptied to keep them from
            // being sent twice.
            c.tls->Send(out);
            out.clear();
            if (!FlushTls(c)) return;
        } else if (!SendPlain(c)) {
            return;
        }
        const std::size_t waiting = out.size() + (c.tls ? c.tls->Outgoing().size() : 0);
        if (waiting > kMaxPendingOutput) return Drop(c, "client stopped reading");
        // The close waits until everything is sent, so the goodbye screen is not cut off.
        if (waiting == 0 && conn.Closing()) {
            if (c.tls) {
                c.tls->Close();
                FlushTls(c);
                if (c.fd < 0) return;
            }
            // Closes only the sending half: the client sees the end of the data while its own
            // input can still be read.
            shutdown(c.fd, SHUT_WR);
            c.draining = true;
            c.drainUntil = std::chrono::steady_clock::now() + kDrainTime;
        }
    }

    // Throws away what the client still sends, until it closes, fails or runs out of time. The
    // deadline is checked without events too, as PollTimeout wakes the loop for it.
    void Drain(Client& c, short revents) {
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t block[kReadBlock];
            const ssize_t n = recv(c.fd, block, sizeof block, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return Drop(c, "ended by the host");
        }
        if (std::chrono::steady_clock::now() >= c.drainUntil) Drop(c, "ended by the host");
    }

    int stopFd_;
    Offer offer_;
    std::shared_ptr<TlsContext> tlsContext_;
    int lastId_ = 0;
    std::vector<Listener> listeners_;
    std::vector<Client> clients_;
};

} // namespace

int RunServer(const ServerOptions& options, int stopFd) {
    std::shared_ptr<TlsContext> tls;
    if (!options.tls.certFile.empty()) {
        std::string error;
        tls = LoadTlsContext(options.tls, error);
        if (!tls) {
            LogLine("demohost: " + error);
            return 1;
        }
    }
    // A negative port means the service was not asked for, while 0 asks for a free port. TLS on
    // its own port and START_TLS both need the loaded context.
    if ((options.tlsPort >= 0 || options.offer.startTls) && !tls) {
        LogLine("demohost: TLS needs --cert and --key");
        return 1;
    }
    Server server(stopFd, options.offer, tls);
    if (!server.AddListener(options.bindAddress, options.port, Service::Tn3270)) return 1;
    if (options.tlsPort >= 0 &&
        !server.AddListener(options.bindAddress, options.tlsPort, Service::Tn3270, true))
        return 1;
    if (options.linePort >= 0 &&
        !server.AddListener(options.bindAddress, options.linePort, Service::LineMode))
        return 1;
    server.Run();
    LogLine("demohost stopped");
    return 0;
}

} // namespace demohost
