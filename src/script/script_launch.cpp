#include "script/script_launch.h"

#include "core/message_log.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/transparent.h"
#include "net/connection.h"
#include "net/socket_events.h"
#include "platform/application.h"
#include "platform/descriptor_io.h"
#include "platform/event_loop.h"
#include "platform/print_spool.h"
#include "platform/profile.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "script/script_channel.h"
#include "script/script_port.h"
#include "script/script_session.h"
#include "shell/command_line.h"
#include "shell/main_window.h"
#include "shell/message_log.h"
#include "shell/startup.h"

#include <cstdio>
#include <memory>

namespace {

void OnSessionRead() {
    if (ReadSocket(CurrentSocket) == 0) MainWindow.BusyFlag = 0;
    if (MainWindow.ConnectionState == LineMode) EndOfLineModeRead();
}

void OnSessionClosed(int error) {
    EndSessionClosedByHost(error);
    OnSessionRead();
}

// The session socket's events without a window: handled from the event
// loop, as the window's messages would be.
class HeadlessSocketEvents : public SocketEventTarget {
  public:
    int Watch(int socket) override {
        return plat::WatchSocketEvents(
            socket,
            [](unsigned event, int error) {
                if (event == FD_CLOSE)
                    plat::PostToMainLoop([error] { OnSessionClosed(error); });
                else
                    plat::PostToMainLoop(OnSessionRead);
            },
            FD_READ | FD_CLOSE);
    }
    void ReadAgainLater() override { plat::PostToMainLoop(OnSessionRead); }
};

HeadlessSocketEvents headlessEvents;
ScriptPort* portBesideWindow = nullptr;

void Quit() {
    plat::PostQuitMessage(0);
}

// Pass-through print jobs end a few ticks after their last data.
constexpr int PrintTickMs = 1000;
constexpr int PrintHandOverWaitMs = 10000;

} // namespace

int RunHeadlessScript(const ScriptOptions& options, int& argc, char** argv) {
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, options.error.c_str());
        return ExitUsage;
    }
    plat::StartCoreApplication(argc, argv);
    // The same options as the window's: host and port, model, code page,
    // LU, TLS, the INI directory.
    const CommandLine line = ParseCommandLine(plat::Arguments(argc, argv));
    if (line.outcome == CommandLineOutcome::Error) {
        std::fputs(UsageErrorText(line).c_str(), stderr);
        return ExitUsage;
    }
    plat::IgnoreBrokenPipes();
    ReadAllSettings(line.run);
    plat::SetSystemProfilePath(SystemProfileBeside(Settings.iniPath));
    WindowCaption = ProgramName;
    const int socketsResult = StartSockets();
    if (socketsResult != 0) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, WinsockErrorText(socketsResult).c_str());
        return ExitSocketsFailed;
    }
    SetSocketEventTarget(&headlessEvents);
    CaptureMessageBoxes();
    const int tick = plat::RepeatEvery(PrintTickMs, FinishPrintJob);

    std::vector<std::string> reasons;
    if (!ConnectAtStart(reasons))
        for (const std::string& reason : reasons)
            std::fprintf(stderr, "%s: %s\n", ProgramName, reason.c_str());

    std::unique_ptr<ScriptPort> port;
    std::unique_ptr<ScriptChannel> standardIo;
    if (options.port >= 0) {
        port = std::make_unique<ScriptPort>(Quit);
        std::string error;
        if (!port->Listen(options.port, error)) {
            std::fprintf(stderr, "%s: cannot listen on 127.0.0.1 port %d: %s\n", ProgramName,
                         options.port, error.c_str());
            return ExitScriptPortFailed;
        }
    } else {
        standardIo = std::make_unique<ScriptChannel>(0, 1, Quit, Quit);
    }
    const int code = plat::RunMessageLoop();
    plat::StopRepeating(tick);
    standardIo.reset();
    port.reset();
    if (CurrentSocket != -1) CurrentSocket = CloseConnection(CurrentSocket);
    FinishPrintJobNow();
    // A print job handed over at the end is given the time to reach the
    // print system, which then deletes its file.
    plat::WaitForSpoolJobs(PrintHandOverWaitMs);
    SetSocketEventTarget(nullptr);
    CleanupSockets();
    MessageLogFree();
    return code;
}

bool ServeScriptPortBesideWindow(const ScriptOptions& options) {
    if (options.port < 0) return true;
    // Quit() closes the window as its menu would, which ends the program.
    // The port lives as long as the process: no static destructor may run
    // it after the event loop's own state is gone.
    portBesideWindow =
        new ScriptPort([] { plat::PostMessage(MainWindow.window, plat::WM_CLOSE); });
    std::string error;
    if (portBesideWindow->Listen(options.port, error)) return true;
    std::fprintf(stderr, "%s: cannot listen on 127.0.0.1 port %d: %s\n", ProgramName, options.port,
                 error.c_str());
    delete portBesideWindow;
    portBesideWindow = nullptr;
    return false;
}
