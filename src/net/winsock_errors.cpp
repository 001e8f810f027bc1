/*
 * Turns socket error numbers into log text. ReadSocket and SendRawData log what failed and then
 * pass the code to LogWinsockError, which looks it up in a fixed table and appends one line; a
 * code without a row is logged as a hex number.
 */
#include "net/winsock_errors.h"

#include "core/message_log.h"
#include "net/connection.h"

#include <cstdio>

// Rows are found by number alone and the first match wins, so their order is free but a second row
// for the same code would not be reached. The length is WinsockErrorRows: adding a row may mean
// raising that count, since more rows than it allows do not compile.
const WinsockErrorRow WinsockErrorTable[WinsockErrorRows] = {
    {10014, "namelen argument is incorrect"},                         // WSAEFAULT
    {10092, "version of WinSock not supported"},                      // WSAVERNOTSUPPORTED
    {10091, "WinSock not present or not responding"},                 // WSASYSNOTREADY
    {10022, "app version not supported by DLL"},                      // WSAEINVAL
    {11001, "Authoritive: Host not found"},                           // WSAHOST_NOT_FOUND
    {11002, "Non-authoritive: host not found or server failure"},     // WSATRY_AGAIN
    {11003, "Non-recoverable: refused or not implemented"},           // WSANO_RECOVERY
    {11004, "Valid name, no data record for type"},                   // WSANO_DATA
    {10093, "WSA Startup not initialized"},                           // WSANOTINITIALISED
    {10050, "Network subsystem failed"},                              // WSAENETDOWN
    {10036, "Blocking operation in progress"},                        // WSAEINPROGRESS
    {10004, "Blocking call cancelled"},                               // WSAEINTR
    {10047, "address family not supported"},                          // WSAEAFNOSUPPORT
    {10024, "no file descriptors available"},                         // WSAEMFILE
    {10055, "no buffer space available"},                             // WSAENOBUFS
    {10043, "specified protocol not supported"},                      // WSAEPROTONOSUPPORT
    {10041, "protocol wrong type for this socket"},                   // WSAEPROTOTYPE
    {10044, "socket type not supported for address family"},          // WSAESOCKTNOSUPPORT
    {10038, "descriptor is not a socket"},                            // WSAENOTSOCK
    {10035, "socket marked as non-blocking and SO_LINGER set not 0"}, // WSAEWOULDBLOCK
    {10048, "address already in use"},                                // WSAEADDRINUSE
    {10049, "address not available from local machine"},              // WSAEADDRNOTAVAIL
    {10052, "connection must be reset"},                              // WSAENETRESET
    {10053, "connection aborted"},                                    // WSAECONNABORTED
    {10054, "connection reset"},                                      // WSAECONNRESET
    {10057, "not connected"},                                         // WSAENOTCONN
    {10058, "socket has been shutdown"},                              // WSAESHUTDOWN
    {10060, "connection timed out"},                                  // WSAETIMEDOUT
    {10061, "connection refused"},                                    // WSAECONNREFUSED
    {10064, "host down"},                                             // WSAEHOSTDOWN
    {10065, "host unreachable"},                                      // WSAEHOSTUNREACH
};

std::string WinsockErrorText(int code) {
    for (const WinsockErrorRow& row : WinsockErrorTable)
        if (row.code == code) return row.text;
    char text[32];
    // The table is in decimal but this text is in hex: 10013, which has no row, gives "WS error
    // 271d". Only the low 16 bits are kept, so -1 gives "WS error ffff"; the longest result is 13
    // characters and fits the buffer.
    std::snprintf(text, sizeof text, "WS error %04x", static_cast<unsigned>(code) & 0xFFFFu);
    return text;
}

// The code is an argument and not read from the socket layer here, which lets SendRawData report
// WSAETIMEDOUT for its own stall limit.
void LogWinsockError(int code) {
    MessageLogAppend(WinsockErrorText(code));
}
