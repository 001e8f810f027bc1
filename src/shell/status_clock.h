// The time of day and the session kind, drawn once a second at column 60 of
// the status row.
#pragma once

#include <string>

std::string StatusClockText();
void DrawStatusClock();
