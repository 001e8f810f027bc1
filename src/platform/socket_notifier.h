// The socket layer's event watchers, shared by its own files.
#pragma once

#include "platform/sockets.h"

namespace plat {

// After a receive: the next unread data (or the close) is reported again.
void RearmReadEvent(SocketHandle socket);
// The socket is being closed: no more events for it.
void ForgetSocketEvents(SocketHandle socket);
void ForgetAllSocketEvents();

} // namespace plat
