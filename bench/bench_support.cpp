/*
 * Runs the real program inside the benchmark process and builds the 3270 data its hosts send.
 * Starting creates the Qt application, a temporary directory and the main window, and stopping
 * takes them down again; both work on the two file-level variables. The write builders return bare
 * records, which can go straight to the interpreter or through the framing function to a socket or
 * the Telnet reader. The listener is independent of the rest and needs no started program.
 */
#include "bench_support.h"

#include "core/code_tables.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "platform/window.h"
#include "shell/program_state.h"
#include "shell/startup.h"

#include <QApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Kept at file level because the application must outlive the window; 'directory' stays empty
// until the temporary directory exists.
std::unique_ptr<QApplication> application;
std::string directory;

// Packs a 12-bit buffer address into two codes of six bits each, high half first: 81 is 1 * 64 +
// 17, so entries 1 and 17 are sent. Addresses from 0 to 4095 fit, which covers 43 x 80 and 27 x
// 132.
void AppendAddress(std::vector<std::uint8_t>& r, int address) {
    r.push_back(AddressCode[static_cast<std::size_t>((address >> 6) & 0x3F)]);
    r.push_back(AddressCode[static_cast<std::size_t>(address & 0x3F)]);
}

} // namespace

bool StartBenchProgram(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform when constructed. A value already in
    // the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    char pattern[] = "/tmp/mrx3270-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return false;
    directory = pattern;
    ::setenv("MRX3270", directory.c_str(), 1);
    ResetAllState();
    int exitCode = 0;
    if (!StartProgram("", exitCode)) return false;
    plat::ProcessPendingMessages();
    // StartProgram's success is not enough: the window must still exist after the first messages
    // were handled.
    return plat::IsWindowAlive(MainWindow.window);
}

// The window goes first and the QApplication last, since Qt windows may not outlive it.
void StopBenchProgram() {
    if (plat::IsWindowAlive(MainWindow.window)) plat::DestroyMainWindow(MainWindow.window);
    ResetAllState();
    if (!directory.empty()) std::filesystem::remove_all(directory);
    application.reset();
}

std::vector<std::uint8_t> Ebcdic(const std::string& text) {
    std::vector<std::uint8_t> out;
    // As unsigned char, characters above 0x7F index 128 to 255; a signed char would give a
    // negative index.
    for (unsigned char c : text)
        out.push_back(BuiltInAsciiToEbcdic[c]);
    return out;
}

std::vector<std::uint8_t> FullScreenWrite(int rows, int fields, const std::string& label) {
    static const std::uint8_t attributes[] = {0x60, 0x40, 0xE8, 0xC8};
    const int size = rows * 80;
    std::vector<std::uint8_t> r{0xF5, 0xC2}; // Erase/Write, restore keyboard
    for (int f = 0; f < fields; ++f) {
        // Computing both ends from f leaves no gap or overlap, even when the division has a
        // remainder. For 24 rows and 40 fields, field 1 runs from 48 to 95: the attribute at 48,
        // then 47 characters.
        const int start = f * size / fields;
        const int next = (f + 1) * size / fields;
        r.push_back(0x11); // SBA
        AppendAddress(r, start);
        r.push_back(0x1D); // SF
        r.push_back(attributes[f % 4]);
        for (int p = start + 1; p < next; ++p) {
            const std::size_t i = static_cast<std::size_t>(p - start - 1);
            // A label longer than the first field is cut at the field's end. The other letters
            // depend on the position, so neighbouring cells differ.
            const char c = f == 0 && i < label.size() ? label[i] : static_cast<char>('A' + p % 26);
            r.push_back(BuiltInAsciiToEbcdic[static_cast<unsigned char>(c)]);
        }
    }
    r.push_back(0x11);
    // Row 1, column 1, counted from 0. With 24 rows and 40 fields this is inside field 1, which is
    // unprotected.
    AppendAddress(r, 81);
    r.push_back(0x13); // IC
    return r;
}

std::vector<std::uint8_t> ColourScreenWrite(int rows, int columns, int fields,
                                            const std::string& label) {
    static const std::uint8_t attributes[] = {0x60, 0x40, 0xE8, 0xC8};
    static const std::uint8_t highlights[] = {0x00, 0xF2, 0xF4, 0x00, 0xF1};
    const int size = rows * columns;
    const bool alternate = rows != 24 || columns != 80;
    std::vector<std::uint8_t> r{static_cast<std::uint8_t>(alternate ? 0x7E : 0xF5), 0xC2};
    for (int f = 0; f < fields; ++f) {
        const int start = f * size / fields;
        const int next = (f + 1) * size / fields;
        r.push_back(0x11); // SBA
        AppendAddress(r, start);
        // The count 0x03 must match the type and value pairs that follow: 0xC0 field attribute,
        // 0x42 colour, 0x41 highlighting.
        r.insert(r.end(), {0x29, 0x03, 0xC0, attributes[f % 4], 0x42,
                           static_cast<std::uint8_t>(0xF1 + f % 7), 0x41, highlights[f % 5]});
        // One SA run in the middle third of each field: its own colour and
        // reverse video, then back to the field's attributes.
        const int runStart = start + (next - start) / 3, runEnd = start + 2 * (next - start) / 3;
        for (int p = start + 1; p < next; ++p) {
            const std::size_t i = static_cast<std::size_t>(p - start - 1);
            // SA takes no screen position, so p still counts cells. In a field from 0 to 47 the
            // run covers 16 to 31, and the shift by 3 of 7 makes its colour differ from the
            // field's.
            if (p == runStart)
                r.insert(r.end(), {0x28, 0x42, static_cast<std::uint8_t>(0xF1 + (f + 3) % 7), 0x28,
                                   0x41, 0xF2});
            // SA stays in force across fields, so without this reset the run would colour the text
            // that follows.
            if (p == runEnd) r.insert(r.end(), {0x28, 0x00, 0x00});
            const char c = f == 0 && i < label.size() ? label[i] : static_cast<char>('A' + p % 26);
            r.push_back(BuiltInAsciiToEbcdic[static_cast<unsigned char>(c)]);
        }
    }
    r.push_back(0x11);
    AppendAddress(r, columns + 1);
    r.push_back(0x13); // IC
    return r;
}

void UseTerminalType(const std::string& type) {
    Settings.termType = type;
    // A name that does not parse leaves the current model as it was, though the setting already
    // holds the new text.
    if (const auto model = ParseTerminalType(type)) UseTerminalModel(*model);
}

std::vector<std::uint8_t> Framed(const std::vector<std::uint8_t>& record) {
    std::vector<std::uint8_t> wire;
    wire.reserve(record.size() + 8);
    for (std::uint8_t b : record) {
        wire.push_back(b);
        // A single 0xFF would be read as IAC. The record F5 FF goes out as F5 FF FF FF EF.
        if (b == 0xFF) wire.push_back(0xFF);
    }
    wire.push_back(0xFF); // IAC
    wire.push_back(0xEF); // EOR
    return wire;
}

int ListenOnLoopback(std::uint16_t& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 at bind, so the system picks a free one, and getsockname then reads it
    // back. On failure 'port' is left untouched; on success the caller owns the descriptor.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0) ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}
