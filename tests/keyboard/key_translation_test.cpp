/*
 * Checks how TranslateKeyEvent turns one Qt key event into Windows-style key messages, and how the
 * same call updates the state that GetKeyState reads. Translate builds the event, runs it through
 * and reduces the result to Expected values, which the tests compare as whole lists, so order and
 * number of messages count too. The key state is shared by the whole process and outlives a call.
 * Tests that depend on a known start therefore reset it first, and the lock key tests rely on the
 * order of their calls.
 */
#include "platform/key_translation.h"

#include "platform/keyboard_state.h"
#include "shell/program_state.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace plat;

// The low word of lParam is left out because Translate checks it for every message.
struct Expected {
    unsigned message;
    WParam wParam;
    unsigned keyData; // high word of lParam
};

// The press flag picks both the event type and the argument to TranslateKeyEvent, so the two
// agree. Scan code and virtual key are passed as 0, which means the expected scan codes must come
// from the Qt key and modifiers. Only nativeModifiers carries X11 state, and 0 stands for none.
std::vector<Expected> Translate(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                                bool press = true, bool repeat = false,
                                quint32 nativeModifiers = 0) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, 0, 0,
                    nativeModifiers, text, repeat);
    std::vector<Expected> out;
    for (const KeyMessage& m : TranslateKeyEvent(event, press)) {
        // The low word is the repeat count; it stays 1 even for auto-repeated keys.
        EXPECT_EQ(LowWord(m.lParam), 1u);
        out.push_back({m.message, m.wParam, HighWord(m.lParam)});
    }
    return out;
}

// Lets EXPECT_EQ compare whole vectors of messages; the stream operator below makes a mismatch
// readable.
bool operator==(const Expected& a, const Expected& b) {
    return a.message == b.message && a.wParam == b.wParam && a.keyData == b.keyData;
}

std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << std::hex << "{" << e.message << "," << e.wParam << "," << e.keyData << "}";
}

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Keypad = Qt::KeypadModifier;
// Flags in the high word of lParam, above the scan code in its low eight bits: Ext marks an
// extended key and AltBit says Alt is held. Page Up is 0x49 | 0x100 = 0x149, and Alt+R is 0x13 |
// 0x2000 = 0x2013. AltBit belongs to the message, Alt to the Qt event.
constexpr unsigned Ext = 0x100, AltBit = 0x2000;

