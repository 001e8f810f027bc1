/*
 * Keeps menus, caret and view in step when a session ends, when its kept screen is left and when
 * the user switches between screen and log. The flags ScreenKept and ScreenShown decide what is on
 * view; each switch changes them first and then renames the log command and redraws.
 */
#include "shell/kept_screen.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_type.h"
#include "platform/caret.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/layout.h"
#include "shell/render.h"
#include "shell/selection.h"

namespace {

// The state at the last look; FollowConnectionState compares against it to notice a session that
// has ended.
int lastConnectionState = NotConnected;

constexpr const char* ShowLogText = "Show &Log  ";
constexpr const char* ShowScreenText = "Show &Screen  ";

} // namespace

void NameLogCommand() {
    plat::SetMenuCommandText(MainWindow.window, IDM_SHOW_LOG,
                             Screen.ScreenShown ? ShowLogText : ShowScreenText);
}

void AfterSessionEnded() {
    // Recorded first, so that FollowConnectionState does not handle the same end again.
    lastConnectionState = NotConnected;
    NameLogCommand();
    plat::EnableMenuCommand(MainWindow.window, IDM_RECONNECT, !Settings.hostName.empty());
    if (!MainWindow.ScreenKept) return;
    // Nothing on the kept screen can be typed into any more.
    plat::HideCaret(MainWindow.window);
    plat::EnableMenuCommand(MainWindow.window, IDM_PASTE, false);
    UpdateEditMenu();
    RepaintScreen();
}

void FollowConnectionState() {
    const int state = MainWindow.ConnectionState;
    if (state == NotConnected && lastConnectionState != NotConnected) AfterSessionEnded();
    lastConnectionState = state;
}

void ResetKeptScreen() {
    lastConnectionState = NotConnected;
}

// Does nothing without a kept screen, so a second call is harmless.
void LeaveKeptScreen() {
    if (!MainWindow.ScreenKept) return;
    ClearSelection();
    MainWindow.ScreenKept = 0;
    // Must be cleared before NameLogCommand, which reads it to offer "Show Screen".
    Screen.ScreenShown = 0;
    plat::EnableMenuPosition(MainWindow.window, EditMenuPosition, false);
    plat::EnableMenuCommand(MainWindow.window, IDM_PRINT_SCREEN, false);
    plat::EnableMenuCommand(MainWindow.window, IDM_PASTE, true);
    FollowTerminalType();
    FitMainWindow();
    NameLogCommand();
    plat::InvalidateWindow(MainWindow.window, true);
}

void ToggleLogView() {
    // This way is one-way: once left, the kept screen cannot be toggled back.
    if (MainWindow.ScreenKept) {
        LeaveKeptScreen();
        return;
    }
    if (MainWindow.ConnectionState != Mode3270) return;
    ClearSelection();
    Screen.ScreenShown = Screen.ScreenShown ? 0 : 1;
    NameLogCommand();
    plat::InvalidateWindow(MainWindow.window, true);
}
