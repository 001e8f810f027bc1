// Placeholder until the socket connection lands: nothing connects.
#include "net/connection.h"

#include "shell/message_log.h"

#include <cstdio>

int CurrentSocket = -1;

int ConnectSocket(const std::string&, std::uint16_t) { return -1; }
int OpenConnection(const std::string&, std::uint16_t) {
    MessageLogAppend("connection failed");
    return -1;
}
int CloseConnection(int) { return -1; }
int ReadSocket(int) { return -1; }
int SendData(int, const std::uint8_t*, int) { return -1; }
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
