/*
 * Feeds the key router window messages built by hand, and button ids, then checks the bytes sent
 * to the host, the screen buffer, the cursor, the beeps and the type-ahead queue. With the
 * keyboard unlocked a key acts at once. With it locked most keys become codes in the queue, and
 * ReplayTypeAhead carries them out after an unlock. An attention key locks the keyboard again, so
 * tests that send several clear KeyboardLocked before each one. Modifier state, the screen, the
 * queue and the current socket are globals shared by the router and the tests, which is why the
 * helpers put the modifiers back after each message.
 */
#include "keyboard_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/keyboard_state.h"
#include "platform/win_types.h"
#include "resources/command_ids.h"
#include "shell/key_routing.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"

#include <functional>

namespace {

using namespace plat;

const Bytes EOR{0xFF, 0xEF};

class RoutingTest : public KeyboardTest {
  protected:
    // The base fixture has to run first because it provides the socket. Making that the current
    // one lets Received() read what a routed key sends.
    void SetUp() override {
        KeyboardTest::SetUp();
        CurrentSocket = socket;
        NoteModifiers(false, false, false);
    }
    void TearDown() override {
        NoteModifiers(false, false, false);
        KeyboardTest::TearDown();
    }
    // The modifiers must be noted before the message is routed, since the router takes Shift and
    // Ctrl from that state and not from the message. They are cleared afterwards so that the next
    // key starts plain. The scan argument becomes the high word of lParam, where 0x4000 marks a
    // repeat; the low word is a repeat count of 1.
    static bool Key(unsigned vk, unsigned scan = 0, bool shift = false, bool control = false) {
        NoteModifiers(shift, control, false);
        const bool handled = RouteKey(WM_KEYDOWN, vk, MakeLParam(1, scan));
        NoteModifiers(false, false, false);
        return handled;
    }
    // Windows delivers F10 as a system key even without Alt, so the Alt bit, 0x2000 in the high
    // word of lParam, is set only when alt is true. SysKey(VK_F10, false) is therefore a plain
    // F10.
    static bool SysKey(unsigned vk, bool alt, bool shift = false) {
        NoteModifiers(shift, false, alt);
        const bool handled = RouteKey(WM_SYSKEYDOWN, vk, MakeLParam(1, alt ? 0x2000u : 0u));
        NoteModifiers(false, false, false);
        return handled;
    }
    // Sends the character message alone, without the key-down that comes before it in a real
    // press. Tests can so check each half of a press by itself.
    static bool Char(unsigned ch, unsigned keyData = 0, bool control = false) {
        NoteModifiers(false, control, false);
        const bool handled = RouteKey(WM_CHAR, ch, MakeLParam(1, keyData));
        NoteModifiers(false, false, false);
        return handled;
    }
    // Puts codes straight into the queue, bypassing RouteKey, so a test can replay a code whatever
    // key would produce it.
    static void Queue(std::initializer_list<std::uint16_t> codes) {
        for (std::uint16_t code : codes)
            QueueKeyAction(code);
    }
    // A plain difference is enough because the indexes don't wrap: a drained queue starts again at
    // 0, and keys left by a stopped replay move to the front.
    static int QueuedCount() {
        return Screen.TypeAheadQueue.writeIndex - Screen.TypeAheadQueue.readIndex;
    }
    // The host's keyboard-restoring write.
    static void HostRestoresKeyboard() {
        Screen.KeyboardLocked = 0;
        ReplayTypeAhead();
    }
};

TEST_F(RoutingTest, AttentionKeysFromTheKeyboard) {
    const struct {
        const char* name;
        unsigned message, vk;
        bool shift;
        std::uint8_t aid;
    } cases[] = {
        {"Enter", WM_KEYDOWN, VK_RETURN, false, 0x7D},
        {"F1", WM_KEYDOWN, VK_F1, false, 0xF1},
        {"Shift+F12 is PF24", WM_KEYDOWN, VK_F12, true, 0x4C},
        {"Shift+F1 is PF13", WM_KEYDOWN, VK_F1, true, 0xC1},
        {"Page Up is PF7", WM_KEYDOWN, VK_PRIOR, false, 0xF7},
        {"Shift+Page Up is PF19", WM_KEYDOWN, VK_PRIOR, true, 0xC7},
        {"Page Down is PF8", WM_KEYDOWN, VK_NEXT, false, 0xF8},
        {"Shift+Page Down is PF20", WM_KEYDOWN, VK_NEXT, true, 0xC8},
        {"keypad plus is Clear", WM_KEYDOWN, VK_ADD, false, 0x6D},
        {"F10 alone is PF10", WM_SYSKEYDOWN, VK_F10, false, 0x7A},
        {"Shift+F10 is PF22", WM_SYSKEYDOWN, VK_F10, true, 0x4A},
    };
    // Only the first byte is compared, because keys such as Enter and the PF keys go on with the
    // cursor address and changed fields, whose content is not the point here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the keyboard locked. Without this the key would be queued and
        // nothing would be sent.
        Screen.KeyboardLocked = 0;
        const bool handled =
            c.message == WM_KEYDOWN ? Key(c.vk, 0, c.shift) : SysKey(c.vk, false, c.shift);
        EXPECT_TRUE(handled);
        const Bytes sent = Received();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), c.aid);
        EXPECT_EQ(Screen.KeyboardLocked, 1);
    }
    const struct {
        unsigned vk;
        std::uint8_t aid;
    } alt[] = {{VK_F1, 0x6C}, {VK_F1 + 1, 0x6E}, {VK_F1 + 2, 0x6B}};
    // Alt+F1 to Alt+F3 are PA1 to PA3. These send a short record, the AID and the end-of-record
    // mark with no cursor address or fields, so the whole record can be compared.
    for (const auto& c : alt) {
        Screen.KeyboardLocked = 0;
        EXPECT_TRUE(SysKey(c.vk, true));
        EXPECT_EQ(Received(), (Bytes{c.aid, 0xFF, 0xEF}));
    }
    Screen.KeyboardLocked = 0;
    // A false result hands the message on to the default handling, which closes the window or
    // opens the menu. Returning true here would disable both.
    EXPECT_FALSE(SysKey(VK_F1 + 3, true)); // Alt+F4 keeps its meaning
    EXPECT_FALSE(SysKey('F', true));       // so do menu mnemonics
    EXPECT_TRUE(Received().empty());
}

