#include "window_harness.h"

#include "checks.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "net/connection.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/layout.h"
#include "shell/message_log.h"
#include "shell/program_state.h"
#include "shell/startup.h"
#include "telnet/telnet_reader.h"
#include "telnet/tn3270e_session.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace {

std::string scratch;
int hostEnd = -1;

WireCheck wire;

const char* TermTypeFor(int rows) {
    return rows == 43 ? "IBM-3278-4" : rows == 32 ? "IBM-3278-3" : "IBM-3278-2";
}

} // namespace

void StartProgramOnce(int*, char***) {
    if (!scratch.empty()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt gets its own arguments: it must not see or edit libFuzzer's flags.
    static int qtArgc = 1;
    static char qtName[] = "mrx3270-fuzz";
    static char* qtArgv[] = {qtName, nullptr};
    static QApplication* application = new QApplication(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    (void)application;

    scratch = EnterScratchDirectory();

    plat::SetMessageBoxResponder([](const std::string&, const std::string&, unsigned) {
        return 1; // IDOK
    });
    ResetAllState();
    int exitCode = 0;
    if (!StartProgram("", exitCode)) Fail("start", "the program did not start");
    Settle();
}

const std::string& ScratchDirectory() {
    return scratch;
}

void ResetProgram(int rows, bool buttonBars) {
    if (CurrentSocket != -1 || MainWindow.ConnectionState != NotConnected) CloseSession();
    DestroyButtonBars();
    const plat::WindowHandle window = MainWindow.window;
    const plat::FontHandle font = MainWindow.screenFont;
    const int caretState = MainWindow.CaretState;
    const std::string iniPath = Settings.iniPath;
    const int cellWidth = Screen.CellWidth, cellHeight = Screen.CellHeight;
    ResetAllState();
    MainWindow.window = window;
    MainWindow.screenFont = font;
    MainWindow.CaretState = caretState;
    Settings.iniPath = iniPath;
    Settings.termType = TermTypeFor(rows);
    Settings.buttonLine1 = Settings.buttonLine2 = buttonBars ? 1 : 0;
    SetScreenGeometry(rows);
    Screen.CellWidth = cellWidth;
    Screen.CellHeight = cellHeight;
    ResetStatusLine();
}

void OpenSession() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) Fail("session", std::strerror(errno));
    // Room for the longest burst of replies one input can cause.
    const int room = 4 << 20;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    ::fcntl(pair[1], F_SETFL, ::fcntl(pair[1], F_GETFL) | O_NONBLOCK);
    hostEnd = pair[1];
    CurrentSocket = pair[0];
    wire.Restart();
    // What opening a connection does to the session state.
    MainWindow.ConnectionState = LineMode;
    MessageLog.LinePendingLength = 0;
    MessageLog.LineInputLength = -1;
    Screen.TypeAheadQueue.readIndex = Screen.TypeAheadQueue.writeIndex = 0;
}

std::size_t DrainHost() {
    std::size_t total = 0;
    std::uint8_t sink[65536];
    while (hostEnd >= 0) {
        const ssize_t n = ::recv(hostEnd, sink, sizeof sink, 0);
        if (n <= 0) break;
        wire.Check(sink, static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    return total;
}

void CloseSession() {
    DrainHost();
    const int programEnd = CurrentSocket;
    CurrentSocket = CloseConnection(CurrentSocket);
    // The program may or may not have closed its end; never leak it.
    if (programEnd >= 0 && ::fcntl(programEnd, F_GETFD) != -1) ::close(programEnd);
    CurrentSocket = -1;
    if (hostEnd >= 0) ::close(hostEnd);
    hostEnd = -1;
    DestroyButtonBars();
    MainWindow.ConnectionState = NotConnected;
    Settle();
}

void Negotiate3270() {
    static const std::uint8_t negotiation[] = {
        0xFF, 0xFD, 0x18,                   // DO TERMINAL-TYPE
        0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0, // SB TERMINAL-TYPE SEND SE
        0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x19, // DO EOR, WILL EOR
        0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, // DO BINARY, WILL BINARY
    };
    FeedBlock(negotiation, sizeof negotiation);
    DrainHost();
}

void NegotiateTn3270e() {
    static const std::uint8_t negotiation[] = {
        0xFF, 0xFD, 0x28,                         // DO TN3270E
        0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0, // SEND DEVICE-TYPE
        0xFF, 0xFA, 0x28, 0x02, 0x04, 'I', 'B', 'M', '-', '3', '2', '7', '8', '-', '2', 0x01, 'F',
        'U', 'Z', 'Z', '0', '0', '0', '1', 0xFF, 0xF0,              // IS ... CONNECT
                                                                    // FUZZ0001
        0xFF, 0xFA, 0x28, 0x03, 0x04, 0x00, 0x02, 0x04, 0xFF, 0xF0, // FUNCTIONS IS
    };
    FeedBlock(negotiation, sizeof negotiation);
    DrainHost();
}

void FeedBlock(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) size = 4096;
    // Exactly the block and the 0 behind it, so that the sanitizer sees any
    // read past the end (the program's own receive buffer is larger).
    std::vector<std::uint8_t> block(data, data + size);
    block.push_back(0);
    TelnetReader(CurrentSocket, block.data(), static_cast<int>(size));
}

void Settle() {
    plat::ProcessPendingMessages();
}

} // namespace fuzz

// The fuzz targets carry their own leak suppressions (scripts/lsan.supp
// holds the same for the test build): memory fontconfig keeps for good.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
