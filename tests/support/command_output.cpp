/*
 * Runs a command through the shell with popen and gathers its standard output; the overload
 * without an exit code passes a throwaway one.
 */
#include "command_output.h"

#include <cstdio>
#include <sys/wait.h>

std::string CommandOutput(const std::string& command) {
    int exitCode = 0;
    return CommandOutput(command, exitCode);
}

std::string CommandOutput(const std::string& command, int& exitCode) {
    std::string out;
    // Stays -1 when popen fails or the shell is ended by a signal.
    exitCode = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        const int status = ::pclose(pipe);
        if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    }
    return out;
}
