/*
 * Carries out the script protocol line by line and turns the outcome into text. RunScriptLine
 * parses a line, Carry finds the command in a fixed table and runs it, and the command fills a
 * ScriptAnswer that FormatAnswer then writes out with the current status. ScriptSession is the
 * state shared between commands: message box texts waiting for an answer, the operator error and
 * the marks for new output. Texts are collected only once CaptureMessageBoxes has installed its
 * responder.
 */
#include "script/script_session.h"

#include "core/message_log.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "script/script_internal.h"
#include "script/status_line.h"
#include "tn3270/inbound.h"


ScriptSessionState ScriptSession;

namespace {

// Both bounds are inclusive and are checked before run is called, so a command may index its first
// minArgs arguments without testing.
struct CommandRow {
    const char* name;
    int minArgs, maxArgs;
    CommandRun run;
};

constexpr CommandRow Commands[] = {
    {"Connect", 1, 1, RunConnect},       {"Disconnect", 0, 0, RunDisconnect},
    {"Wait", 1, 2, RunWait},             {"Quit", 0, 0, RunQuit},
    {"String", 1, 1, RunString},         {"Reset", 0, 0, RunReset},
    {"MoveCursor", 2, 2, RunMoveCursor}, {"PF", 1, 1, RunPf},
    {"PA", 1, 1, RunPa},                 {"Ascii", 0, 4, RunAscii},
    {"ReadField", 0, 0, RunReadField},   {"Query", 1, 1, RunQuery},
    {"PrintText", 1, 1, RunPrintText},
};

// Wait with 1 and 2 gives "1 to 2 arguments", MoveCursor with 2 and 2 gives "2 arguments".
std::string ArgumentCountText(const CommandRow& row) {
    if (row.minArgs == row.maxArgs)
        return row.minArgs == 0 ? "no arguments"
               : row.minArgs == 1 ? "one argument"
                                  : std::to_string(row.minArgs) + " arguments";
    return std::to_string(row.minArgs) + " to " + std::to_string(row.maxArgs) + " arguments";
}

// The table goes first: a name found there with a wrong count fails at once and is not tried as a
// named key.
void Carry(const ScriptCommand& command, ScriptAnswer& answer) {
    for (const CommandRow& row : Commands) {
        if (!SameName(command.name, row.name)) continue;
        const int count = static_cast<int>(command.args.size());
        if (count < row.minArgs || count > row.maxArgs)
            return Fail(answer, std::string(row.name) + " takes " + ArgumentCountText(row));
        return row.run(command.args, answer);
    }
    if (RunNamedKey(command, answer)) return;
    Fail(answer, "Unknown command: " + command.name);
}

} // namespace

void MarkOutput() {
    ScriptSession.outputMark = HostWriteCount();
    ScriptSession.logMark = MessageLogAppendCount();
}

// Log messages count as output only in line mode; in other modes only host writes do. With a mark
// of 7, a count of 7 is nothing new and 8 is.
bool NewOutput() {
    return HostWriteCount() > ScriptSession.outputMark ||
           (MainWindow.ConnectionState == LineMode &&
            MessageLogAppendCount() > ScriptSession.logMark);
}

// Appends the reason, so data already gathered stays in front of it.
void Fail(ScriptAnswer& answer, const std::string& reason) {
    answer.ok = false;
    answer.data.push_back(reason);
}

ScriptAnswer RunScriptLine(const std::string& line) {
    ScriptAnswer answer;
    // Messages given between two commands (a session the host ended) come
    // with the next answer.
    bool blank = true;
    // The carriage return counts as blank, so an empty line ended by CR LF is still empty.
    for (char c : line)
        blank = blank && (c == ' ' || c == '\t' || c == '\r');
    if (blank) return answer; // an empty line asks for the status alone
    ScriptCommand command;
    std::string error;
    if (!ParseScriptCommand(line, command, error)) {
        Fail(answer, "Bad command: " + error);
        return answer;
    }
    Carry(command, answer);
    // Messages the program gave while the command ran come first.
    answer.data.insert(answer.data.begin(), ScriptSession.notices.begin(),
                       ScriptSession.notices.end());
    // Emptied once handed over, or the next answer would repeat them.
    ScriptSession.notices.clear();
    return answer;
}

// The status is read here, so it shows the state after the command. Each data string gets a single
// prefix, so it must not contain a line feed itself.
std::string FormatAnswer(const ScriptAnswer& answer) {
    std::string out;
    for (const std::string& line : answer.data)
        out += "data: " + line + "\n";
    StatusInputs inputs;
    inputs.operatorError = ScriptSession.operatorError;
    inputs.host = MainWindow.ConnectionState != NotConnected ? Settings.hostName : "";
    inputs.windowId = plat::NativeWindowId(MainWindow.window);
    inputs.seconds = answer.seconds;
    out += ScriptStatusLine(inputs) + "\n";
    out += answer.ok ? "ok\n" : "error\n";
    return out;
}

void CaptureMessageBoxes() {
    // Splits the text at line feeds and drops empty pieces: "A\n\nB" becomes the two notices "A"
    // and "B".
    plat::SetMessageBoxResponder([](const std::string& text, const std::string&, unsigned flags) {
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
            if (!line.empty()) ScriptSession.notices.push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // Only the low four bits tell the set of buttons; the mask keeps other flags from spoiling
        // the comparison.
        const unsigned buttons = flags & 0x0F;
        return buttons == plat::MB_YESNO      ? plat::IDNO
               : buttons == plat::MB_OKCANCEL ? plat::IDCANCEL
                                              : plat::IDOK;
    });
}

void ResetScriptSession() {
    ScriptSession = ScriptSessionState{};
}
