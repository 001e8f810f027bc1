/*
 * Runs the whole program inside one process and plays the host on the other end of a socket pair.
 * StartProgramOnce must come first; for an input, ResetProgram then restores the start state and
 * OpenSession makes the pair. FeedBlock passes host bytes straight to the Telnet reader, so
 * nothing is written into the socket from the host's side; the pair carries replies, which
 * DrainHost reads and runs through CheckWire. A broken rule, on the wire or in the model, ends in
 * Fail, which aborts the process.
 */
#include "harness.h"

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

// Empty until StartProgramOnce has made the directory, so it also serves as the mark that the
// program is running.
std::string scratch;
// -1 while no session is open; DrainHost then returns 0 without touching a socket.
int hostEnd = -1;

// What the program sends must be well-formed Telnet: every IAC followed by
// IAC, a command, an option command with its option, or a subnegotiation
// that ends in IAC SE. Data bytes of 0xFF that are not doubled break it.
enum class Wire { Data, AfterIac, Option, Sub, SubAfterIac };
// Parser state is kept between calls, because one recv may stop in the middle of a command: FF at
// the end of one chunk and EF at the start of the next are still one end-of-record.
Wire wire = Wire::Data;
std::size_t wireOffset = 0;

// The offset advances across calls too, so a failure names the position since the session opened,
// not the position within a chunk.
void CheckWire(const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, ++wireOffset) {
        const std::uint8_t b = bytes[i];
        switch (wire) {
        case Wire::Data:
            if (b == 0xFF) wire = Wire::AfterIac;
            break;
        case Wire::AfterIac:
            // Doubled FF, EF (end of record) and F1 to F9 are complete after two bytes. F0 ends a
            // subnegotiation, so outside one it falls through to the failure.
            if (b == 0xFF || b == 0xEF || (b >= 0xF1 && b <= 0xF9))
                wire = Wire::Data;
            else if (b >= 0xFB)
                wire = Wire::Option;
            else if (b == 0xFA)
                wire = Wire::Sub;
            else
                Fail("a send to the host", "IAC followed by " + std::to_string(b) + " at byte " +
                                               std::to_string(wireOffset));
            break;
        // The option byte may have any value, even FF, and completes the three-byte command.
        case Wire::Option:
            wire = Wire::Data;
            break;
        case Wire::Sub:
            if (b == 0xFF) wire = Wire::SubAfterIac;
            break;
        // Inside a subnegotiation an IAC may be followed by SE or by its own double, nothing else.
        // FF FF goes back to Sub, since it is one data byte of the body.
        case Wire::SubAfterIac:
            if (b == 0xF0)
                wire = Wire::Data;
            else if (b == 0xFF)
                wire = Wire::Sub;
            else
                Fail("a send to the host", "subnegotiation broken by IAC " + std::to_string(b));
            break;
        }
    }
}

// Runs at normal exit. The error_code overload keeps a failed removal from throwing out of an exit
// handler.
void RemoveScratch() {
    std::error_code ignored;
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}

// Any row count other than 43 or 32 falls back to the 24-row type.
const char* TermTypeFor(int rows) {
    return rows == 43 ? "IBM-3278-4" : rows == 32 ? "IBM-3278-3" : "IBM-3278-2";
}

} // namespace

void StartProgramOnce(int*, char***) {
    if (!scratch.empty()) return;
    // The last argument 0 leaves a platform already set in the environment in place, so a run can
    // be watched on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt gets its own arguments: it must not see or edit libFuzzer's flags.
    static int qtArgc = 1;
    // QApplication keeps references to argc and argv for its whole life, hence static storage for
    // all three.
    static char qtName[] = "mrx3270-fuzz";
    static char* qtArgv[] = {qtName, nullptr};
    static QApplication* application = new QApplication(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    (void)application;

    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/mrx3270-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) Fail("start", "no scratch directory");
    scratch = pattern;
    std::atexit(RemoveScratch);
    if (::chdir(scratch.c_str()) != 0) Fail("start", "cannot enter the scratch directory");
    setenv("MRX3270", scratch.c_str(), 1);

    // Message boxes get their answer from this function, as nobody is there to press a button.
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

// ResetAllState clears more than an input should lose. What belongs to the kept window (handle,
// font, caret state, INI path, cell size) is saved before it and put back after it. An open
// session is closed first, while its socket is still known.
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
    // Put back after SetScreenGeometry, so the cell size of the kept font is what stands at the
    // end.
    Screen.CellWidth = cellWidth;
    Screen.CellHeight = cellHeight;
    ResetStatusLine();
}

void UseExtendedType(const char* type, int rows, int columns) {
    // The type name is stored even when it does not parse; the terminal model then stays as it
    // was.
    Settings.termType = type;
    if (const auto model = ParseTerminalType(type, rows, columns)) UseTerminalModel(*model);
}

// Both descriptors are overwritten without being closed, so an earlier session must have gone
// through CloseSession, as ResetProgram does.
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
    // A new stream starts between commands; a half-read command of the last session must not carry
    // over.
    wire = Wire::Data;
    wireOffset = 0;
    // What opening a connection does to the session state.
    MainWindow.ConnectionState = LineMode;
    MessageLog.LinePendingLength = 0;
    MessageLog.LineInputLength = -1;
    // Equal indices mean an empty queue, so no key from before reaches the new session.
    Screen.TypeAheadQueue.readIndex = Screen.TypeAheadQueue.writeIndex = 0;
}