TEST_F(RoutingTest, KeypadPlusAndMinusAreNotTyped) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    // The scan code tells the two plus keys apart: 0x4E and 0x4A are on the keypad, 0x0D and 0x0C
    // on the main keyboard. A keypad character counts as handled but types nothing, so positions
    // 11 and 12 stay empty.
    EXPECT_TRUE(Char('+', 0x4E)); // keypad: the key already sent Clear
    EXPECT_TRUE(Char('-', 0x4A));
    EXPECT_EQ(Chars(11, 2), "__");
    EXPECT_TRUE(Char('+', 0x0D)); // main keyboard
    EXPECT_TRUE(Char('-', 0x0C));
    EXPECT_EQ(Chars(11, 2), "+-");
    // With the repeat bit the high word is 0x404E, which no longer equals 0x4E, so the plus is
    // typed at 13, where the two earlier characters left the cursor.
    EXPECT_TRUE(Char('+', 0x4E | 0x4000)); // a repeat is not the keypad's first press
    EXPECT_EQ(Chars(13, 1), "+");
    Text(11, "ABCDE");
    Screen.CursorAddress = 12;
    // The keypad minus does its work on the key-down, as Erase EOF: from cursor 12 it clears B to
    // E and keeps the A at 11.
    Key(VK_SUBTRACT, 0x4A);
    EXPECT_EQ(Chars(11, 5), "A____");
}

TEST_F(RoutingTest, CharactersKeysHandleAreIgnoredAsCharacters) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    // Backspace, Tab, Enter, Esc and Space act on their key-down. Windows also sends a character
    // for each, and acting on that too would do the work twice, so it is reported as handled and
    // dropped. Code 27 must not start the Esc prefix either.
    for (unsigned ch : {8u, 9u, 13u, 27u, 32u})
        EXPECT_TRUE(Char(ch));
    EXPECT_EQ(Chars(11, 5), "_____");
    EXPECT_EQ(Screen.CursorAddress, 11);
    EXPECT_EQ(KeyRouting.EscapePrefix, 0);
    // Space is typed by its key-down, which puts a real blank at 11 in place of the underscore
    // that an untyped position reads back as.
    Key(VK_SPACE);
    EXPECT_EQ(Chars(11, 1), " ");
}

