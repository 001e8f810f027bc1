/*
 * Writes each log line to standard error and flushes it at once.
 */
#include "log.h"

#include <cstdio>

namespace demohost {

void LogLine(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace demohost
