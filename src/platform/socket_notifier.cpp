/*
 * Turns Qt's read notifications into one-shot read and close events, with one Watch per socket in
 * a shared map. AsyncSelect wraps a window message in a handler and registers it through
 * WatchSocketEvents. An activation reaches OnReadable, which switches the notifier off before it
 * reports, and RearmReadEvent switches it on again after a receive. Once the close has been
 * reported, only a new WatchSocketEvents call revives the socket's events.
 */
#include "platform/socket_notifier.h"

#include "platform/socket_errors.h"
#include "platform/window.h"

#include <QSocketNotifier>

#include <cerrno>
#include <map>
#include <memory>
#include <sys/socket.h>

namespace plat {

namespace {

struct Watch {
    std::unique_ptr<QSocketNotifier> notifier;
    SocketEventHandler handler;
    unsigned events = 0;
    bool closeReported = false;
};

std::map<SocketHandle, Watch>& Watches() {
    static std::map<SocketHandle, Watch> watches;
    return watches;
}

void Post(const Watch& w, unsigned event, int error) {
    if (w.events & event) w.handler(event, error);
}

// The notifier says the socket is readable: unread data, the peer's close or
// a failure. A peek tells them apart, so that data still waiting is always
// reported before the close.
void OnReadable(SocketHandle socket) {
    auto it = Watches().find(socket);
    if (it == Watches().end()) return;
    Watch& w = it->second;
    std::uint8_t byte = 0;
    const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Nothing to report after all: the notifier stays enabled, so the next activation looks again.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Unread data would activate the notifier on every pass of the loop. It goes off before the
    // handler runs, because a handler that receives at once rearms it, and disabling it afterwards
    // would lose the next event.
    w.notifier->setEnabled(false);
    if (n > 0) {
        Post(w, SocketReadEvent, 0);
        return;
    }
    // Set before the handler runs, so that a receive made inside it cannot rearm the notifier and
    // report the close twice.
    w.closeReported = true;
    Post(w, SocketCloseEvent, n == 0 ? 0 : SocketErrorFromErrno(errno));
}

} // namespace

int AsyncSelect(SocketHandle socket, WindowHandle window, unsigned message, unsigned events) {
    if (!IsWindowAlive(window)) {
        SetLastSocketError(socket < 0 ? WSAENOTSOCK : WSAEINVAL);
        return -1;
    }
    return WatchSocketEvents(
        socket,
        [socket, window, message](unsigned event, int error) {
            PostMessage(window, message, static_cast<WParam>(socket),
                        MakeLParam(event, static_cast<unsigned>(error)));
        },
        events);
}

int WatchSocketEvents(SocketHandle socket, SocketEventHandler handler, unsigned events) {
    if (socket < 0) {
        SetLastSocketError(WSAENOTSOCK);
        return -1;
    }
    // A second call for the same socket replaces the handler and mask but keeps the existing
    // notifier and its connection.
    Watch& w = Watches()[socket];
    w.handler = std::move(handler);
    w.events = events;
    w.closeReported = false;
    if (!w.notifier) {
        w.notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        QObject::connect(w.notifier.get(), &QSocketNotifier::activated,
                         [socket] { OnReadable(socket); });
    }
    // An empty mask keeps the entry but silences it, and RearmReadEvent respects that too.
    w.notifier->setEnabled(events != 0);
    return 0;
}

void RearmReadEvent(SocketHandle socket) {
    auto it = Watches().find(socket);
    if (it == Watches().end() || it->second.closeReported || it->second.events == 0) return;
    it->second.notifier->setEnabled(true);
}

void ForgetSocketEvents(SocketHandle socket) {
    Watches().erase(socket);
}

void ForgetAllSocketEvents() {
    Watches().clear();
}

} // namespace plat
