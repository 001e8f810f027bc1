#include "platform/application.h"
#include "script/script_launch.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    // A script run needs no window: decided before any widget exists.
    const ScriptOptions script = TakeScriptOptions(argc, argv);
    if (script.headless || !script.error.empty()) return RunHeadlessScript(script, argc, argv);
    const std::string commandLine = plat::CommandLineText(argc, argv);
    plat::StartApplication(argc, argv);
    if (!ServeScriptPortBesideWindow(script)) return ExitScriptPortFailed;
    return WinMain(commandLine);
}