TEST(KeyTranslation, KeysAndTheirMessages) {
    // A key that types gives a key-down and then a character message with the same key data. A
    // letter without a virtual key here, such as e acute, gives the character alone with key data
    // 0; a key with neither gives nothing. Alt turns both messages into their system forms, and
    // F10 is a system key even without Alt, but then lacks AltBit.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Qt's text is not simply passed on. Ctrl+R arrives as "r" and must become 18, that is 'R'
        // (0x52) less 0x40, while Ctrl+C may arrive already as 3. Ctrl+5 and Delete carry text but
        // must type nothing.
        QString text;
        // The Keypad modifier decides between keys that share a Qt code. Home on its own key has
        // Ext, while keypad 7 with Num Lock off gives the same VK_HOME and scan code 0x47 without
        // it. Enter is the other way round: the keypad's key has Ext.
        std::vector<Expected> messages;
    } cases[] = {
        {"letter", Qt::Key_A, None, "a", {{WM_KEYDOWN, 'A', 0x1E}, {WM_CHAR, 'a', 0x1E}}},
        {"capital", Qt::Key_A, Shift, "A", {{WM_KEYDOWN, 'A', 0x1E}, {WM_CHAR, 'A', 0x1E}}},
        {"latin-1 letter", Qt::Key_Eacute, None, "\u00e9", {{WM_CHAR, 0xE9, 0}}},
        {"beyond latin-1", Qt::Key_unknown, None, "\u20ac", {}},
        {"Ctrl+R", Qt::Key_R, Ctrl, "r", {{WM_KEYDOWN, 'R', 0x13}, {WM_CHAR, 18, 0x13}}},
        {"Ctrl+C from a real keyboard",
         Qt::Key_C,
         Ctrl,
         "\x03",
         {{WM_KEYDOWN, 'C', 0x2E}, {WM_CHAR, 3, 0x2E}}},
        {"Ctrl+backslash",
         Qt::Key_Backslash,
         Ctrl,
         "\x1c",
         {{WM_KEYDOWN, 0xDC, 0x2B}, {WM_CHAR, 28, 0x2B}}},
        {"Ctrl+digit types nothing", Qt::Key_5, Ctrl, "5", {{WM_KEYDOWN, '5', 0x06}}},
        {"Alt+R",
         Qt::Key_R,
         Alt,
         "r",
         {{WM_SYSKEYDOWN, 'R', 0x13 | AltBit}, {WM_SYSCHAR, 'r', 0x13 | AltBit}}},
        {"Alt+F1", Qt::Key_F1, Alt, "", {{WM_SYSKEYDOWN, VK_F1, 0x3B | AltBit}}},
        {"Alt+F4", Qt::Key_F4, Alt, "", {{WM_SYSKEYDOWN, VK_F1 + 3, 0x3E | AltBit}}},
        {"F10 is a system key", Qt::Key_F10, None, "", {{WM_SYSKEYDOWN, VK_F10, 0x44}}},
        {"Shift+F10", Qt::Key_F10, Shift, "", {{WM_SYSKEYDOWN, VK_F10, 0x44}}},
        {"Shift+F12", Qt::Key_F12, Shift, "", {{WM_KEYDOWN, VK_F12, 0x58}}},
        {"F11", Qt::Key_F11, None, "", {{WM_KEYDOWN, VK_F1 + 10, 0x57}}},
        {"Page Up", Qt::Key_PageUp, None, "", {{WM_KEYDOWN, VK_PRIOR, 0x49 | Ext}}},
        {"Page Down", Qt::Key_PageDown, None, "", {{WM_KEYDOWN, VK_NEXT, 0x51 | Ext}}},
        {"Home", Qt::Key_Home, None, "", {{WM_KEYDOWN, VK_HOME, 0x47 | Ext}}},
        {"End", Qt::Key_End, None, "", {{WM_KEYDOWN, VK_END, 0x4F | Ext}}},
        {"Left", Qt::Key_Left, None, "", {{WM_KEYDOWN, VK_LEFT, 0x4B | Ext}}},
        {"Up", Qt::Key_Up, None, "", {{WM_KEYDOWN, VK_UP, 0x48 | Ext}}},
        {"Right", Qt::Key_Right, None, "", {{WM_KEYDOWN, VK_RIGHT, 0x4D | Ext}}},
        {"Down", Qt::Key_Down, None, "", {{WM_KEYDOWN, VK_DOWN, 0x50 | Ext}}},
        {"Insert", Qt::Key_Insert, None, "", {{WM_KEYDOWN, VK_INSERT, 0x52 | Ext}}},
        {"Delete types nothing",
         Qt::Key_Delete,
         None,
         "\x7f",
         {{WM_KEYDOWN, VK_DELETE, 0x53 | Ext}}},
        {"Backspace",
         Qt::Key_Backspace,
         None,
         "\b",
         {{WM_KEYDOWN, VK_BACK, 0x0E}, {WM_CHAR, 8, 0x0E}}},
        {"Tab", Qt::Key_Tab, None, "\t", {{WM_KEYDOWN, VK_TAB, 0x0F}, {WM_CHAR, 9, 0x0F}}},
        {"Backtab", Qt::Key_Backtab, Shift, "", {{WM_KEYDOWN, VK_TAB, 0x0F}, {WM_CHAR, 9, 0x0F}}},
        {"Enter", Qt::Key_Return, None, "\r", {{WM_KEYDOWN, VK_RETURN, 0x1C}, {WM_CHAR, 13, 0x1C}}},
        {"keypad Enter",
         Qt::Key_Enter,
         Keypad,
         "\r",
         {{WM_KEYDOWN, VK_RETURN, 0x1C | Ext}, {WM_CHAR, 13, 0x1C | Ext}}},
        {"Escape",
         Qt::Key_Escape,
         None,
         "\x1b",
         {{WM_KEYDOWN, VK_ESCAPE, 0x01}, {WM_CHAR, 27, 0x01}}},
        {"Space", Qt::Key_Space, None, " ", {{WM_KEYDOWN, VK_SPACE, 0x39}, {WM_CHAR, ' ', 0x39}}},
        {"keypad plus",
         Qt::Key_Plus,
         Keypad,
         "+",
         {{WM_KEYDOWN, VK_ADD, 0x4E}, {WM_CHAR, '+', 0x4E}}},
        {"main plus", Qt::Key_Plus, Shift, "+", {{WM_KEYDOWN, 0xBB, 0x0D}, {WM_CHAR, '+', 0x0D}}},
        {"keypad minus",
         Qt::Key_Minus,
         Keypad,
         "-",
         {{WM_KEYDOWN, VK_SUBTRACT, 0x4A}, {WM_CHAR, '-', 0x4A}}},
        {"main minus", Qt::Key_Minus, None, "-", {{WM_KEYDOWN, 0xBD, 0x0C}, {WM_CHAR, '-', 0x0C}}},
        {"keypad 5, Num Lock off", Qt::Key_Clear, Keypad, "", {{WM_KEYDOWN, VK_CLEAR, 0x4C}}},
        {"keypad 7, Num Lock off", Qt::Key_Home, Keypad, "", {{WM_KEYDOWN, VK_HOME, 0x47}}},
        {"keypad 7, Num Lock on",
         Qt::Key_7,
         Keypad,
         "7",
         {{WM_KEYDOWN, VK_NUMPAD0 + 7, 0x47}, {WM_CHAR, '7', 0x47}}},
        {"Caps Lock", Qt::Key_CapsLock, None, "", {{WM_KEYDOWN, VK_CAPITAL, 0x3A}}},
        {"Num Lock", Qt::Key_NumLock, None, "", {{WM_KEYDOWN, VK_NUMLOCK, 0x45 | Ext}}},
        {"Ctrl alone", Qt::Key_Control, Ctrl, "", {{WM_KEYDOWN, VK_CONTROL, 0x1D}}},
        {"a media key", Qt::Key_VolumeUp, None, "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translate(c.key, c.modifiers, c.text), c.messages) << c.name;
        // The cases send presses without releases, and some are modifiers or lock keys, so the
        // state is reset before the next one.
        ResetAllState();
    }
}

