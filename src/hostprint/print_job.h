// The print file of pass-through printing: collecting, writing, and the
// hand-over to the print system once a job has rested for five ticks.
#pragma once

#include <cstddef>
#include <cstdint>

// Collects one byte for the print file while a print job runs.
void AddPrintByte(std::uint8_t byte);
// The run of bytes with their top bits cleared, as AddPrintByte adds each.
void AddPrintRun(const std::uint8_t* bytes, std::size_t count);
// Writes the collected bytes to the print file and empties the collection.
void FlushPrintData();
// Closes the print file without printing it (for a fresh start).
void AbandonPrintFile();
