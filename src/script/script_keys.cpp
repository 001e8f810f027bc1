// The keys: typing, editing, cursor movement and the attention keys. A
// script gets no type-ahead: a key while the keyboard is locked is an
// error, and a refused key locks the keyboard until Reset().
#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/event_loop.h"
#include "script/screen_text.h"
#include "script/script_internal.h"
#include "tn3270/inbound.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"
#include "tn3270/editing_fields.h"

#include <chrono>

namespace {

// The kind picks the path in RunNamedKey: Edit is done at once, the other two wait for the host in
// SendAttention(). AttentionWhileLocked differs in passing a keyboard the host has locked.
enum class KeyKind { Edit, Attention, AttentionWhileLocked };

struct NamedKey {
    const char* name;
    std::uint16_t code;
    KeyKind kind;
};

constexpr NamedKey NamedKeys[] = {
    {"Enter", KA_Enter, KeyKind::Attention},
    {"Clear", KA_Clear, KeyKind::Attention},
    // A real terminal takes these two while it waits for the host.
    {"SysReq", KA_SysReq, KeyKind::AttentionWhileLocked},
    {"Attn", KA_Attn, KeyKind::AttentionWhileLocked},
    {"Tab", KA_Tab, KeyKind::Edit},
    {"BackTab", KA_Backtab, KeyKind::Edit},
    {"Home", KA_Home, KeyKind::Edit},
    {"NewLine", KA_NewLine, KeyKind::Edit},
    {"EraseEOF", KA_EraseEof, KeyKind::Edit},
    {"EraseInput", KA_EraseInput, KeyKind::Edit},
    {"Delete", KA_Delete, KeyKind::Edit},
    {"BackSpace", KA_Backspace, KeyKind::Edit},
    {"Insert", KA_Insert, KeyKind::Edit},
    {"Dup", KA_Dup, KeyKind::Edit},
    {"FieldMark", KA_FieldMark, KeyKind::Edit},
    {"Left", KA_Left, KeyKind::Edit},
    {"Right", KA_Right, KeyKind::Edit},
    {"Up", KA_Up, KeyKind::Edit},
    {"Down", KA_Down, KeyKind::Edit},
};

// Counts from zero, as MoveCursor does: with 80 columns position 165 is row 2 column 5.
std::string Where(int position) {
    return "row " + std::to_string(position / Screen.ScreenColumns) + " column " +
           std::to_string(position % Screen.ScreenColumns);
}

// Whether keys reach the screen now; the reason when they do not.
bool KeysAccepted(ScriptAnswer& answer, bool whileLocked) {
    if (MainWindow.ConnectionState == NotConnected) {
        Fail(answer, "Not connected");
        return false;
    }
    // Tested before the host's lock and without regard to whileLocked, so after a refused key even
    // SysReq and Attn fail until Reset().
    if (ScriptSession.operatorError) {
        Fail(answer, OperatorErrorText);
        return false;
    }
    if (MainWindow.ConnectionState == Mode3270 && Screen.KeyboardLocked && !whileLocked) {
        Fail(answer, "Keyboard locked: the host has not unlocked it; Wait(Unlock) first");
        return false;
    }
    return true;
}

bool In3270Mode(ScriptAnswer& answer, const char* name) {
    if (MainWindow.ConnectionState == Mode3270) return true;
    Fail(answer, std::string(name) + " works in 3270 mode only; in line mode String and Enter do");
    return false;
}

// Carries out an editing key; a key the terminal refuses (it beeps) locks
// the keyboard as an operator error.
bool CarryOutEdit(std::uint16_t code, ScriptAnswer& answer, const char* name) {
    // The beep count is the sign of a refusal: unchanged means taken. The cursor is noted first
    // because the key may move it.
    const unsigned long beeps = ErrorBeepCount();
    const int at = Screen.CursorAddress;
    CarryOutKeyFunction(code, Screen.InsertMode);
    if (ErrorBeepCount() == beeps) return true;
    ScriptSession.operatorError = true;
    Fail(answer, std::string(name) + " was refused at " + Where(at));
    return false;
}

// Why a character cannot go where the cursor is.
std::string RefusalReason(unsigned ch) {
    // Explains a refusal and does not decide it; TypeOne() uses the text only after a beep. The
    // first match wins, so causes in the cursor's place come before those in the character.
    const int cursor = Screen.CursorAddress;
    const int attribute = FieldAttributeOf(cursor);
    if (IsAttributePosition(cursor)) return "the cursor is on a field attribute";
    if (FieldIsProtected(attribute)) return "the field is protected";
    if (ch < 0x20 || ch == 0x7F) return "it is a control character";
    if (FieldIsNumeric(attribute)) return "the field takes digits, minus and period only";
    if (Screen.InsertMode) return "the field is full";
    return "the terminal does not take it";
}

bool TypeOne(unsigned char ch, ScriptAnswer& answer) {
    // Line ends and tabs act as keys, so a\tb types a, moves to the next input field and types b.
    if (ch == '\n') return CarryOutEdit(KA_NewLine, answer, "New Line");
    if (ch == '\t') return CarryOutEdit(KA_Tab, answer, "Tab");
    const unsigned long beeps = ErrorBeepCount();
    // Worked out before typing, while the cursor still stands where the character is to go;
    // dropped when the terminal takes it.
    const std::string reason = RefusalReason(ch);
    const int at = Screen.CursorAddress;
    TypeChar(ch, Screen.InsertMode);
    if (ErrorBeepCount() == beeps) return true;
    ScriptSession.operatorError = true;
    std::string shown = Utf8FromScreenText(std::string(1, static_cast<char>(ch)));
    // A control character is shown in the escape form of the protocol: 0x1B splits into 1 and 11,
    // giving \x1B.
    if (ch < 0x20) shown = "\\x" + std::string(1, "0123456789ABCDEF"[ch >> 4]) +
                           "0123456789ABCDEF"[ch & 15];
    Fail(answer, "Typing \"" + shown + "\" at " + Where(at) + " was refused: " + reason);
    return false;
}

// Line mode: the text goes to the host as its bytes, a line end as CR LF; the
// host's answer is new output.
void SendLineText(const std::string& text) {
    MarkOutput();
    std::string bytes;
    for (char c : text)
        bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    SendData(CurrentSocket, reinterpret_cast<const std::uint8_t*>(bytes.data()),
             static_cast<int>(bytes.size()));
}

// Sends an attention key and waits for the host's answer: the keyboard
// unlocked, a record from the host, or the end of 3270 mode.
void SendAttention(std::uint16_t code, ScriptAnswer& answer) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // The mark has to precede the key, or a quick record would count as old and the wait below
    // would miss it.
    MarkOutput();
    CarryOutKeyFunction(code, Screen.InsertMode);
    const unsigned long mark = ScriptSession.outputMark;
    // With mark at 7, record 8 ends the wait even if it leaves the keyboard locked, so a script
    // may still need Wait(Unlock). A key that leaves the keyboard unlocked ends it at once.
    const bool answered = plat::DispatchUntil(
        [mark] {
            return !Screen.KeyboardLocked || HostWriteCount() > mark ||
                   MainWindow.ConnectionState != Mode3270;
        },
        static_cast<int>(DefaultWaitSeconds * 1000));
    answer.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A timeout is not a refused key: operatorError stays clear and a later Wait can go on.
    if (!answered)
        Fail(answer, "The host has not answered within " +
                         std::to_string(static_cast<int>(DefaultWaitSeconds)) + " seconds");
}

} // namespace

