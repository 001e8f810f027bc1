// What the display benchmarks share: the offscreen program with its real
// main window, and host records shaped like real full screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts the real program (settings in a temporary directory, the main window
// on the offscreen platform) once per process; false when it did not start.
bool StartBenchProgram(int argc, char** argv);
void StopBenchProgram();

// An Erase/Write of a full screen of 'rows' x 80 in 'fields' fields, each an
// SBA, an SF (protected and unprotected, normal and intensified in turn) and
// text up to the next field; 'label' opens the text of the first field.
std::vector<std::uint8_t> FullScreenWrite(int rows, int fields, const std::string& label = "");
// The same for a colour display: 'rows' x 'columns' (Erase/Write for 24 x 80,
// else Erase/Write Alternate), each field an SFE with its field attribute,
// colour and highlighting, and in the middle third of its text an SA run of
// another colour in reverse video.
std::vector<std::uint8_t> ColourScreenWrite(int rows, int columns, int fields,
                                            const std::string& label = "");
// Makes the program the terminal type named (an extended one for the above).
void UseTerminalType(const std::string& type);
// Text of ISO 8859-1 in the built-in EBCDIC.
std::vector<std::uint8_t> Ebcdic(const std::string& text);
// The same framed for the wire: 0xFF doubled, ended by IAC EOR.
std::vector<std::uint8_t> Framed(const std::vector<std::uint8_t>& record);

// A TCP listener on a free port of 127.0.0.1 for a host of the benchmark:
// its descriptor and the port (host byte order), or -1.
int ListenOnLoopback(std::uint16_t& port);
