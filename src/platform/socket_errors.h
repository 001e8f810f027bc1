// How POSIX and resolver failures read as the socket layer's error numbers.
#pragma once

namespace plat {

int SocketErrorFromErrno(int error);
// A getaddrinfo result code (and errno for EAI_SYSTEM).
int SocketErrorFromResolver(int result, int error);

} // namespace plat