// Bit 0x4000 says the key was already down and 0x8000 that it is going up. A repeat of A is 0x4000
// | 0x1E = 0x401E and its release 0xC000 | 0x1E = 0xC01E. Releasing F2 with Alt held adds AltBit:
// 0xC000 | 0x2000 | 0x3C = 0xE03C. A release brings no character message.
TEST(KeyTranslation, RepeatAndRelease) {
    EXPECT_EQ(Translate(Qt::Key_A, None, "a", true, true),
              (std::vector<Expected>{{WM_KEYDOWN, 'A', 0x401E}, {WM_CHAR, 'a', 0x401E}}));
    EXPECT_EQ(Translate(Qt::Key_A, None, "a", false),
              (std::vector<Expected>{{WM_KEYUP, 'A', 0xC01E}}));
    EXPECT_EQ(Translate(Qt::Key_F2, Alt, "", false),
              (std::vector<Expected>{{WM_SYSKEYUP, VK_F1 + 1, 0xE03C}}));
}

// Bit 0x8000 of GetKeyState means the key is down. Each event's modifiers replace the earlier
// ones, which is why Shift is up again after Ctrl+R.
TEST(KeyTranslation, ModifiersReachTheKeyState) {
    Translate(Qt::Key_F1, Shift, "");
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // The event itself carries no modifier, so Shift has to be derived from the key being Backtab.
    Translate(Qt::Key_Backtab, None, ""); // some keyboards report no Shift with it
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    Translate(Qt::Key_R, Ctrl, "r");
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // Leaves no modifier held for the tests that follow.
    NoteModifiers(false, false, false);
}

TEST(KeyTranslation, LockKeysCountedWithoutNativeState) {
    ResetAllState();
    // Without native state (QTest events offscreen) the presses are counted;
    // under X11 the native state always rules.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) GTEST_SKIP();
    Translate(Qt::Key_A, None, "a");
    // Bit 1 of the state is the toggle. The test compares with the value found here, so it does
    // not matter whether Caps Lock starts on or off.
    const int capsBefore = GetKeyState(VK_CAPITAL) & 1;
    Translate(Qt::Key_CapsLock, None, "");
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, capsBefore ^ 1);
    Translate(Qt::Key_CapsLock, None, "", false); // releases do not toggle
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, capsBefore ^ 1);
    Translate(Qt::Key_CapsLock, None, "", true, true); // nor do repeats
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, capsBefore ^ 1);
}

TEST(KeyTranslation, LockKeysFromTheNativeModifiers) {
    ResetAllState();
    // X11 reports the states before the event: Lock 0x02, Num Lock 0x10.
    Translate(Qt::Key_A, None, "a", true, false, 0x12);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
    // Num Lock is still on in 0x12 because the report predates this press, so the state after it
    // must be off. Taking the bits as they stand would show the lock the wrong way round until the
    // next key.
    Translate(Qt::Key_NumLock, None, "", true, false, 0x12);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
    // The same for Caps Lock: reported on, off after the press.
    Translate(Qt::Key_CapsLock, None, "", true, false, 0x02);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    // 0x01 holds neither lock bit but is not 0, the value the test above uses for no native state.
    Translate(Qt::Key_A, None, "a", true, false, 0x01); // Shift only: both off
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
}

} // namespace
