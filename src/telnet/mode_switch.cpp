#include "telnet/mode_switch.h"

#include "core/extended_attributes.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/terminal_model.h"
#include "core/terminal_type.h"
#include "core/terminal_view.h"
#include "resources/strings.h"
#include "telnet/line_text.h"
#include "telnet/telnet_reader.h"
#include "telnet/tn3270e_session.h"

namespace {

// The AID of a screen that has not been sent yet (no AID).
constexpr std::uint8_t NoAid = 0x60;

void Open3270View(bool negotiated) {
    Screen.LastAid = NoAid;
    MainWindow.ConnectionState = Mode3270;
    Tn3270e.nvtView = false; // whatever showed NVT data as lines, the 3270 view is back
    Screen.InsertMode = 0;
    ResetToDefaultSize();
    ClearScreenModel();
    // A line end the line-mode text left pending belongs to that text: the
    // next block must not carry it out on the 3270 screen.
    ResetLineText();
    Extended.replyMode = ReplyMode::Field;
    if (negotiated) MessageLogAppend(LoadString(IDS_NEGOTIATION_SUCCESSFUL));

    View().Entered3270Mode();

    Screen.ScreenShown = 1;
    View().CreateButtonBars();
}

void Enter3270Mode() {
    TelnetOptions.In3270 = 1;
    RestartRecord();
    Open3270View(true);
}

// Only the view and the menus go back; the screen and the flags stay, so
// that binary mode granted again re-enters without a new terminal type. The
// rows follow the configured type again, as anywhere outside 3270 mode.
void ReturnToLineMode() {
    MainWindow.ConnectionState = LineMode;
    FollowTerminalType();
    View().ReturnedToLineMode();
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
