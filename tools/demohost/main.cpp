// demohost - a demonstration TN3270 host for the MRX3270 terminal emulator.
//
// Usage: demohost [--port N] [--line-port M] [--bind ADDR] [--no-tn3270e]
//                 [--functions LIST] [--system-screen]
//                 [--tls-port T --cert FILE --key FILE] [--starttls]
//                 [--client-ca FILE] [--codepage N] [--help]
//
//   --port N        port of the 3270 service (default 0: a free port)
//   --line-port M   also serve a line-mode (NVT) dialogue on port M
//                   (0: a free port); it never asks for a terminal type
//   --bind ADDR     IPv4 or IPv6 address to listen on (default 127.0.0.1)
//   --no-tn3270e    offer plain TN3270 only
//   --functions L   the TN3270E functions the host agrees to, from
//                   BIND-IMAGE, RESPONSES and SYSREQ (default all; "none")
//   --system-screen with BIND-IMAGE, start on the SSCP-LU system screen
//   --tls-port T    also serve the 3270 service over TLS on port T
//   --cert FILE     the host's certificate chain (PEM) for TLS
//   --key FILE      its private key (PEM)
//   --starttls      offer Telnet START_TLS on the 3270 port first
//   --client-ca F   require a client certificate issued by the CA in F
//   --codepage N    the host's EBCDIC code page (default 1047), as iconv
//                   converts IBM-N: 037, 273, 1141 and so on
//   --help          this text
//
// On start it prints one line per listener on standard output:
//   demohost listening on 127.0.0.1 port N
//   demohost TLS service on 127.0.0.1 port T
//   demohost line-mode service on 127.0.0.1 port M
// and logs every connection, every key the terminal sends (with the cursor
// address and the fields received; a password only as its length) and every
// disconnection on standard error. SIGTERM or SIGINT stops it.
//
// The 3270 service first offers TN3270E: a device type (IBM-3278-2 to -5,
// -E forms, IBM-DYNAMIC) and an LU from the pool DEMO0001 to DEMO0004
// (a busy LU is refused with DEVICE-IN-USE, another name with INV-NAME).
// With BIND-IMAGE the demo application is bound at once (or, with
// --system-screen, the terminal starts on the system screen, where LOGON
// binds it, and comes back to it when the application ends); SysReq
// suspends it (LOGOFF ends it, a second SysReq returns). With RESPONSES
// full-screen writes ask for a definite response, the others for one on
// error only. A client that refuses TN3270E gets plain TN3270: the 3270
// service negotiates the terminal type (IBM-3278-2, -3 or -4, the
// -E forms too: 24, 32 or 43 rows), end of record and binary mode, then
// shows a logon screen that takes any user id and password. The main menu
// offers:
//   1  a data-entry form with numeric fields, checked by the host
//   2  a long text to browse with PF8 and PF7
//   3  a screen built with RA, GE, EUA, PT and IC, and a Read Buffer
//   4  a pass-through print job (ESC [ 5 i ... ESC [ 4 i)
//   5  a text display sent as transparent data
//   6  a chart in Tektronix vector graphics
//   N  the national characters of the code page
//   X  log off
// PF3 goes back, Clear redraws the screen.
//
// Try it: demohost --port 3270, then connect MRX3270 to 127.0.0.1 port 3270.

#include "ebcdic.h"
#include "server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* const kUsage =
    "Usage: demohost [--port N] [--line-port M] [--bind ADDR] [--codepage N] [--help]\n"
    "  --port N        port of the 3270 service (default 0: a free port)\n"
    "  --line-port M   also serve a line-mode dialogue on port M (0: a free port)\n"
    "  --bind ADDR     IPv4 or IPv6 address to listen on (default 127.0.0.1)\n"
    "  --no-tn3270e    offer plain TN3270 only\n"
    "  --functions L   TN3270E functions agreed to: BIND-IMAGE,RESPONSES,SYSREQ or none\n"
    "  --system-screen start TN3270E sessions on the system screen (LOGON binds)\n"
    "  --tls-port T    also serve 3270 over TLS on port T (0: a free port)\n"
    "  --cert FILE     certificate chain (PEM) for TLS; --key FILE its key\n"
    "  --starttls      offer Telnet START_TLS on the 3270 port\n"
    "  --client-ca F   require a client certificate from the CA in F\n"
    "  --codepage N    the host's EBCDIC code page (default 1047)\n";

int stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    // Nothing useful to do if the pipe is full: a stop is already pending.
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &byte, 1);
}

bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    demohost::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue && ParsePort(argv[i + 1], options.port)) {
            ++i;
        } else if (arg == "--line-port" && hasValue && ParsePort(argv[i + 1], options.linePort)) {
            ++i;
        } else if (arg == "--tls-port" && hasValue && ParsePort(argv[i + 1], options.tlsPort)) {
            ++i;
        } else if (arg == "--cert" && hasValue) {
            options.tls.certFile = argv[++i];
        } else if (arg == "--key" && hasValue) {
            options.tls.keyFile = argv[++i];
        } else if (arg == "--client-ca" && hasValue) {
            options.tls.clientCaFile = argv[++i];
        } else if (arg == "--system-screen") {
            options.offer.systemScreen = true;
        } else if (arg == "--starttls") {
            options.offer.startTls = true;
        } else if (arg == "--no-tn3270e") {
            options.offer.tn3270e = false;
        } else if (arg == "--functions" && hasValue &&
                   demohost::tn3270e::ParseFunctionNames(argv[i + 1], options.offer.functions)) {
            ++i;
        } else if (arg == "--functions") {
            std::fprintf(stderr,
                         "demohost: --functions needs names from BIND-IMAGE, RESPONSES, "
                         "SYSREQ or none\n%s",
                         kUsage);
            return 2;
        } else if (arg == "--bind" && hasValue) {
            options.bindAddress = argv[++i];
        } else if (arg == "--codepage" && hasValue) {
            std::string error;
            if (!demohost::UseCodePage(argv[++i], error)) {
                std::fprintf(stderr, "demohost: --codepage: %s\n", error.c_str());
                return 2;
            }
        } else if (arg == "--port" || arg == "--line-port" || arg == "--tls-port" ||
                   arg == "--bind" || arg == "--cert" || arg == "--key" || arg == "--client-ca" ||
                   arg == "--codepage") {
            const bool isPort = arg == "--port" || arg == "--line-port" || arg == "--tls-port";
            std::fprintf(stderr, "demohost: %s needs %s\n%s", arg.c_str(),
                         arg == "--bind"       ? "an address"
                         : isPort              ? "a port number from 0 to 65535"
                         : arg == "--codepage" ? "a code page number"
                                               : "a file name",
                         kUsage);
            return 2;
        } else {
            std::fprintf(stderr, "demohost: unknown argument \"%s\"\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }

    if (pipe(stopPipe) != 0) {
        std::perror("demohost: pipe");
        return 1;
    }
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    return demohost::RunServer(options, stopPipe[0]);
}
