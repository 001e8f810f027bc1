// Qt key events into the old keyboard messages. The virtual key and the
// scan code (PC set 1, as on a US keyboard) follow from key() and the
// keypad modifier; only the typed character itself comes from text().
#include "platform/key_translation.h"

#include "platform/character_set.h"
#include "platform/keyboard_state.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace plat {

namespace {

// Virtual keys of the main block that the program's header does not name.
enum : unsigned {
    VK_OEM_1 = 0xBA, // ; :
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, // / ?
    VK_OEM_3 = 0xC0, // ` ~
    VK_OEM_4 = 0xDB, // [ {
    VK_OEM_5 = 0xDC, // backslash |
    VK_OEM_6 = 0xDD, // ] }
    VK_OEM_7 = 0xDE, // ' "
    VK_LWIN = 0x5B,
    VK_APPS = 0x5D,
};

struct KeyCode {
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
    bool extended = false;
};

struct KeyEntry {
    int qtKey;
    KeyCode code;
};

// Keys outside the numeric keypad. The grey cursor block is "extended".
constexpr KeyEntry MainKeys[] = {
    {Qt::Key_Escape, {VK_ESCAPE, 0x01}},
    {Qt::Key_Backspace, {VK_BACK, 0x0E}},
    {Qt::Key_Tab, {VK_TAB, 0x0F}},
    {Qt::Key_Backtab, {VK_TAB, 0x0F}},
    {Qt::Key_Return, {VK_RETURN, 0x1C}},
    {Qt::Key_Enter, {VK_RETURN, 0x1C, true}},
    {Qt::Key_Space, {VK_SPACE, 0x39}},
    {Qt::Key_Shift, {VK_SHIFT, 0x2A}},
    {Qt::Key_Control, {VK_CONTROL, 0x1D}},
    {Qt::Key_Alt, {VK_MENU, 0x38}},
    {Qt::Key_Meta, {VK_LWIN, 0x5B, true}},
    {Qt::Key_Menu, {VK_APPS, 0x5D, true}},
    {Qt::Key_CapsLock, {VK_CAPITAL, 0x3A}},
    {Qt::Key_NumLock, {VK_NUMLOCK, 0x45, true}},
    {Qt::Key_ScrollLock, {VK_SCROLL, 0x46}},
    {Qt::Key_Pause, {VK_PAUSE, 0x45}},
    {Qt::Key_Print, {VK_SNAPSHOT, 0x37, true}},
    {Qt::Key_Insert, {VK_INSERT, 0x52, true}},
    {Qt::Key_Delete, {VK_DELETE, 0x53, true}},
    {Qt::Key_Home, {VK_HOME, 0x47, true}},
    {Qt::Key_End, {VK_END, 0x4F, true}},
    {Qt::Key_PageUp, {VK_PRIOR, 0x49, true}},
    {Qt::Key_PageDown, {VK_NEXT, 0x51, true}},
    {Qt::Key_Left, {VK_LEFT, 0x4B, true}},
    {Qt::Key_Up, {VK_UP, 0x48, true}},
    {Qt::Key_Right, {VK_RIGHT, 0x4D, true}},
    {Qt::Key_Down, {VK_DOWN, 0x50, true}},
    {Qt::Key_Clear, {VK_CLEAR, 0x4C}},
    // Punctuation, unshifted and shifted, by its place on a US keyboard.
    {Qt::Key_Minus, {VK_OEM_MINUS, 0x0C}},
    {Qt::Key_Underscore, {VK_OEM_MINUS, 0x0C}},
    {Qt::Key_Equal, {VK_OEM_PLUS, 0x0D}},
    {Qt::Key_Plus, {VK_OEM_PLUS, 0x0D}},
    {Qt::Key_BracketLeft, {VK_OEM_4, 0x1A}},
    {Qt::Key_BraceLeft, {VK_OEM_4, 0x1A}},
    {Qt::Key_BracketRight, {VK_OEM_6, 0x1B}},
    {Qt::Key_BraceRight, {VK_OEM_6, 0x1B}},
    {Qt::Key_Semicolon, {VK_OEM_1, 0x27}},
    {Qt::Key_Colon, {VK_OEM_1, 0x27}},
    {Qt::Key_Apostrophe, {VK_OEM_7, 0x28}},
    {Qt::Key_QuoteDbl, {VK_OEM_7, 0x28}},
    {Qt::Key_QuoteLeft, {VK_OEM_3, 0x29}},
    {Qt::Key_AsciiTilde, {VK_OEM_3, 0x29}},
    {Qt::Key_Backslash, {VK_OEM_5, 0x2B}},
    {Qt::Key_Bar, {VK_OEM_5, 0x2B}},
    {Qt::Key_Comma, {VK_OEM_COMMA, 0x33}},
    {Qt::Key_Less, {VK_OEM_COMMA, 0x33}},
    {Qt::Key_Period, {VK_OEM_PERIOD, 0x34}},
    {Qt::Key_Greater, {VK_OEM_PERIOD, 0x34}},
    {Qt::Key_Slash, {VK_OEM_2, 0x35}},
    {Qt::Key_Question, {VK_OEM_2, 0x35}},
    {Qt::Key_Exclam, {'1', 0x02}},
    {Qt::Key_At, {'2', 0x03}},
    {Qt::Key_NumberSign, {'3', 0x04}},
    {Qt::Key_Dollar, {'4', 0x05}},
    {Qt::Key_Percent, {'5', 0x06}},
    {Qt::Key_AsciiCircum, {'6', 0x07}},
    {Qt::Key_Ampersand, {'7', 0x08}},
    {Qt::Key_Asterisk, {'8', 0x09}},
    {Qt::Key_ParenLeft, {'9', 0x0A}},
    {Qt::Key_ParenRight, {'0', 0x0B}},
};

// Keys that carry Qt::KeypadModifier; with Num Lock off the digits arrive
// as cursor keys, and 5 as Clear.
constexpr KeyEntry KeypadKeys[] = {
    {Qt::Key_Plus, {VK_ADD, 0x4E}},           {Qt::Key_Minus, {VK_SUBTRACT, 0x4A}},
    {Qt::Key_Asterisk, {VK_MULTIPLY, 0x37}},  {Qt::Key_Slash, {VK_DIVIDE, 0x35, true}},
    {Qt::Key_Period, {VK_DECIMAL, 0x53}},     {Qt::Key_Comma, {VK_DECIMAL, 0x53}},
    {Qt::Key_Enter, {VK_RETURN, 0x1C, true}}, {Qt::Key_Return, {VK_RETURN, 0x1C, true}},
    {Qt::Key_0, {VK_NUMPAD0, 0x52}},          {Qt::Key_1, {VK_NUMPAD0 + 1, 0x4F}},
    {Qt::Key_2, {VK_NUMPAD0 + 2, 0x50}},      {Qt::Key_3, {VK_NUMPAD0 + 3, 0x51}},
    {Qt::Key_4, {VK_NUMPAD0 + 4, 0x4B}},      {Qt::Key_5, {VK_NUMPAD0 + 5, 0x4C}},
    {Qt::Key_6, {VK_NUMPAD0 + 6, 0x4D}},      {Qt::Key_7, {VK_NUMPAD0 + 7, 0x47}},
    {Qt::Key_8, {VK_NUMPAD0 + 8, 0x48}},      {Qt::Key_9, {VK_NUMPAD0 + 9, 0x49}},
    {Qt::Key_Insert, {VK_INSERT, 0x52}},      {Qt::Key_Delete, {VK_DELETE, 0x53}},
    {Qt::Key_Home, {VK_HOME, 0x47}},          {Qt::Key_End, {VK_END, 0x4F}},
    {Qt::Key_PageUp, {VK_PRIOR, 0x49}},       {Qt::Key_PageDown, {VK_NEXT, 0x51}},
    {Qt::Key_Left, {VK_LEFT, 0x4B}},          {Qt::Key_Up, {VK_UP, 0x48}},
    {Qt::Key_Right, {VK_RIGHT, 0x4D}},        {Qt::Key_Down, {VK_DOWN, 0x50}},
    {Qt::Key_Clear, {VK_CLEAR, 0x4C}},
};

// Scan codes of the letters A to Z and of the digits 0 to 9.
constexpr unsigned LetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
constexpr unsigned DigitScanCodes[10] = {0x0B, 0x02, 0x03, 0x04, 0x05,
                                         0x06, 0x07, 0x08, 0x09, 0x0A};

KeyCode Lookup(const KeyEntry* begin, const KeyEntry* end, int key) {
    for (const KeyEntry* entry = begin; entry != end; ++entry)
        if (entry->qtKey == key) return entry->code;
    return {};
}

KeyCode CodeOf(int key, bool keypad) {
    if (keypad) {
        const KeyCode code = Lookup(std::begin(KeypadKeys), std::end(KeypadKeys), key);
        if (code.virtualKey) return code;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return {static_cast<unsigned>('A' + (key - Qt::Key_A)), LetterScanCodes[key - Qt::Key_A]};
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return {static_cast<unsigned>('0' + (key - Qt::Key_0)), DigitScanCodes[key - Qt::Key_0]};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        const unsigned n = static_cast<unsigned>(key - Qt::Key_F1);
        return {VK_F1 + n, n < 10 ? 0x3B + n : 0x57 + (n - 10)};
    }
    if (key >= Qt::Key_F13 && key <= Qt::Key_F24) {
        const unsigned n = static_cast<unsigned>(key - Qt::Key_F13);
        return {VK_F13 + n, 0x64 + n};
    }
    return Lookup(std::begin(MainKeys), std::end(MainKeys), key);
}

// The control character of Ctrl with a key, or 0 when the key makes none.
unsigned ControlCharacter(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_BracketLeft:
        return 27;
    case Qt::Key_Backslash:
        return 28;
    case Qt::Key_BracketRight:
        return 29;
    default:
        return 0;
    }
}

