// The two calls that wait for the network, name lookup and connect. While
// they wait the message loop keeps running, so the window repaints and its
// timers fire; a timer or a message handler may cancel the wait.
#include "platform/socket_errors.h"
#include "platform/sockets.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace plat {

namespace {

bool callActive = false;
bool cancelRequested = false;
int connectTimeLimitMs = DefaultConnectTimeLimitMs;

// How often a waiting call looks at its condition.
constexpr int WaitSliceMs = 5;

// Dispatches messages until ready() holds: 0, or WSAEINTR when cancelled
// (also when the program is quitting), WSAETIMEDOUT after the time limit
// (0: none).
template <typename Ready> int WaitDispatching(Ready ready, int timeLimitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer slice;
    slice.start(WaitSliceMs); // wakes the loop to look again
    for (;;) {
        if (cancelRequested || QuitRequested()) return WSAEINTR;
        if (ready()) return 0;
        if (timeLimitMs > 0 && elapsed.elapsed() >= timeLimitMs) return WSAETIMEDOUT;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// One blocking call at a time, as the old layer allowed.
class BlockingScope {
  public:
    BlockingScope() : refused_(callActive) {
        if (refused_) return;
        callActive = true;
        cancelRequested = false;
    }
    ~BlockingScope() {
        if (refused_) return;
        callActive = false;
        cancelRequested = false;
    }
    bool Refused() const { return refused_; }

  private:
    bool refused_;
};

// The lookup runs on a thread of its own, which may outlive a cancelled
// call; the result is then dropped.
template <typename Item>
struct LookupJob {
    std::mutex lock;
    std::atomic<bool> done{false};
    int result = 0;
    int error = 0;
    std::vector<Item> items;
};

void RunLookup(const std::shared_ptr<LookupJob<std::uint32_t>>& job, const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    const int error = errno;
    {
        std::lock_guard<std::mutex> guard(job->lock);
        job->result = result;
        job->error = error;
        for (addrinfo* a = list; result == 0 && a; a = a->ai_next) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            bool seen = false;
            for (std::uint32_t known : job->items)
                seen = seen || known == in->sin_addr.s_addr;
            if (!seen) job->items.push_back(in->sin_addr.s_addr);
        }
    }
    if (list) ::freeaddrinfo(list);
    job->done = true;
}

void RunEndpointLookup(const std::shared_ptr<LookupJob<Endpoint>>& job, const std::string& name,
                       std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    const int error = errno;
    std::vector<Endpoint> found;
    for (addrinfo* a = list; result == 0 && a; a = a->ai_next) {
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void* address =
            a->ai_family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
        ::inet_ntop(a->ai_family, address, text, sizeof text);
        bool seen = false;
        for (const Endpoint& known : found)
            seen = seen || known.text == text;
        if (seen) continue;
        Endpoint e;
        ParseAddressLiteral(text, port, e);
        if (a->ai_family == AF_INET6) { // keep the scope of a link-local address
            sockaddr_in6 v6{};
            std::memcpy(&v6, a->ai_addr, sizeof v6);
            v6.sin6_port = htons(port);
            std::memcpy(e.raw.data(), &v6, sizeof v6);
        }
        found.push_back(e);
    }
    if (list) ::freeaddrinfo(list);
    {
        std::lock_guard<std::mutex> guard(job->lock);
        job->result = result;
        job->error = error;
        job->items = std::move(found);
    }
    job->done = true;
}

int PendingConnectError(SocketHandle socket) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    return error;
}

} // namespace

bool BlockingCallInProgress() {
    return callActive;
}

void CancelBlockingCall() {
    if (callActive) cancelRequested = true;
}

void SetConnectTimeLimit(int milliseconds) {
    connectTimeLimitMs = milliseconds;
}

// Runs a lookup on its own thread while the message loop goes on; a time
// limit of 0 waits for as long as the lookup takes.
template <typename Item, typename Run>
int BlockingLookup(Run run, int timeLimitMs, std::vector<Item>& out) {
    BlockingScope scope;
    if (scope.Refused()) {
        SetLastSocketError(WSAEINPROGRESS);
        return -1;
    }
    auto job = std::make_shared<LookupJob<Item>>();
    std::thread(run, job).detach();
    const int waited = WaitDispatching([&job] { return job->done.load(); }, timeLimitMs);
    if (waited != 0) {
        SetLastSocketError(waited);
        return -1;
    }
    std::lock_guard<std::mutex> guard(job->lock);
    if (job->result != 0) {
        SetLastSocketError(SocketErrorFromResolver(job->result, job->error));
        return -1;
    }
    if (job->items.empty()) {
        SetLastSocketError(WSANO_DATA);
        return -1;
    }
    out = job->items;
    return 0;
}

int LookupHostAddresses(const std::string& name, std::vector<std::uint32_t>& addresses) {
    return BlockingLookup(
        [name](const std::shared_ptr<LookupJob<std::uint32_t>>& job) { RunLookup(job, name); }, 0,
        addresses);
}

int LookupEndpoints(const std::string& name, std::uint16_t port, std::vector<Endpoint>& endpoints,
                    int timeLimitMs) {
    return BlockingLookup(
        [name, port](const std::shared_ptr<LookupJob<Endpoint>>& job) {
            RunEndpointLookup(job, name, port);
        },
        timeLimitMs > 0 ? timeLimitMs : 1, endpoints);
}

int ConnectEndpoint(SocketHandle socket, const Endpoint& endpoint, int timeLimitMs) {
    BlockingScope scope;
    if (scope.Refused()) {
        SetLastSocketError(WSAEINPROGRESS);
        return -1;
    }
    if (::connect(socket, reinterpret_cast<const sockaddr*>(endpoint.raw.data()),
                  endpoint.length) == 0)
        return 0;
    if (errno != EINPROGRESS) {
        SetLastSocketError(SocketErrorFromErrno(errno));
        return -1;
    }
    const int waited = WaitDispatching(
        [socket] {
            pollfd p{socket, POLLOUT, 0};
            return ::poll(&p, 1, 0) > 0;
        },
        timeLimitMs > 0 ? timeLimitMs : 1);
    if (waited != 0) {
        SetLastSocketError(waited);
        return -1;
    }
    if (const int error = PendingConnectError(socket); error != 0) {
        SetLastSocketError(SocketErrorFromErrno(error));
        return -1;
    }
    return 0;
}

int ConnectTimeLimit() {
    return connectTimeLimitMs;
}

} // namespace plat
