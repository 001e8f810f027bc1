// demohost - a demonstration TN3270 host for the MRX3270 terminal emulator.
//
// Usage: demohost [--port N] [--line-port M] [--bind ADDR] [--codepage N] [--help]
//
//   --port N        port of the 3270 service (default 0: a free port)
//   --line-port M   also serve a line-mode (NVT) dialogue on port M
//                   (0: a free port); it never asks for a terminal type
//   --bind ADDR     IPv4 address to listen on (default 127.0.0.1)
//   --codepage N    the host's EBCDIC code page (default 1047), as iconv
//                   converts IBM-N: 037, 273, 1141 and so on
//   --help          this text
//
// On start it prints one line per listener on standard output:
//   demohost listening on 127.0.0.1 port N
//   demohost line-mode service on 127.0.0.1 port M
// and logs every connection, every key the terminal sends (with the cursor
// address and the fields received; a password only as its length) and every
// disconnection on standard error. SIGTERM or SIGINT stops it.
//
// The 3270 service negotiates the terminal type (IBM-3278-2, -3 or -4, the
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
    "  --bind ADDR     IPv4 address to listen on (default 127.0.0.1)\n"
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
        } else if (arg == "--bind" && hasValue) {
            options.bindAddress = argv[++i];
        } else if (arg == "--codepage" && hasValue) {
            std::string error;
            if (!demohost::UseCodePage(argv[++i], error)) {
                std::fprintf(stderr, "demohost: --codepage: %s\n", error.c_str());
                return 2;
            }
        } else if (arg == "--port" || arg == "--line-port" || arg == "--bind" ||
                   arg == "--codepage") {
            std::fprintf(stderr, "demohost: %s needs %s\n%s", arg.c_str(),
                         arg == "--bind"       ? "an IPv4 address"
                         : arg == "--codepage" ? "a code page number"
                                               : "a port number from 0 to 65535",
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
