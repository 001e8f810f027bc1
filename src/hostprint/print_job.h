// The print file of pass-through printing: collecting, writing, and the
// hand-over to the print system once a job has rested for five ticks.
#pragma once

#include <cstdint>

// Collects one byte for the print file while a print job runs.
void AddPrintByte(std::uint8_t byte);
// Writes the collected bytes to the print file and empties the collection.
void FlushPrintData();
// Closes the print file without printing it (for a fresh start).
void AbandonPrintFile();
