// Write Structured Field: the structured fields of one record, taken one
// after another by their length.
#pragma once

#include <cstdint>

// 'start' is the first byte after the WSF command. Bad lengths and unknown
// fields are logged (each once per record) and skipped; they never touch
// the screen.
int ProcessStructuredFields(int socket, const std::uint8_t* start, const std::uint8_t* end);

// Sends the Query Replies (AID 0x88) of the listed codes; no list (nullptr)
// sends them all.
int SendQueryReplies(int socket, const std::uint8_t* codes, int count);
