// The [keymap] section through the real window: key events as Qt delivers
// them (with the X keysym that tells left from right), the map first, the
// built-in keys for everything it does not name.
#include "keyboard_fixture.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/help.h"
#include "platform/key_stroke.h"
#include "platform/qt_main_window.h"
#include "resources/command_ids.h"
#include "shell/key_map.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace {

// X keysyms, passed to QKeyEvent as the native virtual key. Qt gives the same Qt::Key_Control,
// Key_Shift or Key_Alt for both sides of the keyboard, so this number alone separates Control_L
// from Control_R.
constexpr unsigned ControlL = 0xFFE3, ControlR = 0xFFE4, ShiftR = 0xFFE2, AltR = 0xFFEA;

// One row of test input. A keysym of 0 stands for an event without a native key, which is enough
// for keys that have no left and right twin.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    unsigned keysym = 0;
    const char* text = "";
};

class KeyMapTest : public ProgramTest, public ScreenHelpers {
  protected:
    void StartWithMap(const std::string& lines) {
        WriteIni("[MRX3270]\nBEEP=on\n[keymap]\n" + lines);
        ASSERT_TRUE(Start());
        InstallTestTranslation();
        MainWindow.ConnectionState = Mode3270;
        Screen.ScreenShown = 1;
        // Records the program sends arrive at the host end of the pair, where SentAid() picks them
        // up.
        CurrentSocket = sockets.program;
        LayOutStandardScreen();
        // Position 11 is the first data position of the unprotected field whose attribute sits at
        // 10.
        Screen.CursorAddress = 11;
        client = plat::MainData()->client;
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        // The descriptor belongs to the SocketPair member, which closes it in its destructor. It
        // is detached first so that the program's own teardown no longer sees a current socket.
        CurrentSocket = -1;
        ProgramTest::TearDown();
    }
    // sendEvent delivers press and release directly to the client widget, one after the other;
    // Pump() then lets queued work run before the test looks at the result.
    void Key(const KeyPress& p) {
        QKeyEvent down(QEvent::KeyPress, p.key, p.modifiers, 0, p.keysym, 0,
                       QString::fromUtf8(p.text));
        QApplication::sendEvent(client, &down);
        QKeyEvent up(QEvent::KeyRelease, p.key, p.modifiers, 0, p.keysym, 0,
                     QString::fromUtf8(p.text));
        QApplication::sendEvent(client, &up);
        Pump();
    }
    // The AID byte of the last record sent, 0 when nothing went out.
    std::uint8_t SentAid() {
        // Received() empties the host end, so this sees just what was sent since the previous
        // call, and a second call straight afterwards gives 0.
        const Bytes sent = sockets.Received();
        return sent.empty() ? 0 : sent[0];
    }

    SocketPair sockets;
    QWidget* client = nullptr;
};

constexpr std::uint8_t AidEnter = 0x7D, AidPa1 = 0x6C, AidPf2 = 0xF2, AidClear = 0x6D;

TEST_F(KeyMapTest, MappedKeysComeFirstAndTheRestWorkAsBefore) {
    // Line numbers count from the top of the file: [MRX3270] is line 1.
    StartWithMap("Control_R=Enter\n"           // line 4
                 "Return=NewLine\n"            // 5
                 "Shift+F1=PA1\n"              // 6
                 "Ctrl+K=String(\"Ab\\tx\")\n" // 7
                 "Shift_R=None\n"              // 8
                 "KP_Subtract=Clear\n");       // 9
    // The cases share one program and run in order, each starting where the last one left the
    // cursor. The String action types A and b at 11 and 12, then Tab skips the protected field to
    // 31, where the x does not move the cursor. New Line goes on to 161, as the row between is
    // protected throughout. Enter comes last because sending it locks the keyboard.
    const struct {
        KeyPress press;
        std::uint8_t aid;   // sent, or 0
        int cursor;         // afterwards, -1 not checked
        const char* screen; // Chars(11, 5) afterwards, or nullptr
    } cases[] = {
        {{Qt::Key_Control, Qt::ControlModifier, ControlL}, 0, 11, nullptr}, // left Ctrl: no map
        {{Qt::Key_Shift, Qt::ShiftModifier, ShiftR}, 0, 11, nullptr},
        {{Qt::Key_Alt, Qt::AltModifier, AltR}, 0, 11, nullptr},
        {{Qt::Key_K, Qt::ControlModifier, 0, "\x0b"}, 0, 31, "Ab___"}, // Tab skips to field 31
        {{Qt::Key_Return, Qt::NoModifier, 0, "\r"}, 0, 161, nullptr},  // New Line, nothing sent
        {{Qt::Key_Control, Qt::ControlModifier, ControlR}, AidEnter, -1, nullptr},
    };
    for (const auto& c : cases) {
        Key(c.press);
        // Reading the AID also clears the socket for the next case. The event is built again only
        // to name the key in a failure message.
        EXPECT_EQ(SentAid(), c.aid) << KeyName(plat::StrokeOf(
            QKeyEvent(QEvent::KeyPress, c.press.key, c.press.modifiers, 0, c.press.keysym, 0)));
        if (c.cursor >= 0) {
            EXPECT_EQ(Screen.CursorAddress, c.cursor);
        }
        if (c.screen) {
            EXPECT_EQ(Chars(11, 5), c.screen);
        }
    }
}