// Characters of keys that type one whatever text() says.
unsigned KeyCharacter(int key) {
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        return 0;
    }
}

// The characters one press types, as bytes of the screen's character set.
std::vector<unsigned> CharactersOf(const QKeyEvent& event, bool control) {
    const int key = event.key();
    if (control) {
        const unsigned c = ControlCharacter(key);
        if (c) return {c};
        return {};
    }
    if (const unsigned c = KeyCharacter(key)) return {c};
    std::vector<unsigned> out;
    for (const char32_t code : event.text().toUcs4()) {
        const int b = ScreenByte(code);
        if (b < 0) continue;
        const auto c = static_cast<unsigned>(b);
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) out.push_back(c);
    }
    return out;
}

// Caps Lock and Num Lock: X11 reports them in the native modifiers as they
// were before the event; elsewhere the program counts the presses itself.
constexpr unsigned NativeLockMask = 0x02;
constexpr unsigned NativeNumLockMask = 0x10;
bool capsOn = false;
bool numOn = false;

void UpdateLockStates(const QKeyEvent& event, bool press) {
    const quint32 native = event.nativeModifiers();
    if (QGuiApplication::platformName() == QLatin1String("xcb") || native != 0) {
        capsOn = (native & NativeLockMask) != 0;
        numOn = (native & NativeNumLockMask) != 0;
    }
    if (press && !event.isAutoRepeat()) {
        if (event.key() == Qt::Key_CapsLock) capsOn = !capsOn;
        if (event.key() == Qt::Key_NumLock) numOn = !numOn;
    }
    SetLockKeyState(VK_CAPITAL, capsOn);
    SetLockKeyState(VK_NUMLOCK, numOn);
}

} // namespace

