// The checks every fuzz target applies: the screen model within its bounds
// and the bytes sent to the host well-formed Telnet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

[[noreturn]] void Fail(const char* where, const std::string& what);

// A fresh scratch directory, made the current directory and MRX3270, removed
// at exit. It lies in memory (/dev/shm) where there is one: the INI and
// language files written for every input must not wait for a disk.
std::string EnterScratchDirectory();

// Makes the program an extended terminal type (after the reset of an input):
// its Erase/Write Alternate, structured fields and extended attributes.
void UseExtendedType(const char* type, int rows = 24, int columns = 80);

// Aborts with a message when the screen model or the session's state is out of bounds.
void CheckModelInvariants(const char* where);

// What the program sends must be well-formed Telnet: every IAC followed by
// IAC, a command, an option command with its option, or a subnegotiation
// that ends in IAC SE. Data bytes of 0xFF that are not doubled break it.
class WireCheck {
  public:
    void Restart();
    void Check(const std::uint8_t* bytes, std::size_t n);

  private:
    enum class Wire { Data, AfterIac, Option, Sub, SubAfterIac };
    Wire wire = Wire::Data;
    std::size_t offset = 0;
};

} // namespace fuzz
