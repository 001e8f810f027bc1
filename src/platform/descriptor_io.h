// Plain descriptors for the script channels: standard input and output,
// and a TCP listener on the loopback address with its one client.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// Reads what is there (call it once the descriptor is readable): the count,
// 0 at the end, -1 on an error, -2 when nothing was there after all.
long ReadSome(int fd, char* buffer, std::size_t size);
// Writes everything, waiting at most 'stallLimitMs' for a reader that takes
// nothing; false when the text could not be written whole.
bool WriteAll(int fd, const std::string& text, int stallLimitMs);
void CloseDescriptor(int fd);

// Listens on 127.0.0.1 only; 'port' 0 takes a free port. The descriptor,
// with the port in use in 'actualPort', or -1 with the reason in 'error'.
int ListenOnLoopback(int port, int& actualPort, std::string& error);
// A waiting client, or -1.
int AcceptClient(int listener);

// Writing to a reader that has gone away is an error, not the end of the
// program.
void IgnoreBrokenPipes();

} // namespace plat
