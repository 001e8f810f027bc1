// The host's side of the character and address encoding: an EBCDIC code
// page (1047 unless another is chosen) against ISO 8859-1, and the 3270
// 12-bit buffer address format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demohost {

using Bytes = std::vector<std::uint8_t>;

// Makes the host speak another code page, as the system's iconv converts
// it; false with the reason when it cannot.
bool UseCodePage(const std::string& number, std::string& error);
const std::string& CodePageNumber();

std::uint8_t ToEbcdic(unsigned char latin1);
unsigned char ToLatin1(std::uint8_t ebcdic);
// Host text to EBCDIC, one byte per character.
void AppendEbcdic(Bytes& out, std::string_view latin1);
// EBCDIC bytes to printable UTF-8 for the log: nulls are dropped and control
// codes become blanks, so a log line never carries raw control bytes.
std::string PrintableText(const std::uint8_t* data, std::size_t length);

// The 6-bit graphic codes used for addresses and attribute bytes.
std::uint8_t SixBitCode(unsigned value);
// Appends the two bytes of buffer address 0..4095.
void AppendAddress(Bytes& out, int address);
// Reads an address from its two bytes; the two high bits of each are ignored,
// so both the graphic-code and the binary 12-bit forms decode.
int DecodeAddress(std::uint8_t high, std::uint8_t low);

} // namespace demohost
