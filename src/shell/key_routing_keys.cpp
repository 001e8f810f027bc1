// The four keyboard messages to 3270 operations: keys by virtual-key code,
// characters by their code, queued while the keyboard is locked.
#include "core/key_refusal.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/caret.h"
#include "platform/keyboard_state.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/key_routing.h"
#include "shell/render.h"
#include "shell/selection.h"
#include "shell/status_row.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"

namespace {

using namespace plat;

constexpr unsigned ScanCodeR = 0x13;
constexpr unsigned ScanCodeKeypadPlus = 0x4E;
constexpr unsigned ScanCodeKeypadMinus = 0x4A;
// Bit 29 of a key message's lParam is the context code, set while Alt is held down.
constexpr LParam AltContextBit = LParam{1} << 29;
// Shift raises a PF key by twelve: F1 is PF1 and Shift+F1 is PF13.
constexpr int ShiftedPf = 12;
constexpr unsigned VkF11 = VK_F1 + 10;

bool Held(unsigned virtualKey) {
    // The high bit tells whether the key is down; the low bit, read by Toggled, tells whether a
    // lock key is switched on.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

bool Toggled(unsigned virtualKey) {
    return (GetKeyState(virtualKey) & 0x01) != 0;
}

bool InMode3270() {
    return MainWindow.ConnectionState == Mode3270;
}

// Keys whose operation is a KeyAction code, with and without Shift.
struct KeyAction {
    unsigned virtualKey;
    std::uint16_t plain;
    std::uint16_t shifted;
};

constexpr KeyAction KeyActions[] = {
    {VK_BACK, KA_Backspace, KA_Backspace},
    {VK_TAB, KA_Tab, KA_Backtab},
    {VK_RETURN, KA_Enter, KA_Enter},
    {VK_SPACE, KA_Space, KA_Space},
    {VK_PRIOR, KA_F1 + 6, KA_F1 + 6 + ShiftedPf}, // PF7, PF19
    {VK_NEXT, KA_F1 + 7, KA_F1 + 7 + ShiftedPf},  // PF8, PF20
    {VK_END, KA_End, KA_End},
    {VK_HOME, KA_Home, KA_Home},
    {VK_LEFT, KA_Left, KA_Left},
    {VK_UP, KA_Up, KA_Up},
    {VK_RIGHT, KA_Right, KA_Right},
    {VK_DOWN, KA_Down, KA_Down},
    {VK_INSERT, KA_Insert, KA_Insert},
    {VK_DELETE, KA_Delete, KA_Delete},
    {VK_ADD, KA_Clear, KA_Clear},
    {VK_SUBTRACT, KA_KeypadMinus, KA_KeypadMinus},
};

// Keys that are part of the table but do nothing.
constexpr unsigned InertKeys[] = {
    VK_SHIFT, VK_MULTIPLY, VK_DECIMAL, VK_DIVIDE,  VK_SEPARATOR, VK_CANCEL, VK_MENU,
    VK_PAUSE, VK_SELECT,   VK_PRINT,   VK_EXECUTE, VK_SNAPSHOT,  VK_SCROLL,
};

bool IsInertKey(unsigned key) {
    // The keypad digits do nothing as keys because their characters arrive separately as WM_CHAR
    // and are typed there.
    if ((key >= VK_NUMPAD0 && key <= VK_NUMPAD9) || (key >= VK_F13 && key <= VK_F16)) return true;
    for (unsigned inert : InertKeys)
        if (inert == key) return true;
    return false;
}

void ShowLockIndicator(unsigned virtualKey, int column, const char* on, const char* off) {
    // The off text is blanks of the same width, so it wipes the word. The text is set even while
    // the keyboard is locked; only the painting is left out then.
    SetStatusText(column, Toggled(virtualKey) ? on : off);
    if (!Screen.KeyboardLocked) PaintStatusLine();
}

// The keys of the table that are not KeyAction codes; false for other keys.
bool SpecialKey(unsigned key) {
    switch (key) {
    case VK_ESCAPE:
        // While locked, Esc is queued to keep its place among the keys typed ahead. Otherwise it
        // only sets the flag, which OnChar uses up with the next character.
        if (Screen.KeyboardLocked)
            QueueKeyAction(KA_Escape);
        else
            KeyRouting.EscapePrefix = 1;
        return true;
    case VK_CLEAR:
        // The display is switched only while unlocked, but the window is redrawn either way.
        if (!Screen.KeyboardLocked) Screen.ScreenShown = Screen.ScreenShown ? 0 : 1;
        InvalidateWindow(MainWindow.window, true);
        return true;
    case VK_CAPITAL:
        ShowLockIndicator(VK_CAPITAL, 40, "CAPS", "    ");
        return true;
    case VK_NUMLOCK:
        ShowLockIndicator(VK_NUMLOCK, 45, "NUM", "   ");
        return true;
    default:
        return IsInertKey(key);
    }
}

// Whether the key belongs to the table (and so moves the caret afterwards).
bool DispatchKey(unsigned key) {
    const bool shift = Held(VK_SHIFT);
    if (key >= VK_F1 && key <= VK_F12) {
        // The codes of the PF keys lie 1000 above the virtual-key codes: F3 is 114, so 1114, and
        // with Shift 1126, which is PF15.
        RunOrQueueKeyAction(static_cast<std::uint16_t>(1000 + key + (shift ? ShiftedPf : 0)));
        return true;
    }
    for (const KeyAction& action : KeyActions) {
        if (action.virtualKey == key) {
            RunOrQueueKeyAction(shift ? action.shifted : action.plain);
            return true;
        }
    }
    return SpecialKey(key);
}

// The window's own keys, chosen not to take a key the host needs: Copy and
// Paste with Ctrl+Shift or on Insert, Reconnect, Full Screen.
struct Shortcut {
    unsigned virtualKey;
    bool control, shift;
    int commandId;
};

constexpr Shortcut Shortcuts[] = {
    {'C', true, true, IDM_COPY},        {'V', true, true, IDM_PASTE},
    {VK_INSERT, true, false, IDM_COPY}, {VK_INSERT, false, true, IDM_PASTE},
    {'R', true, true, IDM_RECONNECT},   {VkF11, true, false, IDM_FULL_SCREEN},
};

// Whether the key is a shortcut that is in force now. Reconnect stands
// aside in a 3270 session, where Ctrl+Shift+R stays Reset; F11 alone
// makes the window full screen wherever it is not PF11.
bool RunShortcut(unsigned key) {
    // Both modifiers must match exactly, so Ctrl+Shift+Insert is neither Copy nor Paste.
    const bool control = Held(VK_CONTROL), shift = Held(VK_SHIFT);
    int command = 0;
    for (const Shortcut& s : Shortcuts)
        if (s.virtualKey == key && s.control == control && s.shift == shift) command = s.commandId;
    if (key == VkF11 && !control && !InMode3270()) command = IDM_FULL_SCREEN;
    if (command == 0) return false;
    // These refusals come before any state is touched, so the key goes on to the ordinary handling
    // as if no shortcut had been looked for.
    if (command == IDM_RECONNECT && InMode3270()) return false;
    if (command == IDM_PASTE && !InMode3270()) return false;
    ClearKeyRefusal();
    ClearLogNotice();
    // Only the letters are followed by a WM_CHAR. If Insert or F11 set the flag, it would swallow
    // the next character typed.
    KeyRouting.ShortcutCharPending = key >= 'A' && key <= 'Z';
    // A disabled command beeps but still counts as handled, so the key does not fall through to
    // the host.
    if (plat::IsMenuCommandEnabled(MainWindow.window, command))
        SendMessage(MainWindow.window, WM_COMMAND, static_cast<WParam>(command), 0);
    else
        ErrorBeep();
    return true;
}

bool OnKeyDown(WParam wParam, LParam lParam) {
    const auto key = static_cast<unsigned>(wParam);
    // A new key press drops a mark whose character never came. Ctrl and Shift are left out because
    // they produce no character of their own.
    if (key != VK_CONTROL && key != VK_SHIFT) KeyRouting.ShortcutCharPending = 0;
    // Comes before the mode test, since most shortcuts also work without a 3270 session.
    if (RunShortcut(key)) return true;
    if (!InMode3270()) return false;
    // Ctrl and Shift alone do nothing: a selection waits for Ctrl+Shift+C.
    if (key == VK_CONTROL || key == VK_SHIFT) return true;
    KeyRouting.ResetCharPending = 0;
    ClearKeyRefusal();
    ClearLogNotice();
    ClearSelection();
    // Only a locked keyboard is reset on the key-down; otherwise Ctrl+R waits for its character 18
    // in OnChar. The mark set here stops that character from resetting again.
    if (Screen.KeyboardLocked && Held(VK_CONTROL) && HighWord(lParam) == ScanCodeR) {
        KeyboardReset();
        KeyRouting.ResetCharPending = 1;
        return true;
    }
    // Letters and other keys outside the table give false and do nothing yet; their work is done
    // when the WM_CHAR arrives.
    if (DispatchKey(key)) SetCaretPos(Screen.CaretX, Screen.CaretY);
    RefreshCursorPosition();
    return true;
}

bool OnSysKeyDown(WParam wParam, LParam lParam) {
    if (!InMode3270()) return false;
    const auto key = static_cast<unsigned>(wParam);
    const bool alt = (lParam & AltContextBit) != 0;
    // Zero means no 3270 meaning. F10 needs its own case because Windows sends it as a system key
    // even without Alt; with Shift it gives 1000 + 121 + 12 = 1133, which is PF22.
    std::uint16_t code = 0;
    if (alt && key >= VK_F1 && key <= VK_F1 + 2)
        code = static_cast<std::uint16_t>(KA_PA1 + (key - VK_F1)); // Alt+F1..F3: PA1..PA3
    else if (key == VK_F10)
        code = static_cast<std::uint16_t>(1000 + VK_F10 + (Held(VK_SHIFT) ? ShiftedPf : 0));
    if (code == 0) return false; // Alt+F4, menu keys: the platform's meaning
    ClearKeyRefusal();
    ClearLogNotice();
    ClearSelection();
    RunOrQueueKeyAction(code);
    SetCaretPos(Screen.CaretX, Screen.CaretY);
    RefreshCursorPosition();
    return true;
}

bool OnSysChar(WParam wParam) {
    // Alt+R arrives as a system character. Other letters get false, so that menu access keys still
    // work.
    if (wParam != 'r' && wParam != 'R') return false;
    ClearSelection();
    KeyboardReset();
    return true;
}

struct ControlCharacter {
    unsigned ch;
    std::uint16_t code;
};

constexpr ControlCharacter ControlCharacters[] = {
    {3, KA_Clear},       // Ctrl+C
    {5, KA_KeypadMinus}, // Ctrl+E: Erase EOF
    {14, KA_NewLine},    // Ctrl+N
    {28, KA_Cent},       // Ctrl+backslash
};

bool IgnoredCharacter(unsigned ch, LParam lParam) {
    // These were carried out on their key-down, so acting on the character as well would, for
    // instance, send Enter twice.
    if (ch == 8 || ch == 9 || ch == 13 || ch == 27 || ch == 32) return true; // handled as keys
    // The scan code tells the keypad's plus and minus, which are Clear and Erase EOF, from the
    // same characters on the main keys, which are typed.
    const unsigned keyData = HighWord(lParam);
    return (ch == '+' && keyData == ScanCodeKeypadPlus) ||
           (ch == '-' && keyData == ScanCodeKeypadMinus);
}

void EscapeSelection(unsigned ch) {
    // The prefix is used up by a single character, even one that selects nothing and only beeps.
    KeyRouting.EscapePrefix = 0;
    const std::uint16_t code = EscapeSelectionCode(ch);
    if (code == 0)
        ErrorBeep();
    else
        RunOrQueueKeyAction(code);
}

bool OnChar(WParam wParam, LParam lParam) {
    // Tested before the connection mode, so that the letter of Ctrl+Shift+C is not passed on in
    // line mode either.
    if (KeyRouting.ShortcutCharPending) {
        KeyRouting.ShortcutCharPending = 0;
        return true;
    }
    if (MainWindow.ConnectionState == LineMode) {
        PostMessage(MainWindow.window, WM_LINE_CHAR, wParam, lParam);
        return true;
    }
    if (!InMode3270()) return false;
    const auto ch = static_cast<unsigned>(wParam);
    // Copied and then cleared for whatever character comes, so the mark covers only the one that
    // directly follows its key-down.
    const bool resetByKey = KeyRouting.ResetCharPending != 0;
    KeyRouting.ResetCharPending = 0;
    if (IgnoredCharacter(ch, lParam)) return true;
    ClearSelection();
    if (Held(VK_CONTROL)) {
        if (ch == 18) { // Ctrl+R
            if (!resetByKey) KeyboardReset();
            return true;
        }
        // A character not in the table goes on below instead of being refused: AltGr counts as
        // Ctrl on Windows, and the characters made with it must still be typed.
        for (const ControlCharacter& control : ControlCharacters) {
            if (control.ch == ch) {
                RunOrQueueKeyAction(control.code);
                return true;
            }
        }
    }
    if (KeyRouting.EscapePrefix) {
        EscapeSelection(ch);
        return true;
    }
    if (Screen.KeyboardLocked)
        QueueKeyAction(static_cast<std::uint16_t>(ch));
    else
        TypeChar(ch, Screen.InsertMode);
    RefreshCursorPosition();
    return true;
}

} // namespace

// Relies on a key-down arriving before its character: the first sets the pending marks in
// KeyRouting and the second uses them up.
bool RouteKey(unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_KEYDOWN:
        return OnKeyDown(wParam, lParam);
    case WM_SYSKEYDOWN:
        return OnSysKeyDown(wParam, lParam);
    case WM_SYSCHAR:
        return OnSysChar(wParam);
    case WM_CHAR:
        return OnChar(wParam, lParam);
    default:
        return false;
    }
}