std::vector<KeyMessage> TranslateKeyEvent(const QKeyEvent& event, bool press) {
    UpdateLockStates(event, press);
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool shift = (modifiers & Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    NoteModifiers(shift, control, alt);

    const KeyCode code = CodeOf(event.key(), modifiers & Qt::KeypadModifier);
    // Alt without Ctrl (Ctrl+Alt is AltGr) and F10 are system keys.
    const bool altContext = alt && !control;
    const bool system = altContext || (code.virtualKey == VK_F10 && !control);

    unsigned keyData = code.scanCode & 0xFF;
    if (code.extended) keyData |= 0x100;
    if (altContext) keyData |= 0x2000;
    if (!press)
        keyData |= 0xC000; // previous state down, being released
    else if (event.isAutoRepeat())
        keyData |= 0x4000;
    const LParam lParam = MakeLParam(1, keyData);

    std::vector<KeyMessage> out;
    if (!press) {
        if (code.virtualKey)
            out.push_back({system ? WM_SYSKEYUP : WM_KEYUP, code.virtualKey, lParam});
        return out;
    }
    if (code.virtualKey)
        out.push_back({system ? WM_SYSKEYDOWN : WM_KEYDOWN, code.virtualKey, lParam});
    for (unsigned c : CharactersOf(event, control && !alt))
        out.push_back({altContext ? WM_SYSCHAR : WM_CHAR, c, lParam});
    return out;
}

} // namespace plat
