// The program's entry: settings, the main window, the message loop and the
// tear-down, in that order. Returns the exit code.
#pragma once

#include "shell/command_line.h"

#include <string>

inline constexpr int ExitSocketsFailed = 3;

int WinMain(const CommandLine& line);
// The system profile (printer device, spooler) lives beside the INI file.
std::string SystemProfileBeside(const std::string& iniPath);
// Everything up to and including showing the window; false when start-up
// ended early, with the exit code in exitCode.
bool StartProgram(const RunOptions& options, int& exitCode);
// The old command-line text, "HOST [PORT]".
bool StartProgram(const std::string& commandLine, int& exitCode);
