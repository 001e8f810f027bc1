// What the fuzz targets on the protocol core share: no window, no event
// loop, no socket. The core runs in a scratch directory, everything it sends
// goes to an in-memory host link that checks it is well-formed Telnet, and
// each input starts from the protocol floors' start state, which costs a
// few kilobytes of copying.
#pragma once

#include "checks.h"
#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Scratch directory (INI file, WIN.INI, print files) as the current
// directory and MRX3270, the host link and a silent view installed.
void StartCoreOnce();
const std::string& ScratchDirectory();

// Every protocol floor back to its start state, for a terminal of the given
// rows, and a session in line mode on the in-memory link.
void ResetCore(int rows);

// The Telnet negotiation a 3270 host sends, through the reader.
void Negotiate3270();
// The TN3270E negotiation of a host that hands out LU FUZZ0001 and agrees
// BIND-IMAGE, RESPONSES and SYSREQ: every block after it carries headers.
void NegotiateTn3270e();
// One received block as ReadSocket hands it on (at most 4096 bytes, a 0 behind it).
void FeedBlock(const std::uint8_t* data, std::size_t size);
// Bytes sent to the host since the last call (already checked as Telnet).
std::vector<std::uint8_t> TakeSent();
// Bytes sent to the host since the last call of TakeSent or DropSent.
const std::vector<std::uint8_t>& Sent();
// Drops what was sent so far.
void DropSent();
// What a status tick does in the protocol floors: ends a rested print job.
void StatusTick();

} // namespace fuzz
