// The one TCP connection of a session: connect, read, send, close and the
// texts of socket error codes.
#pragma once

#include "platform/sockets.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern int CurrentSocket; // -1 when there is no connection

// Largest block one read hands to the Telnet reader; a 0 always follows it.
inline constexpr int ReceiveBlockSize = 4096;
// SendData waits this long for a peer that takes nothing before it gives up.
inline constexpr int SendStallLimitMs = 10000;

int ConnectSocket(const std::string& host, std::uint16_t port);
// Tries the addresses in order until one connects, sharing the time left
// until the deadline; logEach names each address as it is tried (for a
// host name). The socket, or -1.
int ConnectAddresses(const std::string& host, std::uint16_t port,
                     const std::vector<plat::Endpoint>& endpoints, bool logEach,
                     std::chrono::steady_clock::time_point deadline);
int OpenConnection(const std::string& host, std::uint16_t port);
int CloseConnection(int socket);
int ReadSocket(int socket);
// After a ReadSocket that filled its whole block: more data waits on the
// socket, the read was not put off and the session goes on, so the next
// block may be read at once rather than after another socket event.
bool MoreToReadAtOnce(int socket);
// The socket is closed: a run of reads on it ends.
void EndReadRun();
int SendData(int socket, const std::uint8_t* bytes, int count);
// The bytes as they are, around any TLS of the session.
int SendRawData(int socket, const std::uint8_t* bytes, int count);

// TLS puts itself between SendData and the socket while a session is secure
// (or about to be): nothing then goes out in the clear. Null: none.
using SecureSender = int (*)(int socket, const std::uint8_t* bytes, int count);
void SetSecureSender(SecureSender sender);

// Called when a read is done: closes and reports an end of the session the
// program asked for (core/session_end.h).
void FinishRequestedSessionEnd();
void ReportLocalHost();
std::string WinsockErrorText(int code);
void LogWinsockError(int code);

// Start and end of the socket layer for the whole run; 0 or an error code.
int StartSockets();
void CleanupSockets();
// Whether a blocking call (lookup, connect) is in progress, and its cancel.
bool SocketCallBlocking();
void CancelBlockingSocketCall();

void ResetConnection();
void ResetSocketIo(); // part of ResetConnection: the read in progress
