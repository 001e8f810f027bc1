/*
 * Checks both directions between Winsock error numbers and the rest of the program: numbers to
 * readable text through WinsockErrorText and its table, and errno or resolver failures to those
 * numbers through the plat mapping functions. Codes are passed in directly, so no socket is
 * opened. The log test also writes to the global MessageLog and therefore resets all state before
 * and after itself.
 */
#include "net/connection.h"
#include "net/winsock_errors.h"
#include "platform/socket_errors.h"
#include "platform/sockets.h"
#include "shell/message_log.h"
#include "shell/program_state.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

namespace {

TEST(WinsockErrorTextTest, KnownCodesReadFromTheTableOthersAsHex) {
    // A code with no row comes out as four hex digits: 10051 is 0x2743, and 10 gives "000a", which
    // shows the zero padding and the lower-case letters.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {10014, "namelen argument is incorrect"},
        {10004, "Blocking call cancelled"},
        {10035, "socket marked as non-blocking and SO_LINGER set not 0"},
        {10061, "connection refused"},
        {10065, "host unreachable"},
        {11001, "Authoritive: Host not found"},
        {11004, "Valid name, no data record for type"},
        {10051, "WS error 2743"},
        {0, "WS error 0000"},
        {10, "WS error 000a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinsockErrorText(c.code), c.text) << c.code;
}

TEST(WinsockErrorTextTest, EveryRowIsReachableAndUnique) {
    for (int i = 0; i < WinsockErrorRows; ++i) {
        // Each pair is compared once. With a code in two rows, a lookup by code could return only
        // one of the texts.
        for (int j = i + 1; j < WinsockErrorRows; ++j)
            EXPECT_NE(WinsockErrorTable[i].code, WinsockErrorTable[j].code);
        EXPECT_EQ(WinsockErrorText(WinsockErrorTable[i].code), WinsockErrorTable[i].text);
    }
}

TEST(WinsockErrorTextTest, LogAppendsTheText) {
    ResetAllState();
    LogWinsockError(10051);
    ASSERT_EQ(MessageLog.lines.size(), 1u);
    EXPECT_EQ(MessageLog.lines[0], "WS error 2743");
    ResetAllState();
}

TEST(SocketErrorMappingTest, PosixAndResolverFailuresGetTheOldNumbers) {
    const struct {
        int error, code;
    } errnoCases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ECONNRESET, 10054}, {ENETUNREACH, 10051},
        {EHOSTUNREACH, 10065}, {EAGAIN, 10035},    {EBADF, 10038},      {ENOTSOCK, 10038},
        {EINTR, 10004},        {EMFILE, 10024},    {ENOTCONN, 10057},   {EPIPE, 10058},
    };
    for (const auto& c : errnoCases)
        EXPECT_EQ(plat::SocketErrorFromErrno(c.error), c.code) << c.error;
    EXPECT_EQ(plat::SocketErrorFromResolver(EAI_NONAME, 0), 11001);
    EXPECT_EQ(plat::SocketErrorFromResolver(EAI_AGAIN, 0), 11002);
    EXPECT_EQ(plat::SocketErrorFromResolver(EAI_FAIL, 0), 11003);
    // EAI_SYSTEM means the real reason is in errno, so here the second argument decides the
    // result.
    EXPECT_EQ(plat::SocketErrorFromResolver(EAI_SYSTEM, ECONNREFUSED), 10061);
}

} // namespace
