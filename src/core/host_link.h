// The way out to the host. Protocol code sends through SendData
// (net/connection.h); without a link installed that writes to the session's
// socket, and tests and fuzzers install one that keeps the bytes in memory.
#pragma once

#include <cstdint>

class HostLink {
  public:
    virtual ~HostLink() = default;
    // Sends count bytes for the given socket; count, or -1 after a message
    // in the log.
    virtual int Send(int socket, const std::uint8_t* bytes, int count) = 0;
};

// The link in use, or nullptr for the session's socket.
HostLink* InstalledHostLink();
// Installs a link (nullptr: the socket again); the caller keeps it alive.
void SetHostLink(HostLink* link);
