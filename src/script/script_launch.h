// The program's start in script mode: headless on standard input and
// output or on a port, or a script port beside the window.
#pragma once

#include "script/script_options.h"

inline constexpr int ExitScriptPortFailed = 4;

// The whole run without a window (also the usage error of the options);
// argv holds the program's own command line (options, host and port) after
// the script options were taken out.
int RunHeadlessScript(const ScriptOptions& options, int& argc, char** argv);
// With --script-port and the window: starts serving the port (after the
// application object exists); false, with the reason on standard error,
// when it cannot listen. Without a port nothing happens.
bool ServeScriptPortBesideWindow(const ScriptOptions& options);
