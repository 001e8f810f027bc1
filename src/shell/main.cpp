#include "platform/application.h"
#include "script/script_launch.h"
#include "shell/command_line.h"
#include "shell/startup.h"

#include <cstdio>

int main(int argc, char** argv) {
    // The script options are the script mode's own; the rest is the
    // program's command line.
    const ScriptOptions script = TakeScriptOptions(argc, argv);
    // The usage and the version need no display, so they come before Qt.
    switch (InformationRequest(plat::Arguments(argc, argv))) {
    case CommandLineOutcome::Help:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case CommandLineOutcome::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    default:
        break;
    }
    // A script run needs no window: decided before any widget exists.
    if (script.headless || !script.error.empty()) return RunHeadlessScript(script, argc, argv);
    // Qt takes its own options out of argv; the rest is the program's.
    plat::StartApplication(argc, argv);
    const CommandLine line = ParseCommandLine(plat::Arguments(argc, argv));
    if (line.outcome == CommandLineOutcome::Error) {
        std::fputs(UsageErrorText(line).c_str(), stderr);
        return ExitUsage;
    }
    if (!ServeScriptPortBesideWindow(script)) return ExitScriptPortFailed;
    return WinMain(line);
}