// True means that the name was a key's, not that the key worked; a failure is in answer.
bool RunNamedKey(const ScriptCommand& command, ScriptAnswer& answer) {
    for (const NamedKey& key : NamedKeys) {
        if (!SameName(command.name, key.name)) continue;
        if (!command.args.empty()) {
            Fail(answer, std::string(key.name) + " takes no arguments");
            return true;
        }
        if (!KeysAccepted(answer, key.kind == KeyKind::AttentionWhileLocked)) return true;
        // Has to come before In3270Mode(), which turns the other named keys away in line mode.
        if (key.code == KA_Enter && MainWindow.ConnectionState == LineMode) {
            SendLineText("\n");
            return true;
        }
        if (!In3270Mode(answer, key.name)) return true;
        if (key.kind == KeyKind::Edit)
            CarryOutEdit(key.code, answer, key.name);
        else
            SendAttention(key.code, answer);
        return true;
    }
    return false;
}

void RunString(const Arguments& args, ScriptAnswer& answer) {
    std::string text;
    // The whole text is converted before any of it is typed, so a character the host lacks leaves
    // the screen untouched.
    if (!ScreenTextFromUtf8(args[0], text))
        return Fail(answer, "String: the text is not UTF-8 or holds a character that the host "
                            "code page in force lacks");
    if (!KeysAccepted(answer, false)) return;
    if (MainWindow.ConnectionState == LineMode) return SendLineText(text);
    if (!In3270Mode(answer, "String")) return;
    // The first refusal stops the loop; what was typed before it stays on the screen.
    for (char c : text)
        if (!TypeOne(static_cast<unsigned char>(c), answer)) return;
}

void RunReset(const Arguments&, ScriptAnswer&) {
    // No KeysAccepted() here: this is the way out of the operator error and has to run while keys
    // are refused.
    ScriptSession.operatorError = false;
    Screen.InsertMode = 0;
    SetKeyboardIndicator(Screen.KeyboardLocked, false);
    UnlockKeyboard();
}

void RunMoveCursor(const Arguments& args, ScriptAnswer& answer) {
    int row = 0, column = 0;
    if (!ParseBoundedInt(args[0], 0, Screen.ScreenRows - 1, row) ||
        !ParseBoundedInt(args[1], 0, Screen.ScreenColumns - 1, column))
        return Fail(answer, "MoveCursor: row 0 to " + std::to_string(Screen.ScreenRows - 1) +
                                " and column 0 to " + std::to_string(Screen.ScreenColumns - 1));
    if (!KeysAccepted(answer, false) || !In3270Mode(answer, "MoveCursor")) return;
    // On a 24 by 80 screen row 23 column 79 gives 23 * 80 + 79 = 1919, the last position.
    PlaceCursor(row * Screen.ScreenColumns + column);
}

void RunPf(const Arguments& args, ScriptAnswer& answer) {
    int n = 0;
    if (!ParseBoundedInt(args[0], 1, 24, n)) return Fail(answer, "PF: a number from 1 to 24");
    if (!KeysAccepted(answer, false) || !In3270Mode(answer, "PF")) return;
    // Relies on the codes of the 24 keys being consecutive: PF(3) sends KA_F1 + 2.
    SendAttention(static_cast<std::uint16_t>(KA_F1 + n - 1), answer);
}

void RunPa(const Arguments& args, ScriptAnswer& answer) {
    int n = 0;
    if (!ParseBoundedInt(args[0], 1, 3, n)) return Fail(answer, "PA: a number from 1 to 3");
    if (!KeysAccepted(answer, false) || !In3270Mode(answer, "PA")) return;
    // The same reckoning from KA_PA1: PA(1) sends KA_PA1 itself, PA(3) the code two above it.
    SendAttention(static_cast<std::uint16_t>(KA_PA1 + n - 1), answer);
}
