// The program's arguments: mrx3270 [OPTIONS] [HOST [PORT]], after Qt has
// taken its own options.
#pragma once

#include "core/settings.h"

#include <string>
#include <vector>

enum class CommandLineOutcome { Run, Help, Version, Error };

struct CommandLine {
    CommandLineOutcome outcome = CommandLineOutcome::Run;
    std::string error; // one line saying what is wrong
    RunOptions run;
};

inline constexpr int ExitUsage = 2;

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
// Whether the arguments ask only for the usage or the version, which need
// no display: looked at before the application object is made.
CommandLineOutcome InformationRequest(const std::vector<std::string>& arguments);
std::string UsageText();
std::string VersionText();
// The one line saying what is wrong, and the hint to the usage.
std::string UsageErrorText(const CommandLine& line);
