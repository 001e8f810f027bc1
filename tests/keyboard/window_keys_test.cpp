// Keys typed into the real main window on the offscreen platform: the Qt
// key translation, the window procedure and the routing together.
#include "keyboard_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/message_box.h"
#include "platform/qt_main_window.h"
#include "support/program_fixture.h"

#include <QTest>

namespace {

// Telnet's end-of-record mark, IAC EOR, which closes each record the program sends.
const Bytes EOR{0xFF, 0xEF};

// The connection state is set by hand rather than negotiated, and one end of a socket pair stands
// for the connection, so a test reads from the other end exactly what a key sent.
class WindowKeysTest : public ProgramTest, public ScreenHelpers {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        WriteIni("[MRX3270]\nBEEP=on\n");
        ASSERT_TRUE(Start());
        InstallTestTranslation();
        MainWindow.ConnectionState = Mode3270;
        Screen.ScreenShown = 1;
        // Whatever the program sends now lands in the pair, where sockets.Received() picks it up.
        CurrentSocket = sockets.program;
        LayOutStandardScreen();
        Screen.CursorAddress = 11;
        client = plat::MainData()->client;
        ASSERT_NE(client, nullptr);
        // The beep counter runs on across the program, so Beeps() subtracts this reading, and
        // counts within a test add up from here.
        beeps = plat::BeepCount();
    }
    void TearDown() override {
        // The pair is a member and outlives TearDown, so the global lets go of its descriptor
        // before the base class cleans up.
        CurrentSocket = -1;
        ProgramTest::TearDown();
    }
    void Click(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(client, key, modifiers);
        Pump();
    }
    void Type(const char* text) {
        QTest::keyClicks(client, text);
        Pump();
    }
    int Beeps() const { return plat::BeepCount() - beeps; }

    SocketPair sockets;
    QWidget* client = nullptr;
    int beeps = 0;
};

TEST_F(WindowKeysTest, TypingIntoFieldsAndEnter) {
    Type("ABCDE"); // fills the field and skips to the numeric one
    EXPECT_EQ(Chars(11, 5), "ABCDE");
    EXPECT_EQ(Screen.CursorAddress, 31);
    Type("x");
    EXPECT_EQ(Beeps(), 1); // a numeric field takes no letters
    Type("42");
    EXPECT_EQ(Chars(31, 2), "42");
    // The cursor stands at 33 after "42", so going back first reaches the start of the same field,
    // 31, and only the second press reaches 11. Qt may report Shift+Tab as either key code, so
    // both are tried.
    Click(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Screen.CursorAddress, 31);
    Click(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Screen.CursorAddress, 11);
    // End goes one past the last character: five from 11 end at 15, hence 16.
    Click(Qt::Key_End);
    EXPECT_EQ(Screen.CursorAddress, 16);
    Click(Qt::Key_Home);
    Click(Qt::Key_Right);
    Click(Qt::Key_Delete);
    EXPECT_EQ(Chars(11, 5), "ACDE_");
    Click(Qt::Key_Return);
    // The cursor address comes first: Right moved it from 11 to 12 and Delete left it there. Each
    // changed field follows behind its own address, without the position that Delete emptied.
    EXPECT_EQ(sockets.Received(), Concat({{0x7D},
                                          Address(12),
                                          {0x11},
                                          Address(11),
                                          {0xC1, 0xC3, 0xC4, 0xC5},
                                          {0x11},
                                          Address(31),
                                          {0xF4, 0xF2},
                                          EOR}));
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "x SYS ");
}

