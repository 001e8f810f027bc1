// What the fuzz target of the window shares: the real program started once on Qt's
// offscreen platform in a scratch directory, a session whose host end is a
// socket pair drained after each step, a fresh model for each input, and
// the checks of the model's invariants.
#pragma once

#include "checks.h"
#include "fuzz_input.h"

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

} // namespace fuzz
