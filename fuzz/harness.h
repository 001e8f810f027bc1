// What every fuzz target shares: the real program started once on Qt's
// offscreen platform in a scratch directory, a session whose host end is a
// socket pair drained after each step, a fresh model for each input, and
// the checks of the model's invariants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// QApplication, scratch directory (INI file, WIN.INI, print files) as the
// current directory and MRX3270, the main window created and shown.
void StartProgramOnce(int* argc, char*** argv);
const std::string& ScratchDirectory();

// Every subsystem back to its start state, the main window kept. Without
// button bars the window keeps its size in 3270 mode: a resize costs more
// than the rest of an input.
void ResetProgram(int rows, bool buttonBars = false);
// Makes the program an extended terminal type (after ResetProgram): its
// Erase/Write Alternate, structured fields and extended attributes.
void UseExtendedType(const char* type, int rows = 24, int columns = 80);

// A session in line mode on a socket pair; the program's end is CurrentSocket.
void OpenSession();
// Reads whatever the program sent, checks that it is well-formed Telnet and
// discards it; returns the byte count.
std::size_t DrainHost();
// Closes the session through the program, then the host end.
void CloseSession();

// Runs the Telnet negotiation that a 3270 host sends, through the reader.
void Negotiate3270();
// The TN3270E negotiation of a host that hands out LU FUZZ0001 and agrees
// BIND-IMAGE, RESPONSES and SYSREQ: every block after it carries headers.
void NegotiateTn3270e();
// Hands one block to the Telnet reader as ReadSocket would (0 behind it).
void FeedBlock(const std::uint8_t* data, std::size_t size);
// Delivers posted messages and paints, so nothing piles up between inputs.
void Settle();

// Aborts with a message when the screen model is out of bounds.
void CheckModelInvariants(const char* where);
[[noreturn]] void Fail(const char* where, const std::string& what);

// Reads the input byte by byte; past its end every read gives 0.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool Done() const { return at >= size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    // Up to n bytes from the current position.
    std::size_t Take(std::size_t n, const std::uint8_t*& out) {
        out = data + at;
        const std::size_t left = size - at;
        const std::size_t k = n < left ? n : left;
        at += k;
        return k;
    }
};

} // namespace fuzz
