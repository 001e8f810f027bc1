// The script protocol's commands, carried out on the one session of the
// program: the headless one or the window's.
#pragma once

#include <string>
#include <vector>

struct ScriptAnswer {
    std::vector<std::string> data; // the data: lines, UTF-8
    bool ok = true;
    double seconds = -1; // the time of a command that waited; below 0 none
    bool quit = false;   // Quit(): the program ends after this answer
};

// Carries out one line of the protocol.
ScriptAnswer RunScriptLine(const std::string& line);
// The answer as it goes out: data: lines, the status line, ok or error,
// each ended by a line feed.
std::string FormatAnswer(const ScriptAnswer& answer);

// Takes every message box of the program as a data: line of the command
// running (answering it with the choice that changes nothing), and no box
// is shown: a script never trusts or confirms anything implicitly.
void CaptureMessageBoxes();

// The connection a host on the command line (or AUTOCONNECT) asks for at
// start; false with the reasons when it failed.
bool ConnectAtStart(std::vector<std::string>& reasons);

void ResetScriptSession();
