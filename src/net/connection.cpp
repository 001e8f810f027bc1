// Placeholder until the socket connection lands: nothing connects, but
// SendData writes to any connected descriptor so that tests can use a socket pair.
#include "net/connection.h"

#include "shell/message_log.h"

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>

int CurrentSocket = -1;

int ConnectSocket(const std::string&, std::uint16_t) { return -1; }
int OpenConnection(const std::string&, std::uint16_t) {
    MessageLogAppend("connection failed");
    return -1;
}
int CloseConnection(int) { return -1; }
int ReadSocket(int) { return -1; }
int SendData(int socket, const std::uint8_t* bytes, int count) {
    int sent = 0;
    while (sent < count) {
        ssize_t n = ::send(socket, bytes + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return -1;
        }
        sent += static_cast<int>(n);
    }
    return count;
}
void ReportLocalHost() {}
std::string WinsockErrorText(int code) {
    char text[32];
    std::snprintf(text, sizeof text, "WS error %04x", static_cast<unsigned>(code));
    return text;
}
void LogWinsockError(int code) { MessageLogAppend(WinsockErrorText(code)); }
int StartSockets() { return 0; }
void CleanupSockets() {}
bool SocketCallBlocking() { return false; }
void CancelBlockingSocketCall() {}
void ResetConnection() { CurrentSocket = -1; }
