// Where the session socket's events go. By default they are messages to the
// main window (WM_SOCKET_NOTIFY, WM_SOCKET_READ), handled by its window
// procedure; a program without a window installs a target of its own.
#pragma once

class SocketEventTarget {
  public:
    virtual ~SocketEventTarget() = default;
    // From now on report the socket's data and its close; 0, or -1 with the
    // socket error set.
    virtual int Watch(int socket) = 0;
    // A read was put off while another was being handed on: read again once
    // the current one is done.
    virtual void ReadAgainLater() = 0;
};

// The target in use: the main window's unless another is installed.
SocketEventTarget& SocketEvents();
// Installs a target (nullptr: the window's again); the caller keeps it alive.
void SetSocketEventTarget(SocketEventTarget* target);
