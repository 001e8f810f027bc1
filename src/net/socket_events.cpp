/*
 * Sends the session socket's read and close events to the main window until another target is
 * installed; the window's own target is a static object here, so SocketEvents has one to return
 * from the start.
 */
#include "net/socket_events.h"

#include "core/session.h"
#include "platform/sockets.h"
#include "platform/window.h"

namespace {

class WindowSocketEvents : public SocketEventTarget {
  public:
    int Watch(int socket) override {
        return plat::AsyncSelect(socket, MainWindow.window, WM_SOCKET_NOTIFY, FD_READ | FD_CLOSE);
    }
    void ReadAgainLater() override { plat::PostMessage(MainWindow.window, WM_SOCKET_READ); }
};

WindowSocketEvents windowEvents;
SocketEventTarget* target = &windowEvents;

} // namespace

SocketEventTarget& SocketEvents() {
    return *target;
}

void SetSocketEventTarget(SocketEventTarget* t) {
    target = t ? t : &windowEvents;
}