TEST_F(RoutingTest, ControlCharacters) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    // A Ctrl combination arrives as a control code: a letter gives its place in the alphabet, so E
    // is 5, N is 14 and C is 3, and backslash gives 28.
    Char(28, 0x2B, true); // Ctrl+backslash: cent sign
    EXPECT_EQ(Chars(11, 1), "\xA2");
    Text(11, "ABCDE");
    Screen.CursorAddress = 13;
    Char(5, 0x12, true); // Ctrl+E: Erase EOF
    EXPECT_EQ(Chars(11, 5), "AB___");
    // New Line goes from 13 to the first input position on a later row. 161 is 2 * 80 + 1, the
    // second column of the third row.
    Char(14, 0x31, true); // Ctrl+N: New Line
    EXPECT_EQ(Screen.CursorAddress, 161);
    Char(3, 0x2E, true); // Ctrl+C: Clear
    EXPECT_EQ(Received(), (Bytes{0x6D, 0xFF, 0xEF}));
}

TEST_F(RoutingTest, EscapePrefixSelectsAnOperation) {
    // Esc sends and types nothing by itself. It sets EscapePrefix, and the next typed character is
    // taken as a selection: v sends the same record as the SysReq button.
    Key(VK_ESCAPE);
    EXPECT_EQ(KeyRouting.EscapePrefix, 1);
    Char('v');
    EXPECT_EQ(Received(), (Bytes{0x01, 0x6C, 0x61, 0x02, 0x03, 0xFF, 0xEF}));
    EXPECT_EQ(KeyRouting.EscapePrefix, 0);

    Screen.KeyboardLocked = 0;
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    // A character that selects nothing is used up with the prefix: one beep, nothing typed at 11.
    // The second q finds no prefix and is typed as usual.
    Key(VK_ESCAPE);
    Char('q');
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Chars(11, 1), "_");
    EXPECT_EQ(KeyRouting.EscapePrefix, 0);
    Char('q'); // the prefix is gone: typed
    EXPECT_EQ(Chars(11, 1), "q");

    const struct {
        unsigned ch;
        std::uint8_t aid;
    } cases[] = {{'z', 0x6C}, {'Z', 0x6C}, {'x', 0x6E}, {'X', 0x6E}, {'c', 0x6B}, {'C', 0x6B}};
    // z, x and c stand for PA1, PA2 and PA3 in either case, so the state of Shift or Caps Lock
    // makes no difference.
    for (const auto& c : cases) {
        Screen.KeyboardLocked = 0;
        Key(VK_ESCAPE);
        Char(c.ch);
        EXPECT_EQ(Received(), (Bytes{c.aid, 0xFF, 0xEF})) << char(c.ch);
    }
    Screen.KeyboardLocked = 0;
    Screen.CursorAddress = 12;
    Key(VK_ESCAPE);
    // Not every selection is an attention: the semicolon after Esc enters a field mark, which
    // lands in the buffer at the cursor and sends nothing.
    Char(';');
    EXPECT_EQ(Chars(12, 1), ";");
}

// The keyboard help page says which keys end the prefix: only a typed
// character does; keys that type none act and leave it waiting.
TEST_F(RoutingTest, KeysThatTypeNoCharacterLeaveTheEscPrefixWaiting) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    // The prefix has to outlive two kinds of message: key-downs that move the cursor, and
    // characters that type nothing, such as the 9 that follows Tab and the 14 of Ctrl+N. If either
    // cleared it, the final 1 would be typed at 161.
    Key(VK_ESCAPE);
    Key(VK_TAB); // to the next input field, 31
    Char(9);
    Key(VK_RIGHT);
    Char(14, 0x31, true); // Ctrl+N: New Line, to 161
    EXPECT_EQ(Screen.CursorAddress, 161);
    EXPECT_EQ(KeyRouting.EscapePrefix, 1);
    Char('1'); // a character that selects nothing: beeps, is not typed, ends the prefix
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Chars(161, 1), "_");
    EXPECT_EQ(KeyRouting.EscapePrefix, 0);
}

