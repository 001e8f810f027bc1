// The attention keys: Enter, PF, PA, Clear, SysReq and ATTN.
#include "tn3270/aid.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/terminal_view.h"
#include "net/connection.h"
#include "telnet/tn3270e_session.h"
#include "tn3270/aid_record.h"
#include "tn3270/editing.h"
#include "tn3270/field_validation.h"

#include <array>

namespace {

// PF1 to PF24, then Enter.
constexpr std::array<std::uint8_t, 25> PfAids{
    0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0xC1,
    0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x7D,
};
constexpr std::size_t EnterIndex = 24;
constexpr int FirstPfKey = 0x70; // virtual key of F1
constexpr int LastPfKey = 0x87;  // F24

// Clear, PA1, PA2, PA3.
constexpr std::array<std::uint8_t, 4> ShortAids{0x6D, 0x6C, 0x6E, 0x6B};

constexpr std::uint8_t SysReqAid = 0xF0;
constexpr std::uint8_t SOH = 0x01, STX = 0x02, ETX = 0x03;
constexpr std::uint8_t EbcdicPercent = 0x6C, EbcdicSlash = 0x61;
constexpr std::uint8_t TelnetBreak[] = {0xFF, 0xF3}; // IAC BRK

void AppendScreenData() {
    if (IsFormatted())
        AppendModifiedFields();
    else
        AppendScreenText();
}

int ZeroOrFailure(int sent) {
    return sent == -1 ? -1 : 0;
}

// On the system screen of an SSCP-LU session Enter sends the text typed
// after the host's last output; other keys mean nothing there.
int SendSystemScreenKey(int socket, bool enter) {
    if (!enter) {
        ErrorBeep();
        return 0;
    }
    BeginRecord();
    LockKeyboard();
    AppendSystemScreenText(Tn3270e.inputStart);
    return ZeroOrFailure(SendRecord(socket));
}

} // namespace

void LockKeyboard() {
    MainWindow.BusyFlag = 1;
    Screen.KeyboardLocked = 1;
    Screen.InsertMode = 0;
    SetStatusText(50, "x SYS ");
    View().PaintStatusLine();
    const int last = Screen.ScreenSize - 1;
    Screen.CaretX = (last % Screen.ScreenColumns) * Screen.CellWidth + 1;
    Screen.CaretY = (last / Screen.ScreenColumns) * Screen.CellHeight;
    View().SetCaretPos(Screen.CaretX, Screen.CaretY);
}

void UnlockKeyboard() {
    if (!Screen.KeyboardLocked) return;
    Screen.KeyboardLocked = 0;
    // The user stops waiting for the host's answer: the menus work again
    // (a replayed attention sets the flag anew). No connect can be in
    // progress in 3270 mode.
    if (MainWindow.ConnectionState == Mode3270) MainWindow.BusyFlag = 0;
    SetKeyboardIndicator(false, Screen.InsertMode);
    View().PaintStatusLine();
    UpdateCaretPosition();
    View().SetCaretPos(Screen.CaretX, Screen.CaretY);
    ReplayTypeAhead();
}

int SendAid(int socket, int key) {
    std::size_t index = EnterIndex;
    if (key != EnterKey) {
        if (key < FirstPfKey || key > LastPfKey) return -1; // no such attention key
        index = static_cast<std::size_t>(key - FirstPfKey);
    }
    if (Tn3270e.systemScreen) return SendSystemScreenKey(socket, index == EnterIndex);
    if (!Screen.TransparentReplyPending && !MandatoryFieldsComplete()) return -1;
    BeginRecord();
    LockKeyboard();
    if (Screen.TransparentReplyPending) return TransparentAidReply(socket);
    Screen.LastAid = PfAids[index];
    AppendByte(Screen.LastAid);
    AppendAddress(Screen.CursorAddress);
    AppendScreenData();
    return ZeroOrFailure(SendRecord(socket));
}

int SendShortAid(int socket, int which) {
    if (which < ShortAidClear || which > ShortAidPA3) return -1;
    if (Tn3270e.systemScreen) {
        // The system screen takes text only; Clear empties it for new input.
        if (which != ShortAidClear) return SendSystemScreenKey(socket, false);
        ClearScreenModel();
        Tn3270e.inputStart = 0;
        View().RepaintScreen();
        return 0;
    }
    Screen.LastAid = ShortAids[static_cast<std::size_t>(which)];
    if (Screen.TransparentReplyPending) return TransparentAidReply(socket);
    // The window shows the cleared screen with the host's next write.
    if (which == ShortAidClear) ClearScreenModel();
    LockKeyboard();
    BeginRecord();
    AppendByte(Screen.LastAid);
    return ZeroOrFailure(SendRecord(socket));
}

int SendSysReq(int socket) {
    if (SendTn3270eSysReq(socket)) {
        LockKeyboard();
        return 0;
    }
    Screen.LastAid = SysReqAid;
    LockKeyboard();
    // The test-request record: SOH % / STX, the data, ETX.
    BeginRecord();
    for (std::uint8_t b : {SOH, EbcdicPercent, EbcdicSlash, STX})
        AppendByte(b);
    AppendScreenData();
    AppendByte(ETX);
    return SendRecord(socket);
}

int SendAttn(int socket) {
    LockKeyboard();
    if (SendTn3270eAttention(socket)) return 0;
    return SendData(socket, TelnetBreak, sizeof TelnetBreak);
}
