/*
 * Stops the process at the first broken expectation, so that a fuzz run ends on the step that
 * caused it. The checks of the screen and session read the program's global state after a step,
 * while the Telnet check is fed the bytes of each send and carries its place in the stream from
 * one call to the next. Both end in the same abort, whose message names the place and the
 * offending value. The scratch directory is entered once before any of this, and its path is kept
 * for removal at exit.
 */
#include "checks.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "telnet/telnet_reader.h"
#include "telnet/tn3270e_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fuzz {

// Flushes before abort(), which does not return and runs no atexit handlers: after a failure the
// scratch directory therefore stays on disk.
void Fail(const char* where, const std::string& what) {
    std::fprintf(stderr, "\n*** invariant broken after %s: %s\n", where, what.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {
std::string scratch;
// Runs at exit, where nobody could handle an error, so the error code is dropped instead of
// letting remove_all throw.
void RemoveScratch() {
    std::error_code ignored;
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}
} // namespace

std::string EnterScratchDirectory() {
    std::error_code ignored;
    std::string pattern = std::filesystem::is_directory("/dev/shm", ignored)
                              ? "/dev/shm/mrx3270-fuzz-XXXXXX"
                              : "/tmp/mrx3270-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable string; only afterwards
    // does it hold the real path.
    if (!::mkdtemp(pattern.data())) Fail("start", "no scratch directory");
    scratch = pattern;
    // Registered only once the path is stored, and before chdir, so a normal exit removes the
    // directory.
    std::atexit(RemoveScratch);
    if (::chdir(scratch.c_str()) != 0) Fail("start", "cannot enter the scratch directory");
    setenv("MRX3270", scratch.c_str(), 1);
    return scratch;
}

// Needed whenever a new stream begins; otherwise a sequence left half finished by the previous
// input would be continued.
void WireCheck::Restart() {
    wire = Wire::Data;
    offset = 0;
}

// A sequence may be split over two sends: FF at the end of one call leaves AfterIac, and the next
// call judges its first byte.
void WireCheck::Check(const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, ++offset) {
        if (wire == Wire::Data) {
            // Data up to the next IAC at once: replies are mostly without.
            const void* hit = std::memchr(bytes + i, 0xFF, n - i);
            const std::size_t iac =
                hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes) : n;
            // Keeps offset level with i over the skipped data. With no IAC in 5 bytes it grows by
            // 5 and the break skips the loop's own increment.
            offset += iac - i;
            i = iac;
            if (i == n) break;
        }
        const std::uint8_t b = bytes[i];
        switch (wire) {
        case Wire::Data:
            if (b == 0xFF) wire = Wire::AfterIac;
            break;
        case Wire::AfterIac:
            // FF FD 18 goes AfterIac, Option, Data. FF is accepted here first, so the next test
            // covers only FB to FE; F0 outside a subnegotiation fails.
            if (b == 0xFF || b == 0xEF || (b >= 0xF1 && b <= 0xF9))
                wire = Wire::Data;
            else if (b >= 0xFB)
                wire = Wire::Option;
            else if (b == 0xFA)
                wire = Wire::Sub;
            else
                Fail("a send to the host",
                     "IAC followed by " + std::to_string(b) + " at byte " + std::to_string(offset));
            break;
        case Wire::Option:
            wire = Wire::Data;
            break;
        case Wire::Sub:
            if (b == 0xFF) wire = Wire::SubAfterIac;
            break;
        case Wire::SubAfterIac:
            // Only F0 closes the subnegotiation; a doubled FF is one data byte within it.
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

void UseExtendedType(const char* type, int rows, int columns) {
    Settings.termType = type;
    // If the type does not parse, the setting has changed but the terminal model stays as it was.
    if (const auto model = ParseTerminalType(type, rows, columns)) UseTerminalModel(*model);
}

void CheckModelInvariants(const char* where) {
    const ScreenModel& s = Screen;
    // A basic type keeps 24, 32 or 43 rows of 80; any other is at its
    // default or its alternate size.
    const TerminalModel& m = Terminal.model;
    // Asks nothing of the model, so 32 x 80 passes for an extended type too.
    const bool basicSize =
        s.ScreenColumns == 80 && (s.ScreenRows == 24 || s.ScreenRows == 32 || s.ScreenRows == 43);
    const bool alternateSize =
        !m.fixedSize && s.ScreenRows == m.alternateRows && s.ScreenColumns == m.alternateColumns;
    if (!basicSize && !alternateSize)
        Fail(where,
             "screen " + std::to_string(s.ScreenRows) + " x " + std::to_string(s.ScreenColumns));
    if (s.ScreenSize > PlaneSize) Fail(where, "ScreenSize beyond the planes");
    // At 24 x 80 the size must be 1920, which limits both addresses below to 0 to 1919.
    if (s.ScreenSize != s.ScreenRows * s.ScreenColumns) Fail(where, "ScreenSize mismatch");
    if (s.CursorAddress < 0 || s.CursorAddress >= s.ScreenSize)
        Fail(where, "CursorAddress " + std::to_string(s.CursorAddress));
    if (s.BufferAddress < 0 || s.BufferAddress >= s.ScreenSize)
        Fail(where, "BufferAddress " + std::to_string(s.BufferAddress));
    const auto& q = s.TypeAheadQueue;
    // Equal indices pass, and writeIndex may equal the capacity, one past the last slot.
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
    // Relies on the numeric order of the connection states, NotConnected lowest and Mode3270
    // highest.
    if (MainWindow.ConnectionState < NotConnected || MainWindow.ConnectionState > Mode3270)
        Fail(where, "ConnectionState " + std::to_string(MainWindow.ConnectionState));
    // Under TN3270E, NVT-DATA shows line mode while records stay framed.
    if (TelnetOptions.In3270 && MainWindow.ConnectionState != Mode3270 && !Tn3270e.nvtView)
        Fail(where, "In3270 set outside 3270 mode");
    if (Tn3270e.nvtView && MainWindow.ConnectionState == Mode3270)
        Fail(where, "NVT view of TN3270E in 3270 mode");
}

} // namespace fuzz