TEST_F(RoutingTest, LockedKeyboardQueuesAndTheSixtyFifthBeeps) {
    // The queue has 64 slots. Filling it is silent, and the next character is dropped with a beep
    // while the count stays at 64.
    Screen.KeyboardLocked = 1;
    for (int i = 0; i < 64; ++i)
        Char('A' + i % 26);
    EXPECT_EQ(Beeps(), 0);
    Char('Z');
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(QueuedCount(), 64);
    // Keys, buttons and characters all queue their codes.
    Screen.TypeAheadQueue = {};
    // Ten inputs leave eight codes, since Caps Lock and the Clear key are not queued. Keys are
    // translated before they are stored: Shift+Tab becomes Backtab, and both keypad plus and
    // Ctrl+C become Clear. Page Up gives 1118, eight below the 1126 of PF15, just as PF7 is eight
    // below PF15.
    Key(VK_TAB, 0, true);
    Key(VK_PRIOR);
    Key(VK_F1 + 2, 0, true); // Shift+F3: PF15
    Key(VK_ADD);
    Key(VK_ESCAPE);
    SysKey(VK_F1 + 2, true);
    Char(3, 0, true);
    RouteButton(IDB_ERASE_INPUT);
    Key(VK_CAPITAL);
    Key(VK_CLEAR);
    const std::uint16_t expected[] = {KA_Backtab, 1118,   1126,     KA_Clear,
                                      KA_Escape,  KA_PA3, KA_Clear, KA_EraseInput};
    // The count is asserted first, so the loop doesn't compare slots that were not filled. Slot 0
    // holds the first code because the queue was emptied just before.
    ASSERT_EQ(QueuedCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Screen.TypeAheadQueue.codes[static_cast<std::size_t>(i)], expected[i]) << i;
    EXPECT_TRUE(Received().empty());
}

TEST_F(RoutingTest, FirstSixtyFourQueuedAreReplayedInOrder) {
    // A single unprotected field from position 0 gives all 64 replayed characters room, so a gap
    // at 65 can only come from the refused 65th key.
    Field(0, 0x00);
    Screen.CursorAddress = 1;
    Screen.KeyboardLocked = 1;
    std::string typed;
    for (int i = 0; i < 65; ++i) {
        typed += static_cast<char>('a' + i % 26);
        Char(static_cast<unsigned>(typed.back()));
    }
    HostRestoresKeyboard();
    EXPECT_EQ(Chars(1, 64), typed.substr(0, 64));
    EXPECT_EQ(Chars(65, 1), "_");
    EXPECT_EQ(QueuedCount(), 0);
    // Draining sets the index back to 0, not just equal to readIndex. Otherwise the slots already
    // used would be lost to later typing.
    EXPECT_EQ(Screen.TypeAheadQueue.writeIndex, 0);
}

TEST_F(RoutingTest, ReplayKeepsItsOwnInsertState) {
    LayOutStandardScreen();
    Text(11, "xyz  ");
    Screen.CursorAddress = 11;
    Screen.KeyboardLocked = 1;
    // The A overtypes the x, giving "Ayz  ". Insert then goes on, so the space and the B push yz
    // to the right into the two trailing blanks: "A yz ", then "A Byz". Were Insert applied before
    // the A or after the B, the text would differ.
    Queue({'A', KA_Insert, KA_Space, 'B'});
    HostRestoresKeyboard();
    EXPECT_EQ(Chars(11, 5), "A Byz");
    EXPECT_EQ(Screen.InsertMode, 1);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "INSERT");
}

TEST_F(RoutingTest, ReplayedEnterStopsTheReplay) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    Screen.KeyboardLocked = 1;
    // The codes after Enter belong to the host's next screen, so the replay must not type them
    // when Enter locks the keyboard.
    Queue({'A', KA_Enter, 'B', KA_Insert});
    HostRestoresKeyboard();
    // The record holds the Enter AID, the cursor address 12, then a Set Buffer Address order to 11
    // and the changed field there, 0xC1 being an EBCDIC A.
    EXPECT_EQ(Received(), Concat({{0x7D}, Address(12), {0x11}, Address(11), {0xC1}, EOR}));
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(Chars(11, 2), "A_");
    EXPECT_EQ(QueuedCount(), 2);
    EXPECT_EQ(Screen.TypeAheadQueue.readIndex, 0); // the waiting keys move to the front
    HostRestoresKeyboard();
    EXPECT_EQ(Chars(11, 2), "AB");
    EXPECT_EQ(Screen.TypeAheadQueue.writeIndex, 0);
    EXPECT_EQ(Screen.InsertMode, 1);
}

