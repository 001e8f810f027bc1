// The real program as a child process: its arguments, environment, output
// and exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    int exitCode = -1; // -1 when it was stopped
    bool stopped = false;
    std::string out;
    std::string err;
};

// Runs the program until it ends, or until 'stopWhen' holds (checked every
// few milliseconds) or the time is up, when it is stopped with SIGTERM.
// 'environment' entries NAME=VALUE are added to the test's own.
ProgramRun RunProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {},
                      const std::function<bool()>& stopWhen = {}, int timeoutMs = 10000);