TEST_F(KeyMapTest, KeypadEnterIsNotReturnAndShiftedKeysAreTheirOwn) {
    // Return and keypad Enter are different Qt keys, so a map line for one must leave the other
    // with its built-in action. In the same way a line for Shift+F1 must not touch F2. Each row
    // has its own map and therefore needs its own start.
    const struct {
        const char* map;
        KeyPress press;
        std::uint8_t aid;
    } cases[] = {
        {"Return=NewLine\n", {Qt::Key_Enter, Qt::KeypadModifier}, AidEnter}, // built-in Enter
        {"KP_Enter=PA1\n", {Qt::Key_Enter, Qt::KeypadModifier}, AidPa1},
        {"KP_Enter=PA1\n", {Qt::Key_Return, Qt::NoModifier, 0, "\r"}, AidEnter},
        {"Shift+F1=PA1\n", {Qt::Key_F1, Qt::ShiftModifier}, AidPa1},
        {"Shift+F1=PA1\n", {Qt::Key_F2}, AidPf2},
        {"KP_Subtract=Clear\n", {Qt::Key_Minus, Qt::KeypadModifier, 0, "-"}, AidClear},
        {"Ctrl+Shift+F12=None\n", {Qt::Key_F2}, AidPf2},
    };
    for (const auto& c : cases) {
        StartWithMap(c.map);
        Key(c.press);
        EXPECT_EQ(SentAid(), c.aid) << c.map;
        // A fresh program for the next map.
        TearDown();
        // Ending on SetUp() leaves a live program for the TearDown() that the framework runs after
        // the test. The socket pair is a member and outlives the restart; SentAid() has already
        // emptied it.
        SetUp();
    }
}

TEST_F(KeyMapTest, DeleteBackspaceAndResetOnEscape) {
    StartWithMap("Backspace=DeleteBackspace\nEscape=Reset\n");
    // The letters fill 11 to 13 and leave the cursor at 14, so the Backspace removes the c and
    // stops at 13.
    QTest::keyClicks(client, "abc");
    Pump();
    Key({Qt::Key_Backspace, Qt::NoModifier, 0, "\b"});
    EXPECT_EQ(Chars(11, 5), "ab___");
    EXPECT_EQ(Screen.CursorAddress, 13);
    Screen.CursorAddress = 11; // at the field's first position there is nothing to delete
    Key({Qt::Key_Backspace, Qt::NoModifier, 0, "\b"});
    EXPECT_EQ(Chars(11, 5), "ab___");
    // Locked by hand, since Reset has to get through while other input is held back.
    Screen.KeyboardLocked = 1;
    Key({Qt::Key_Escape, Qt::NoModifier, 0, "\x1b"});
    EXPECT_EQ(Screen.KeyboardLocked, 0);
}