TEST_F(RoutingTest, AStoppedReplayLeavesRoomForTheFullQueue) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    Screen.KeyboardLocked = 1;
    Queue({'A', KA_Enter, 'B'});
    HostRestoresKeyboard(); // types A, sends Enter, stops with B waiting
    ASSERT_EQ(Screen.KeyboardLocked, 1);
    const int beeps = Beeps();
    // B takes one slot, so 63 more codes must fit. Had B stayed in slot 2, behind the two codes
    // already replayed, the slots up to the end would hold only 61 more.
    for (int i = 1; i < TypeAheadCapacity; ++i)
        QueueKeyAction('C');
    EXPECT_EQ(Beeps(), beeps); // B and 63 more: all 64 slots
    EXPECT_EQ(QueuedCount(), TypeAheadCapacity);
    QueueKeyAction('D');
    EXPECT_EQ(Beeps(), beeps + 1);
    HostRestoresKeyboard();
    EXPECT_EQ(Chars(12, 4), "BCCC"); // the waiting key comes first
}

TEST_F(RoutingTest, QueueEndingInAnAttentionLeavesInsertOff) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    Screen.KeyboardLocked = 1;
    // Enter ends insert mode, so the Insert replayed before it leaves nothing behind. An Insert
    // queued after the attention would instead stay waiting and take effect at the next unlock.
    Queue({KA_Insert, 'A', KA_Enter});
    HostRestoresKeyboard();
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(Screen.TypeAheadQueue.writeIndex, 0);
    EXPECT_EQ(Screen.InsertMode, 0);
}

TEST_F(RoutingTest, ReplayedEscapeSelections) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    Screen.KeyboardLocked = 1;
    // The replay keeps the prefix from one code to the next: Esc and the semicolon become a field
    // mark at 11, Esc and q give the one beep, and B is typed normally at 12.
    Queue({KA_Escape, ';', KA_Escape, 'q', 'B'});
    HostRestoresKeyboard();
    EXPECT_EQ(Chars(11, 2), ";B");
    EXPECT_EQ(Beeps(), 1);
    Screen.KeyboardLocked = 1;
    Queue({KA_Escape, 'c', 'X'});
    HostRestoresKeyboard();
    EXPECT_EQ(Received(), (Bytes{0x6B, 0xFF, 0xEF})); // PA3, and the X waits
    EXPECT_EQ(QueuedCount(), 1);
}

