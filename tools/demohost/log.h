// The host's log: one line per event on standard error.
#pragma once

#include <string>

namespace demohost {

void LogLine(const std::string& line);

} // namespace demohost
