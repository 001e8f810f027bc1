/*
 * Brings the program up, runs its message loop and takes it down again. WinMain calls
 * StartProgram, which loads the settings and key map, starts the sockets, then creates, places and
 * shows the main window. If the window or the sockets fail, StartProgram returns false with an
 * exit code and WinMain leaves without entering the loop. After the loop, WinMain waits for print
 * jobs before it cleans up the sockets and frees the message log.
 */
#include "shell/startup.h"

#include "core/settings.h"
#include "net/connection.h"
#include "platform/drawing.h"
#include "platform/message_box.h"
#include "platform/print_spool.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/menu.h"
#include "resources/strings.h"
#include "shell/key_map.h"
#include "shell/main_window.h"
#include "shell/message_log.h"
#include "shell/window_fit.h"
#include "shell/window_view.h"

#include <cstdio>

namespace {

constexpr int PrintHandOverWaitMs = 10000;

} // namespace

// The slash is kept, so "/a/b.ini" gives "/a/WIN.INI"; a path without a slash gives plain
// "WIN.INI".
std::string SystemProfileBeside(const std::string& iniPath) {
    const std::size_t slash = iniPath.rfind('/');
    return (slash == std::string::npos ? std::string() : iniPath.substr(0, slash + 1)) + "WIN.INI";
}

bool StartProgram(const std::string& commandLine, int& exitCode) {
    return StartProgram(RunOptionsFromText(commandLine), exitCode);
}

bool StartProgram(const RunOptions& options, int& exitCode) {
    InstallWindowView();
    // The steps below use Settings, so this has to come before them.
    ReadAllSettings(options);
    ChooseFirstStartFont();
    ReadKeyMap(Settings.iniPath);
    plat::SetKeyStrokeFilter(KeyMapFilter);
    plat::SetSystemProfilePath(SystemProfileBeside(Settings.iniPath));

    const plat::Point units = plat::GetDialogBaseUnits();
    // Dialog units are quarters of the base width and eighths of the base height: base units of 8
    // by 16 give 656 by 420 pixels.
    const int width = units.x * 328 / 4;
    const int height = units.y * 210 / 8;
    WindowCaption = LoadString(IDS_SHORT_TITLE, 80);
    // The result is only looked at once the window exists, so when both fail the window failure is
    // reported and the exit code is 2.
    const int socketsResult = StartSockets();
    const int left = plat::GetPrivateProfileInt(ProgramName, "windowleft", 0, Settings.iniPath);
    const int top = plat::GetPrivateProfileInt(ProgramName, "windowtop", 0, Settings.iniPath);

    plat::MainWindowSpec spec;
    spec.className = ProgramName;
    spec.caption = WindowCaption;
    spec.x = left;
    spec.y = top;
    spec.width = width;
    spec.height = height;
    spec.proc = WNDPROC;
    spec.menu = &MainMenuTemplate();
    spec.background = Settings.colours.background;
    const plat::WindowHandle window = plat::CreateMainWindow(spec);
    if (window == plat::NoWindow) {
        plat::MessageBox(plat::NoWindow, LoadString(IDS_WINDOW_CREATION_FAILED), "",
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
        exitCode = 2;
        return false;
    }
    if (socketsResult != 0) {
        LogWinsockError(socketsResult);
        // The window is never shown: say it where the user can see it.
        std::fprintf(stderr, "%s: %s\n", ProgramName, WinsockErrorText(socketsResult).c_str());
        plat::DestroyMainWindow(window);
        MainWindow.window = plat::NoWindow;
        exitCode = ExitSocketsFailed;
        return false;
    }
    ReportLocalHost();
    RestoreWindowPlacement();
    plat::ShowMainWindow(window);
    // After the show, when the frame's size is known.
    plat::KeepWindowOnScreen(window);
    // Posted rather than called, so the connection starts from the message loop, after
    // StartProgram has returned.
    if (IsYes(Settings.autoConnect)) plat::PostMessage(window, WM_AUTO_CONNECT);
    exitCode = 0;
    return true;
}

int WinMain(const CommandLine& line) {
    int exitCode = 0;
    if (!StartProgram(line.run, exitCode)) {
        MessageLogFree();
        return exitCode;
    }
    exitCode = plat::RunMessageLoop();
    // A print job handed over at the close is given the time to reach the
    // print system, which then deletes its file.
    plat::WaitForSpoolJobs(PrintHandOverWaitMs);
    CleanupSockets();
    MessageLogFree();
    return exitCode;
}
