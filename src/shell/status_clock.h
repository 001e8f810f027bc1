// The time of day and the session kind, drawn once a second at column 60 of
// the status row (earlier when the text would not fit the row).
#pragma once

#include <cstddef>
#include <string>

std::string StatusClockText();
int StatusClockColumn(std::size_t length);
void DrawStatusClock();