TEST_F(WindowKeysTest, ProtectedFieldsRefuseAndKeypadKeysAreNotTyped) {
    Screen.CursorAddress = 3;
    Type("Q");
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Chars(1, 9), "PROTECTED");
    Screen.CursorAddress = 11;
    Click(Qt::Key_Plus, Qt::ShiftModifier); // the main keyboard's plus
    EXPECT_EQ(Chars(11, 1), "+");
    // Typing the plus moved the cursor to 12, so this erases from there on and the plus stays.
    // Only after the cursor is put back at 11 does the same key remove it.
    Click(Qt::Key_Minus, Qt::KeypadModifier); // Erase EOF
    EXPECT_EQ(Chars(11, 1), "+");
    Screen.CursorAddress = 11;
    Click(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(Chars(11, 1), "_");
    Click(Qt::Key_Plus, Qt::KeypadModifier); // Clear
    // Clear sends its key code alone, with no cursor address or field data.
    EXPECT_EQ(sockets.Received(), (Bytes{0x6D, 0xFF, 0xEF}));
    EXPECT_FALSE(IsFormatted());
}

TEST_F(WindowKeysTest, FunctionKeysAndAltKeys) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Only the first byte, the one that names the key, is compared; the cursor and fields
        // behind it don't matter here.
        Bytes start;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, {0xF1}},          {Qt::Key_F12, Qt::ShiftModifier, {0x4C}},
        {Qt::Key_F10, Qt::NoModifier, {0x7A}},         {Qt::Key_PageUp, Qt::NoModifier, {0xF7}},
        {Qt::Key_PageDown, Qt::ShiftModifier, {0xC8}}, {Qt::Key_F1, Qt::AltModifier, {0x6C}},
        {Qt::Key_F3, Qt::AltModifier, {0x6B}},
    };
    for (const auto& c : cases) {
        // Each of these keys locks the keyboard, and a locked keyboard would queue the next one
        // instead of sending it.
        Screen.KeyboardLocked = 0;
        Click(c.key, c.modifiers);
        const Bytes sent = sockets.Received();
        ASSERT_FALSE(sent.empty()) << c.key;
        EXPECT_EQ(sent.front(), c.start.front()) << c.key;
    }
}

TEST_F(WindowKeysTest, TypeAheadWhileLockedReplayedAfterReset) {
    Click(Qt::Key_Return);
    // Takes the Enter record out of the socket, so that the later check for silence sees only what
    // the queued keys send.
    sockets.Received();
    ASSERT_EQ(Screen.KeyboardLocked, 1);
    Type("XY");
    Click(Qt::Key_F3, Qt::AltModifier); // queued: PA3
    Type("Z");
    EXPECT_EQ(Chars(11, 3), "___");
    EXPECT_TRUE(sockets.Received().empty());
    // Reset replays the queue in order until a key locks the keyboard again: X and Y are typed,
    // PA3 is sent, and Z stays queued for the next reset.
    Click(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Chars(11, 2), "XY");
    EXPECT_EQ(sockets.Received(), (Bytes{0x6B, 0xFF, 0xEF}));
    EXPECT_EQ(Screen.KeyboardLocked, 1); // PA3 locked again; Z still waits
    Click(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(Screen.KeyboardLocked, 0);
    EXPECT_EQ(Chars(11, 3), "XYZ");
}

TEST_F(WindowKeysTest, EscapeThenLetterSelectsAnOperation) {
    Click(Qt::Key_Escape);
    Type("v");
    EXPECT_EQ(sockets.Received(), (Bytes{0x01, 0x6C, 0x61, 0x02, 0x03, 0xFF, 0xEF}));
    Screen.KeyboardLocked = 0;
    Click(Qt::Key_Escape);
    Type("q");
    EXPECT_EQ(Beeps(), 1);
    // Neither letter reached the field: after Escape a letter is taken as a choice, even one that
    // selects nothing and only beeps.
    EXPECT_EQ(Chars(11, 1), "_");
}

TEST_F(WindowKeysTest, InsertModeFromTheKeyboard) {
    Text(11, "bcd");
    Click(Qt::Key_Insert);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "INSERT");
    Type("a");
    EXPECT_EQ(Chars(11, 5), "abcd_");
    // The second press leaves insert mode. The cursor stands at 12 after the "a", so X overwrites
    // the b there instead of pushing it right.
    Click(Qt::Key_Insert);
    Type("X");
    EXPECT_EQ(Chars(11, 5), "aXcd_");
}

} // namespace