std::size_t DrainHost() {
    std::size_t total = 0;
    std::uint8_t sink[65536];
    // The host end is non-blocking: recv gives -1 once the buffer is empty and 0 once the program
    // has closed its end. Either one stops the loop.
    while (hostEnd >= 0) {
        const ssize_t n = ::recv(hostEnd, sink, sizeof sink, 0);
        if (n <= 0) break;
        CheckWire(sink, static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    return total;
}

void CloseSession() {
    DrainHost();
    // Kept aside because the next line overwrites CurrentSocket, and the old number is needed to
    // see whether it is still open.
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
    // EOR and BINARY are agreed in both directions, DO for what the program sends and WILL for
    // what the host sends. The whole script goes in as one block without waiting for replies.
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
    // The device type is settled before the functions. The last line grants 00, 02 and 04, which
    // are BIND-IMAGE, RESPONSES and SYSREQ.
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
    // The largest block step just fits: 8F FF asks for (15 << 8 | 255) + 1 = 4096 bytes. Anything
    // longer is cut, not split.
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

// abort skips the exit handlers, so the scratch directory stays behind after a failure.
void Fail(const char* where, const std::string& what) {
    std::fprintf(stderr, "\n*** invariant broken after %s: %s\n", where, what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Order matters here: the screen size is proven first, since the cursor and buffer addresses are
// then measured against it.
void CheckModelInvariants(const char* where) {
    const ScreenModel& s = Screen;
    // A basic type keeps 24, 32 or 43 rows of 80; any other is at its
    // default or its alternate size.
    const TerminalModel& m = Terminal.model;
    const bool basicSize =
        s.ScreenColumns == 80 && (s.ScreenRows == 24 || s.ScreenRows == 32 || s.ScreenRows == 43);
    const bool alternateSize =
        !m.fixedSize && s.ScreenRows == m.alternateRows && s.ScreenColumns == m.alternateColumns;
    if (!basicSize && !alternateSize)
        Fail(where,
             "screen " + std::to_string(s.ScreenRows) + " x " + std::to_string(s.ScreenColumns));
    if (s.ScreenSize > PlaneSize) Fail(where, "ScreenSize beyond the planes");
    if (s.ScreenSize != s.ScreenRows * s.ScreenColumns) Fail(where, "ScreenSize mismatch");
    if (s.CursorAddress < 0 || s.CursorAddress >= s.ScreenSize)
        Fail(where, "CursorAddress " + std::to_string(s.CursorAddress));
    if (s.BufferAddress < 0 || s.BufferAddress >= s.ScreenSize)
        Fail(where, "BufferAddress " + std::to_string(s.BufferAddress));
    // The indices do not wrap: the read index stays at or below the write index, which may equal
    // the capacity when the queue has been filled to its end.
    const auto& q = s.TypeAheadQueue;
    if (q.readIndex < 0 || q.readIndex > q.writeIndex || q.writeIndex > TypeAheadCapacity)
        Fail(where, "type-ahead indices " + std::to_string(q.readIndex) + "/" +
                        std::to_string(q.writeIndex));
    if (s.SendLength < 0 || s.SendLength > SendBufferSize)
        Fail(where, "SendLength " + std::to_string(s.SendLength));
    if (s.KeyboardLocked != 0 && s.KeyboardLocked != 1) Fail(where, "KeyboardLocked not 0/1");
    if (s.InsertMode != 0 && s.InsertMode != 1) Fail(where, "InsertMode not 0/1");
    if (s.StatusLine[StatusLineLength] != '\0') Fail(where, "status line lost its end");
    if (MessageLog.lines.size() > static_cast<std::size_t>(MessageLogCapacity))
        Fail(where, "MessageLog holds " + std::to_string(MessageLog.lines.size()) + " lines");
    if (MessageLog.LinePendingLength < 0 || MessageLog.LinePendingLength > MaxScreenSize)
        Fail(where, "LinePendingLength " + std::to_string(MessageLog.LinePendingLength));
    // The range test relies on NotConnected being the lowest state and Mode3270 the highest.
    if (MainWindow.ConnectionState < NotConnected || MainWindow.ConnectionState > Mode3270)
        Fail(where, "ConnectionState " + std::to_string(MainWindow.ConnectionState));
    // Under TN3270E, NVT-DATA shows line mode while records stay framed.
    if (TelnetOptions.In3270 && MainWindow.ConnectionState != Mode3270 && !Tn3270e.nvtView)
        Fail(where, "In3270 set outside 3270 mode");
    if (Tn3270e.nvtView && MainWindow.ConnectionState == Mode3270)
        Fail(where, "NVT view of TN3270E in 3270 mode");
}

} // namespace fuzz

// The fuzz targets carry their own leak suppressions (scripts/lsan.supp
// holds the same for the test build): memory fontconfig keeps for good.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by name and skips leaks whose stack passes through a matching
    // module.
    return "leak:libfontconfig.so\n";
}
