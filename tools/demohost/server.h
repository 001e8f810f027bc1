// The listening sockets and the poll loop that serves every client.
#pragma once

#include "connection.h"
#include "tls_server.h"

#include <string>

namespace demohost {

struct ServerOptions {
    std::string bindAddress = "127.0.0.1";
    int port = 0;      // 0: a free port
    int linePort = -1; // -1: no line-mode service
    Offer offer;
    int tlsPort = -1; // -1: no TLS listener
    TlsOptions tls;   // certificate and key for the TLS port and START_TLS
};

// Runs until stopFd (the read end of a pipe written by the signal handler)
// becomes readable. Returns the exit status.
int RunServer(const ServerOptions& options, int stopFd);

} // namespace demohost
