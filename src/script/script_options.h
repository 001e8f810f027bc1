// The script options of the command line: --script (a session without a
// window, driven on standard input and output) and --script-port PORT (the
// same protocol on a loopback TCP port, headless or beside the window).
#pragma once

#include <string>

struct ScriptOptions {
    bool headless = false; // --script
    int port = -1;         // --script-port; -1 none, 0 a free port
    std::string error;     // one line saying what is wrong, or empty
};

// Takes the script options out of argv (argc shrinks), so that the rest is
// the program's own command line; a port without --script serves the window.
ScriptOptions TakeScriptOptions(int& argc, char** argv);
