#include "telnet/mode_switch.h"

#include "platform/caret.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "shell/layout.h"
#include "shell/main_window_state.h"
#include "shell/message_log.h"
#include "shell/settings.h"
#include "telnet/telnet_reader.h"
#include "tn3270/screen_model.h"

namespace {

// The AID of a screen that has not been sent yet (no AID).
constexpr std::uint8_t NoAid = 0x60;

void Open3270View(bool negotiated) {
    Screen.LastAid = NoAid;
    MainWindow.ConnectionState = Mode3270;
    Screen.InsertMode = 0;
    ClearScreenModel();
    if (negotiated) MessageLogAppend(LoadString(IDS_NEGOTIATION_SUCCESSFUL));
    const plat::WindowHandle w = MainWindow.window;
    plat::EnableMenuPosition(w, EditMenuPosition, true);
    plat::EnableMenuCommand(w, IDM_COPY_ALL, true);
    plat::EnableMenuCommand(w, IDM_APPEND, false);
    plat::EnableMenuCommand(w, IDM_APPEND_ALL, false);
    plat::EnableMenuCommand(w, IDM_PRINT, false);
    plat::EnableMenuCommand(w, IDM_SAVE_AS, false);
    plat::EnableMenuCommand(w, IDM_PRINT_SCREEN, !IniSwitchIsYes("DISABLEPRINTSCREEN"));
    plat::DrawMenuBar(w);
    plat::ShowScrollBar(w, false);
    plat::InvalidateWindow(w, true);
    plat::UpdateWindow(w);

    Screen.ScreenShown = 1;
    CreateButtonBars();
}

void Enter3270Mode() {
    TelnetOptions.In3270 = 1;
    RestartRecord();
    Open3270View(true);
}

// Only the view and the menus go back; the screen and the flags stay, so
// that binary mode granted again re-enters without a new terminal type.
void ReturnToLineMode() {
    MainWindow.ConnectionState = LineMode;
    const plat::WindowHandle w = MainWindow.window;
    plat::EnableMenuPosition(w, EditMenuPosition, false);
    plat::EnableMenuCommand(w, IDM_PRINT_SCREEN, false);
    plat::DrawMenuBar(w);
    plat::HideCaret(w);
    DestroyButtonBars();
    if (!plat::IsIconic(w)) FitMainWindow();
    Screen.ScreenShown = 0;
}

} // namespace

void ShowLineModeView() {
    ReturnToLineMode();
}

void Show3270View() {
    Open3270View(false);
}

void CheckModeSwitch() {
    if (TelnetOptions.LocalBinary && TelnetOptions.RemoteBinary && TelnetOptions.TtypeSent &&
        !TelnetOptions.In3270)
        Enter3270Mode();
    if (!TelnetOptions.In3270 && MainWindow.ConnectionState == Mode3270) ReturnToLineMode();
}
