// Sending on the session's socket: the one way out for the protocol's
// replies and records. It needs no event loop.
#include "net/connection.h"

#include "core/message_log.h"
#include "platform/sockets.h"

#include <chrono>

int CurrentSocket = -1;

// A peer that takes nothing for SendStallLimitMs ends the attempt; the
// socket layer is waited on without dispatching messages, so that no other
// handler runs while a reply is half sent.
namespace {
SecureSender secureSender = nullptr;
} // namespace

void SetSecureSender(SecureSender sender) {
    secureSender = sender;
}

int SendData(int socket, const std::uint8_t* bytes, int count) {
    if (secureSender) return secureSender(socket, bytes, count);
    return SendRawData(socket, bytes, count);
}

int SendRawData(int socket, const std::uint8_t* bytes, int count) {
    using Clock = std::chrono::steady_clock;
    int sent = 0;
    Clock::time_point lastProgress = Clock::now();
    while (sent < count) {
        const int n = plat::SendSocket(socket, bytes + sent, count - sent);
        if (n > 0) {
            sent += n;
            lastProgress = Clock::now();
            continue;
        }
        const int error = n == 0 ? plat::WSAEWOULDBLOCK : plat::LastSocketError();
        if (error != plat::WSAEWOULDBLOCK) {
            MessageLogAppend("Error Sending Socket");
            LogWinsockError(error);
            return -1;
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress)
                .count();
        if (waited >= SendStallLimitMs) {
            MessageLogAppend("Error Sending Socket");
            LogWinsockError(plat::WSAETIMEDOUT);
            return -1;
        }
        plat::WaitSocketWritable(socket, static_cast<int>(SendStallLimitMs - waited));
    }
    return count;
}
