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
};

struct Client {
    int fd = -1;
    std::unique_ptr<Connection> connection;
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

int Listen(const std::string& address, int port, int& boundPort) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        LogLine("demohost: not an IPv4 address: " + address);
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        LogLine(std::string("demohost: socket: ") + std::strerror(errno));
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 16) != 0 ||
        !SetNonBlocking(fd)) {
        LogLine("demohost: cannot listen on " + address + " port " + std::to_string(port) + ": " +
                std::strerror(errno));
        close(fd);
        return -1;
    }
    socklen_t length = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length);
    boundPort = ntohs(sa.sin_port);
    return fd;
}

class Server {
  public:
    Server(int stopFd, const Offer& offer) : stopFd_(stopFd), offer_(offer) {}
    ~Server() {
        for (Client& c : clients_)
            close(c.fd);
        for (Listener& l : listeners_)
            close(l.fd);
    }

    bool AddListener(const std::string& address, int port, Service service) {
        int bound = 0;
        const int fd = Listen(address, port, bound);
        if (fd < 0) return false;
        listeners_.push_back({fd, service});
        std::printf(service == Service::Tn3270 ? "demohost listening on %s port %d\n"
                                               : "demohost line-mode service on %s port %d\n",
                    address.c_str(), bound);
        std::fflush(stdout);
        return true;
    }

    void Run() {
        for (;;) {
            std::vector<pollfd> fds;
            fds.push_back({stopFd_, POLLIN, 0});
            for (const Listener& l : listeners_)
                fds.push_back({l.fd, POLLIN, 0});
            for (const Client& c : clients_) {
                const short events =
                    static_cast<short>(POLLIN | (c.connection->Output().empty() ? 0 : POLLOUT));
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
            for (std::size_t i = 0; i < fds.size() - base; ++i)
                Serve(clients_[i], fds[base + i].revents);
            std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
        }
    }

  private:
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
        sockaddr_in peer{};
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
        char address[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
        Client c;
        c.fd = fd;
        c.connection = std::make_unique<Connection>(++lastId_, l.service, offer_);
        c.connection->LogLine(
            "connected from " + std::string(address) + ":" + std::to_string(ntohs(peer.sin_port)) +
            (l.service == Service::Tn3270 ? " (3270 service)" : " (line-mode service)"));
        c.connection->Start();
        clients_.push_back(std::move(c));
    }

    void Drop(Client& c, const std::string& why) {
        c.connection->LogLine("disconnected (" + why + ")");
        close(c.fd);
        c.fd = -1;
    }

    void Serve(Client& c, short revents) {
        if (c.draining) return Drain(c, revents);
        Connection& conn = *c.connection;
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t block[kReadBlock];
            const ssize_t n = recv(c.fd, block, sizeof block, 0);
            if (n == 0) return Drop(c, "closed by the client");
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return Drop(c, std::string("error: ") + std::strerror(errno));
            if (n > 0) conn.Receive(block, static_cast<std::size_t>(n));
        }
        std::string& out = conn.Output();
        while (!out.empty()) {
            const ssize_t n = send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
                return Drop(c, std::string("error: ") + std::strerror(errno));
            }
            out.erase(0, static_cast<std::size_t>(n));
        }
        if (out.size() > kMaxPendingOutput) return Drop(c, "client stopped reading");
        if (out.empty() && conn.Closing()) {
            shutdown(c.fd, SHUT_WR);
            c.draining = true;
            c.drainUntil = std::chrono::steady_clock::now() + kDrainTime;
        }
    }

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
    int lastId_ = 0;
    std::vector<Listener> listeners_;
    std::vector<Client> clients_;
};

} // namespace

int RunServer(const ServerOptions& options, int stopFd) {
    Server server(stopFd, options.offer);
    if (!server.AddListener(options.bindAddress, options.port, Service::Tn3270)) return 1;
    if (options.linePort >= 0 &&
        !server.AddListener(options.bindAddress, options.linePort, Service::LineMode))
        return 1;
    server.Run();
    LogLine("demohost stopped");
    return 0;
}

} // namespace demohost
