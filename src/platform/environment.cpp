/*
 * Copies the process environment and the working directory into strings.
 */
#include "platform/environment.h"

#include <unistd.h>

#include <climits>

extern char** environ;

namespace plat {

std::vector<std::string> EnvironmentEntries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    // An empty string means failure, for one a path too long for the buffer.
    if (!::getcwd(buffer, sizeof buffer)) return {};
    return buffer;
}

} // namespace plat
