/*
 * Translates errno values and getaddrinfo results into the layer's WSA numbers by scanning two
 * constant tables from the top, where the first matching row wins. A resolver result of EAI_SYSTEM
 * is passed on to the errno translation. Nothing is stored between calls, and a value without a
 * row still gives an error number.
 */
#include "platform/socket_errors.h"

#include "platform/sockets.h"

#include <cerrno>
#include <netdb.h>

namespace plat {

namespace {

struct ErrnoRow {
    int error;
    int code;
};

// Several errno values may share one code, as EPERM and EACCES do, so the mapping cannot be
// reversed. The #if drops a row that would repeat EAGAIN where both names have the same value.
constexpr ErrnoRow ErrnoTable[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, WSAEWOULDBLOCK},
#endif
    {EINPROGRESS, WSAEWOULDBLOCK}, // a non-blocking connect under way
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAESHUTDOWN},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

struct ResolverRow {
    int result;
    int code;
};

// The guarded names are extensions that a system's netdb.h may not define.
constexpr ResolverRow ResolverTable[] = {
    {EAI_NONAME, WSAHOST_NOT_FOUND},
#ifdef EAI_NODATA
    {EAI_NODATA, WSANO_DATA},
#endif
#ifdef EAI_ADDRFAMILY
    {EAI_ADDRFAMILY, WSANO_DATA},
#endif
    {EAI_AGAIN, WSATRY_AGAIN},       {EAI_FAIL, WSANO_RECOVERY},         {EAI_MEMORY, WSAENOBUFS},
    {EAI_FAMILY, WSAEAFNOSUPPORT},   {EAI_SOCKTYPE, WSAESOCKTNOSUPPORT},
};

} // namespace

// Expects the errno of a real failure: 0 has no row either and would give 10000, not success.
int SocketErrorFromErrno(int error) {
    for (const ErrnoRow& row : ErrnoTable)
        if (row.error == error) return row.code;
    // Keeps unknown failures apart from the table's texts: shown as a raw number.
    return 10000 + error;
}

// The second argument counts only for EAI_SYSTEM, so callers save errno right after getaddrinfo,
// before another call changes it.
int SocketErrorFromResolver(int result, int error) {
    if (result == EAI_SYSTEM) return SocketErrorFromErrno(error);
    for (const ResolverRow& row : ResolverTable)
        if (row.result == result) return row.code;
    return WSANO_RECOVERY;
}

} // namespace plat