TEST_F(RoutingTest, ReplayCarriesOutEveryQueuedCode) {
    LayOutStandardScreen();
    const struct {
        std::uint16_t code;
        int cursorBefore, cursorAfter;
    } moves[] = {
        {KA_Backspace, 12, 11}, {KA_Left, 12, 11},     {KA_Right, 12, 13},   {KA_Up, 92, 12},
        {KA_Down, 12, 92},      {KA_Tab, 12, 31},      {KA_Backtab, 13, 11}, {KA_End, 13, 11},
        {KA_Home, 300, 11},     {KA_NewLine, 12, 161},
    };
    // Each move runs alone through a lock, a queued code and an unlock, so one wrong target
    // doesn't upset the next. Up and Down differ by a row of 80, as 12 and 92. End goes to 11
    // because the field is empty, and Backtab from inside a field goes to its own start.
    for (const auto& m : moves) {
        Screen.CursorAddress = m.cursorBefore;
        Screen.KeyboardLocked = 1;
        Queue({m.code});
        HostRestoresKeyboard();
        EXPECT_EQ(Screen.CursorAddress, m.cursorAfter) << m.code;
    }
    const struct {
        std::uint16_t code;
        std::uint8_t first;
    } sends[] = {{KA_PageUp, 0xF7},     {KA_PageDown, 0xF8}, {KA_F1 + 23, 0x4C},
                 {KA_KeypadPlus, 0x6D}, {KA_PA1, 0x6C},      {KA_PA2, 0x6E},
                 {KA_Attn, 0xFF},       {KA_SysReq, 0x01},   {KA_Enter, 0x7D}};
    // The first byte is enough to tell the operations apart. Attn begins with 0xFF because it is a
    // Telnet command and not a 3270 record, and KA_F1 + 23 is PF24.
    for (const auto& s : sends) {
        Screen.KeyboardLocked = 1;
        Queue({s.code});
        HostRestoresKeyboard();
        const Bytes sent = Received();
        ASSERT_FALSE(sent.empty()) << s.code;
        EXPECT_EQ(sent.front(), s.first) << s.code;
    }
    Screen.KeyboardLocked = 1;
    Screen.CursorAddress = 11;
    Queue({KA_Cent, KA_Dup, 1050}); // an unknown code is a character: refused
    HostRestoresKeyboard();
    EXPECT_EQ(Chars(11, 2), "\xA2*");
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(RoutingTest, ResetUnlocksAndReplays) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    // Ctrl+R can be recognised from its key-down or from its character, code 18, and Alt+R comes
    // as a system character whose high word 0x2013 is scan code 0x13 with the Alt bit. Each route
    // has to work alone.
    const struct {
        const char* name;
        std::function<bool()> reset;
    } resets[] = {
        {"Ctrl+R key", [] { return Key('R', 0x13, false, true); }},
        {"Ctrl+R character", [] { return Char(18, 0x13, true); }},
        {"Alt+R", [] { return RouteKey(WM_SYSCHAR, 'r', MakeLParam(1, 0x2013)); }},
        {"Alt+Shift+R", [] { return RouteKey(WM_SYSCHAR, 'R', MakeLParam(1, 0x2013)); }},
        {"Reset button", [] { return RouteButton(IDB_RESET); }},
    };
    for (const auto& r : resets) {
        SCOPED_TRACE(r.name);
        Screen.KeyboardLocked = 1;
        SetStatusText(50, "x SYS ");
        // One K per round lets the final check count the replays: five resets fill positions 11 to
        // 15.
        QueueKeyAction('K');
        EXPECT_TRUE(r.reset());
        EXPECT_EQ(Screen.KeyboardLocked, 0);
        EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "      ");
        EXPECT_EQ(QueuedCount(), 0);
        // The caret has to follow the replayed K. It sits one pixel into the cell, so at column 12
        // it is at 12 * CellWidth + 1.
        EXPECT_EQ(Screen.CaretX, (Screen.CursorAddress % 80) * Screen.CellWidth + 1);
        // Unlocked, they do nothing.
        const int cursor = Screen.CursorAddress;
        // The keyboard is unlocked now, so the same input must neither move the cursor nor type an
        // R.
        r.reset();
        EXPECT_EQ(Screen.CursorAddress, cursor);
    }
    EXPECT_EQ(Chars(11, 5), "KKKKK");
    // Ctrl+R with more key data (a repeat) is not the reset key.
    Screen.KeyboardLocked = 1;
    Key('R', 0x13 | 0x4000, false, true);
    EXPECT_EQ(Screen.KeyboardLocked, 1);
}

TEST_F(RoutingTest, AltRWorksInEveryConnectionState) {
    // Without a connection other keys are passed on, but Alt+R is still taken. Alt+F returns
    // false, so the menu can have it.
    MainWindow.ConnectionState = NotConnected;
    Screen.KeyboardLocked = 1;
    EXPECT_TRUE(RouteKey(WM_SYSCHAR, 'r', MakeLParam(1, 0x2013)));
    EXPECT_EQ(Screen.KeyboardLocked, 0);
    EXPECT_FALSE(RouteKey(WM_SYSCHAR, 'f', MakeLParam(1, 0x2021)));
}

TEST_F(RoutingTest, KeysOutsideThe3270Mode) {
    MainWindow.ConnectionState = NotConnected;
    EXPECT_FALSE(Key(VK_RETURN));
    EXPECT_FALSE(Char('a'));
    EXPECT_FALSE(SysKey(VK_F10, false));
    // In line mode Enter's key-down is left to the default handling, while characters are taken
    // for the line editor. Neither may send a 3270 record or lock the keyboard.
    MainWindow.ConnectionState = LineMode;
    EXPECT_FALSE(Key(VK_RETURN));
    EXPECT_TRUE(Char('a')); // posted to the line editor
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(Screen.KeyboardLocked, 0);
}

TEST_F(RoutingTest, ClearKeyTogglesTheViewWhileUnlocked) {
    EXPECT_TRUE(Key(VK_CLEAR, 0x4C));
    EXPECT_EQ(Screen.ScreenShown, 0);
    Key(VK_CLEAR, 0x4C);
    EXPECT_EQ(Screen.ScreenShown, 1);
    // While locked the key does nothing and is not queued either, so the view doesn't flip
    // unexpectedly at a later replay.
    Screen.KeyboardLocked = 1;
    Key(VK_CLEAR, 0x4C);
    EXPECT_EQ(Screen.ScreenShown, 1);
    EXPECT_EQ(QueuedCount(), 0);
}

