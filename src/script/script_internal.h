// What the script commands share among their files.
#pragma once

#include "script/script_command.h"
#include "script/script_session.h"

#include <string>
#include <vector>

struct ScriptSessionState {
    // A key was refused: keys stay refused until Reset(), as on a terminal.
    bool operatorError = false;
    // HostWriteCount() when the last attention key went out or the
    // last Wait(Output) returned: later records are new output.
    unsigned long outputMark = 0;
    // MessageLogAppendCount() then: in line mode the host's lines are output.
    unsigned long logMark = 0;
    // HostWriteCount() at the connect: the host has written since.
    unsigned long connectMark = 0;
    // Message boxes taken while the command ran.
    std::vector<std::string> notices;
};
extern ScriptSessionState ScriptSession;

using Arguments = std::vector<std::string>;
using CommandRun = void (*)(const Arguments& args, ScriptAnswer& answer);

void Fail(ScriptAnswer& answer, const std::string& reason);
// Output from now on is new: a 3270 record, or in line mode a line.
void MarkOutput();
bool NewOutput();

inline constexpr const char* OperatorErrorText =
    "Keyboard locked: a key was refused; Reset() unlocks it";

// The default time of every wait, in seconds.
inline constexpr double DefaultWaitSeconds = 30.0;

// Commands by file.
void RunConnect(const Arguments& args, ScriptAnswer& answer);
void RunDisconnect(const Arguments& args, ScriptAnswer& answer);
void RunWait(const Arguments& args, ScriptAnswer& answer);
void RunQuit(const Arguments& args, ScriptAnswer& answer);
void RunString(const Arguments& args, ScriptAnswer& answer);
void RunReset(const Arguments& args, ScriptAnswer& answer);
void RunMoveCursor(const Arguments& args, ScriptAnswer& answer);
void RunPf(const Arguments& args, ScriptAnswer& answer);
void RunPa(const Arguments& args, ScriptAnswer& answer);
void RunAscii(const Arguments& args, ScriptAnswer& answer);
void RunReadField(const Arguments& args, ScriptAnswer& answer);
void RunQuery(const Arguments& args, ScriptAnswer& answer);
void RunPrintText(const Arguments& args, ScriptAnswer& answer);
// A key by its name (Enter, Tab, Clear, ...), which takes no arguments;
// false when no key has the name.
bool RunNamedKey(const ScriptCommand& command, ScriptAnswer& answer);