TEST_F(KeyMapTest, BadLinesAreReportedWithTheirNumbersAndTheRestApplies) {
    StartWithMap("Foo_Bar=Enter\n"    // 4
                 "F5=Bogus\n"         // 5
                 "just words\n"       // 6
                 "; a comment\n"      // 7
                 "F6=String(\"open\n" // 8
                 "Shift+F1=PA1\n");   // 9
    std::vector<std::string> lines(MessageLog.lines.begin(), MessageLog.lines.end());
    const std::vector<std::string> expected = {
        "Keyboard map, line 4: unknown key \"Foo_Bar\"; the line is ignored",
        "Keyboard map, line 5: unknown action \"Bogus\"; the line is ignored",
        "Keyboard map, line 6: not KEY=ACTION; the line is ignored",
        "Keyboard map, line 8: String needs its text in quotes: String(\"text\"); the line is "
        "ignored",
    };
    // Other messages may stand in the log as well, so each expected line is searched for instead
    // of comparing the whole log.
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    Key({Qt::Key_F1, Qt::ShiftModifier});
    EXPECT_EQ(SentAid(), AidPa1);
}

TEST_F(KeyMapTest, KeyboardMappingPageShowsTheMapAndTheBuiltInKeys) {
    StartWithMap("Control_R=Enter\nReturn=NewLine\nReturn=Tab\n");
    Command(IDM_KEYBOARD_MAPPING);
    EXPECT_EQ(HelpViewerPage(), "keymap");
    const std::string page = KeyMappingPage();
    EXPECT_NE(page.find("<td>Control_R</td><td>Enter</td><td>4</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Return</td><td>Tab</td><td>6</td>"), std::string::npos); // last wins
    EXPECT_EQ(page.find("<td>Return</td><td>NewLine</td>"), std::string::npos);
    EXPECT_EQ(page.find("<td>Return</td><td>Enter</td>"), std::string::npos); // overridden
    EXPECT_NE(page.find("<td>KP_Enter</td><td>Enter</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Shift+F1</td><td>PF13</td>"), std::string::npos);
}

TEST(KeyMapLines, StringTextIsUtf8OrElseIso88591) {
    // C3 A4 decodes to U+00E4 and becomes the single byte E4. E4 followed by x is not valid UTF-8,
    // so the bytes are kept. E2 82 AC is valid but decodes to U+20AC, above FF, and is refused.
    // Empty text, a bare quote inside, missing quotes and an unknown escape are refused too. The
    // lower-case "string" shows that the action's case does not matter.
    const struct {
        const char* action;
        const char* bytes; // nullptr: refused
    } cases[] = {
        {"String(\"\xC3\xA4\\\"\\n\")", "\xE4\"\n"}, // UTF-8 a umlaut, a quote, Enter
        {"string(\"\xE4x\")", "\xE4x"},              // not UTF-8: the bytes themselves
        {"String(\"\xE2\x82\xAC\")", nullptr},       // no euro sign on a 1047 screen
        {"String(\"\")", nullptr},
        {"String(\"a\"b\")", nullptr},
        {"String(abc)", nullptr},
        {"String(\"\\x\")", nullptr},
    };
    for (const auto& c : cases) {
        KeyMapEntry entry;
        std::string error;
        const bool parsed = ParseKeyMapLine("F1", c.action, entry, error);
        EXPECT_EQ(parsed, c.bytes != nullptr) << c.action << ": " << error;
        // Testing c.bytes as well keeps a null pointer out of the comparison when a line that
        // should be refused is accepted.
        if (parsed && c.bytes) {
            EXPECT_EQ(entry.text, c.bytes) << c.action;
        }
    }
}

TEST(KeyNames, ReadBackAsWritten) {
    for (const char* name :
         {"Ctrl+C", "Return", "Control_R", "Shift_L", "Alt_R", "KP_Enter", "Escape", "Shift+F1",
          "KP_Add", "Shift+KP_Enter", "F24", "Ctrl++", "Backtab"}) {
        const auto stroke = plat::ParseKeyName(name);
        ASSERT_TRUE(stroke) << name;
        // What KeyName() writes must itself parse and give the same key; the modifiers are not
        // compared here.
        EXPECT_EQ(plat::ParseKeyName(plat::KeyName(*stroke))->key, stroke->key) << name;
    }
    // "Ctrl++" above is Ctrl with the plus key, while "Ctrl+" has a modifier but no key and must
    // fail.
    for (const char* bad : {"", "Foo", "Ctrl+", "Control_X", "Hyper+A", "A,B"})
        EXPECT_FALSE(plat::ParseKeyName(bad)) << bad;
}

} // namespace