TEST_F(RoutingTest, InsertKeyAndLockIndicators) {
    Key(VK_INSERT);
    EXPECT_EQ(Screen.InsertMode, 1);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "INSERT");
    Key(VK_INSERT);
    EXPECT_EQ(Screen.InsertMode, 0);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "      ");

    // The router shows the toggle state it finds and doesn't flip it, so the state is set before
    // each key-down. CAPS takes columns 40 to 43 and NUM 45 to 47, so one can go out without
    // moving the other.
    SetLockKeyState(VK_CAPITAL, true);
    SetLockKeyState(VK_NUMLOCK, true);
    Key(VK_CAPITAL);
    Key(VK_NUMLOCK);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 40, 8), "CAPS NUM");
    SetLockKeyState(VK_CAPITAL, false);
    Key(VK_CAPITAL);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 40, 8), "     NUM");
    SetLockKeyState(VK_NUMLOCK, false);
    Key(VK_NUMLOCK);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 40, 8), "        ");
}

TEST_F(RoutingTest, ButtonsActAlsoWhileBusy) {
    LayOutStandardScreen();
    MainWindow.BusyFlag = 1;
    Text(11, "ABCDE");
    // The steps build on each other: Erase EOF clears 12 to 15, Dup puts its asterisk at 12, New
    // Line moves to 161 for the field mark, and Erase Input then empties the input fields again.
    Screen.CursorAddress = 12;
    EXPECT_TRUE(RouteButton(IDB_ERASE_EOF));
    EXPECT_EQ(Chars(11, 5), "A____");
    EXPECT_TRUE(RouteButton(IDB_DUP));
    EXPECT_EQ(Chars(12, 1), "*");
    EXPECT_TRUE(RouteButton(IDB_NEW_LINE));
    EXPECT_EQ(Screen.CursorAddress, 161);
    EXPECT_TRUE(RouteButton(IDB_FIELD_MARK));
    EXPECT_EQ(Chars(161, 1), ";");
    EXPECT_TRUE(RouteButton(IDB_ERASE_INPUT));
    EXPECT_EQ(Chars(11, 5), "_____");

    const struct {
        int id;
        Bytes sent;
    } sends[] = {
        {IDB_CLEAR, {0x6D, 0xFF, 0xEF}}, {IDB_PA1, {0x6C, 0xFF, 0xEF}},
        {IDB_PA2, {0x6E, 0xFF, 0xEF}},   {IDB_PA3, {0x6B, 0xFF, 0xEF}},
        {IDB_ATTN, {0xFF, 0xF3}},        {IDB_SYSREQ, {0x01, 0x6C, 0x61, 0x02, 0x03, 0xFF, 0xEF}},
    };
    // Whole records are compared. Attn is the Telnet break command alone, with no end-of-record
    // mark, while the others end in 0xFF, 0xEF.
    for (const auto& s : sends) {
        Screen.KeyboardLocked = 0;
        EXPECT_TRUE(RouteButton(s.id));
        EXPECT_EQ(Received(), s.sent) << s.id;
    }
    EXPECT_FALSE(RouteButton(IDB_LAST)); // 1813: the default window procedure
    EXPECT_FALSE(RouteButton(1800));
}

} // namespace

namespace {

// One Ctrl+R press is a key-down and a character: it must reset once, so a
// replayed attention keeps the rest of the queue for the host's answer.
TEST_F(RoutingTest, CtrlRPressResetsOnce) {
    LayOutStandardScreen();
    Screen.CursorAddress = 11;
    Screen.KeyboardLocked = 1;
    Queue({KA_Enter, 'A'});
    // Ctrl is held across both messages, as in a real press; Key and Char would release it between
    // them. The key-down replays Enter, which locks again with A waiting. A second reset from the
    // character would unlock and type A at 11, leaving the queue empty.
    NoteModifiers(false, true, false);
    RouteKey(WM_KEYDOWN, 'R', MakeLParam(1, 0x13));
    RouteKey(WM_CHAR, 18, MakeLParam(1, 0x13));
    NoteModifiers(false, false, false);
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(QueuedCount(), 1);
    EXPECT_EQ(Chars(11, 1), "_");
}

} // namespace
