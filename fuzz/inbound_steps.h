// The input of the data stream's fuzz targets (fuzz_inbound.cpp, and
// fuzz_oracle.cpp, which also compares every record with the harness's own
// screen model): received blocks through the Telnet reader into the 3270
// interpreter, in line mode or after a 3270 negotiation, with the replies
// they trigger and key actions, typed characters, attention keys, read
// commands and status ticks in between, on the protocol core alone.
//
// Input: one set-up byte (bits 0-1 model: 24, 32, 43 rows, or with 3 an
// extended type, IBM-3279-5-E or with bit 6 IBM-DYNAMIC of 62 x 160; bit 2
// negotiate 3270, bit 3 nulls off, bit 4 beep off, bit 7 negotiate TN3270E
// instead), then steps, each an operation byte:
//   00-7F  a block of op+1 bytes          80-8F  a block of ((op&15)<<8|next)+1 bytes
//   90-9F  a key action (table in the .cpp) A0-AF  a typed character (next byte)
//   B0-BF  the Reset key                  C0-CF  a read command record
//   D0-DF  a key action code (two bytes)  E0-EF  a status tick
//   F0-FF  the host reads what was sent
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// What a target does around the steps besides the model's invariants,
// which every step ends with.
class InboundWatch {
  public:
    virtual ~InboundWatch() = default;
    // After the reset and the set-up, before any negotiation.
    virtual void Started() {}
    // Before a step that can bring a record, when keys ran since the last one.
    virtual void AfterKeys() {}
    // After a step; 'recordStep' when it could bring records. Whatever was
    // sent to the host is dropped afterwards unless this took it.
    virtual void StepDone(bool recordStep) { (void)recordStep; }
};

// One input, from the reset of the protocol floors to its last step.
void RunInboundInput(const std::uint8_t* data, std::size_t size, InboundWatch& watch);

} // namespace fuzz
