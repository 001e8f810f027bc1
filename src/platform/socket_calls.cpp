// The socket calls that need no event loop: sending, waiting to send, and
// the last error. Protocol code sends its replies with them.
#include "platform/socket_errors.h"
#include "platform/socket_fail.h"
#include "platform/sockets.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace plat {

namespace {

int lastError = 0;

} // namespace

int Fail(int code) {
    lastError = code;
    return -1;
}

int FailFromErrno() {
    return Fail(SocketErrorFromErrno(errno));
}

int LastSocketError() {
    return lastError;
}
void SetLastSocketError(int code) {
    lastError = code;
}

int SendSocket(SocketHandle socket, const std::uint8_t* bytes, int count) {
    if (count < 0) return Fail(WSAEINVAL);
    ssize_t n;
    do
        n = ::send(socket, bytes, static_cast<std::size_t>(count), MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0) return FailFromErrno();
    return static_cast<int>(n);
}

bool WaitSocketWritable(SocketHandle socket, int milliseconds) {
    pollfd p{socket, POLLOUT, 0};
    int r;
    do
        r = ::poll(&p, 1, milliseconds);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace plat
