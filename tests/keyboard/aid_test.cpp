/*
 * Checks, byte for byte, the records that attention keys and host read commands send, and the
 * state they leave behind. Each test puts attributes and text straight into the global Screen,
 * calls a send or reply function on the fixture's socket and compares what arrives at the other
 * end. In texts, '_' stands for a null. Expected addresses are built with the fixture's Address,
 * so most tests do not depend on the code table in use; the last one restores the built-in tables
 * and spells the bytes out.
 */
#include "keyboard_fixture.h"

#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "shell/message_log.h"
#include "tn3270/aid.h"

#include <string>

namespace {

// The Telnet end-of-record mark, IAC EOR, which closes a 3270 record. Its 0xFF is a real command
// byte and is not doubled as a 0xFF in the data is.
const Bytes EOR{0xFF, 0xEF};

class AidTest : public KeyboardTest {
  protected:
    // Copies n characters of the status line starting at column; the caller must keep column + n
    // within the line.
    static std::string Status(int column, int n) {
        return std::string(Screen.StatusLine.data() + column, static_cast<std::size_t>(n));
    }
};

TEST_F(AidTest, EnterOnAFormattedScreenWithoutModifiedFields) {
    LayOutStandardScreen();
    Screen.CursorAddress = 12;
    // Insert mode is switched on first so that the check below can tell that Enter switches it
    // off.
    Screen.InsertMode = 1;
    EXPECT_EQ(SendAid(socket, EnterKey), 0);
    EXPECT_EQ(Received(), Concat({{0x7D}, Address(12), EOR}));
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(Screen.InsertMode, 0);
    EXPECT_EQ(MainWindow.BusyFlag, 1);
    EXPECT_EQ(Screen.LastAid, 0x7D);
    EXPECT_EQ(Status(50, 6), "x SYS ");
    EXPECT_EQ(Screen.CursorAddress, 12);
    // Only the drawn caret moves, to row 23, column 79; the cursor address in the model stays 12.
    EXPECT_EQ(Screen.CaretX, 79 * Screen.CellWidth + 1); // caret on the last cell
    EXPECT_EQ(Screen.CaretY, 23 * Screen.CellHeight);
}

// Without attributes the reply has no 0x11 address orders, just the text. With yaleNulls on, a
// null before the last character goes out as 0x40; with it off, it is dropped. Nulls after the
// last character are left out in both modes, and the setting is read without regard to case.
TEST_F(AidTest, UnformattedScreenTextWithBothNullModes) {
    const struct {
        const char* yale;
        std::string text;
        Bytes data;
    } cases[] = {
        {"on", "AB", {0xC1, 0xC2}},
        {"on", "A_B", {0xC1, 0x40, 0xC2}},
        {"off", "A_B", {0xC1, 0xC2}},
        {"ON", "_A", {0x40, 0xC1}},
        {"on", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + c.yale);
        // Text from the previous case would otherwise remain, and the empty case would not be
        // empty.
        Screen.CharBuffer.fill(0);
        Settings.yaleNulls = c.yale;
        Text(0, c.text);
        Screen.CursorAddress = 0;
        SendAid(socket, EnterKey);
        EXPECT_EQ(Received(), Concat({{0x7D}, Address(0), c.data, EOR}));
    }
}

TEST_F(AidTest, ModifiedFieldsInScreenOrderWithBothNullModes) {
    for (const char* yale : {"on", "off"}) {
        SCOPED_TRACE(yale);
        Screen.AttrBuffer.fill(0);
        Screen.CharBuffer.fill(0);
        Settings.yaleNulls = yale;
        // The field's text starts at (1919 + 1) mod 1920 = 0, the top of the screen, but the reply
        // follows the order of the attributes and so puts it last.
        Field(1919, 0x01, "Z_Y");    // attribute on the last position, field from 0
        Field(100, 0x01, "AB___");   // nulls after the last character never go
        Field(106, 0x00, "SKIPPED"); // not modified
        Field(200, 0x01, "");        // modified, nothing in it
        Field(300, 0x21, "P");       // protected but modified: sent too
        Screen.CursorAddress = 101;
        SendAid(socket, 0x70); // PF1
        // The null between Z and Y is the only part that differs: E9 40 E8 with the setting on, E9
        // E8 with it off.
        const Bytes middle = IsOn(yale) ? Bytes{0x40} : Bytes{};
        EXPECT_EQ(Received(), Concat({{0xF1},
                                      Address(101),
                                      {0x11},
                                      Address(101),
                                      {0xC1, 0xC2},
                                      {0x11},
                                      Address(201),
                                      {0x11},
                                      Address(301),
                                      {0xD7},
                                      {0x11},
                                      Address(0),
                                      {0xE9},
                                      middle,
                                      {0xE8},
                                      EOR}));
        EXPECT_TRUE(Modified(100)); // the reply leaves the MDT bits alone
    }
}

TEST_F(AidTest, AidBytesOfEveryPfKey) {
    // Indexed by key code minus 0x70. The codes are not consecutive, so the table spells them out:
    // PF10 is key 0x79, index 9, and sends 0x7A.
    const std::uint8_t expected[24] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
                                       0xF9, 0x7A, 0x7B, 0x7C, 0xC1, 0xC2, 0xC3, 0xC4,
                                       0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C};
    // The keyboard is not unlocked between passes, so the loop also relies on SendAid sending
    // while it is locked.
    for (int n = 0; n < 24; ++n) {
        SendAid(socket, 0x70 + n);
        EXPECT_EQ(Received(), Concat({{expected[n]}, Address(0), EOR})) << "PF" << n + 1;
        EXPECT_EQ(Screen.LastAid, expected[n]);
    }
    EXPECT_EQ(SendAid(socket, 0x88), -1); // no such key: nothing sent
    EXPECT_TRUE(Received().empty());
}

TEST_F(AidTest, ShortAidsSendOnlyTheAid) {
    const struct {
        int which;
        std::uint8_t aid;
    } cases[] = {{ShortAidPA1, 0x6C}, {ShortAidPA2, 0x6E}, {ShortAidPA3, 0x6B}};
    LayOutStandardScreen();
    // A modified field gives the reply something to carry, so a record of just the AID shows that
    // the field data and cursor were left out on purpose.
    Screen.AttrBuffer[10] |= 0x01;
    Text(11, "ABC");
    Screen.CursorAddress = 12;
    for (const auto& c : cases) {
        // Unlocked on each pass, so that the lock found below comes from this key and not from the
        // one before.
        Screen.KeyboardLocked = 0;
        EXPECT_EQ(SendShortAid(socket, c.which), 0);
        EXPECT_EQ(Received(), (Bytes{c.aid, 0xFF, 0xEF}));
        EXPECT_EQ(Screen.KeyboardLocked, 1);
        EXPECT_EQ(Chars(11, 3), "ABC");
    }
    // A Read Buffer after PA2 reports it as the AID.
    SendShortAid(socket, ShortAidPA2);
    // Takes PA2's own record off the socket; otherwise front() would look at that and not at the
    // Read Buffer reply.
    Received();
    ReadBufferReply(socket);
    EXPECT_EQ(Received().front(), 0x6E);
}

TEST_F(AidTest, ClearNullsTheModelAndLocks) {
    LayOutStandardScreen();
    Text(11, "ABC");
    Screen.CursorAddress = 12;
    EXPECT_EQ(SendShortAid(socket, ShortAidClear), 0);
    EXPECT_EQ(Received(), (Bytes{0x6D, 0xFF, 0xEF}));
    // Clear removes the attributes as well as the characters, so no fields are left.
    EXPECT_FALSE(IsFormatted());
    EXPECT_EQ(Chars(11, 3), "___");
    EXPECT_EQ(Screen.CursorAddress, 0);
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(Screen.LastAid, 0x6D);
}

TEST_F(AidTest, SysReqAndAttn) {
    Screen.LastAid = 0x7D;
    // Attn is the bare Telnet command IAC BREAK with no end-of-record mark; the result matches the
    // two bytes sent. It locks the keyboard but leaves LastAid alone.
    EXPECT_EQ(SendAttn(socket), 2);
    EXPECT_EQ(Received(), (Bytes{0xFF, 0xF3}));
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(Screen.LastAid, 0x7D);

    Screen.KeyboardLocked = 0;
    SendSysReq(socket);
    // The SysReq record has no cursor address; modified fields, if there are any, go between 0x02
    // and 0x03.
    EXPECT_EQ(Received(), (Bytes{0x01, 0x6C, 0x61, 0x02, 0x03, 0xFF, 0xEF}));
    EXPECT_EQ(Screen.LastAid, 0xF0);
    EXPECT_EQ(Screen.KeyboardLocked, 1);

    Field(10, 0x01, "AB");
    SendSysReq(socket);
    EXPECT_EQ(Received(),
              Concat({{0x01, 0x6C, 0x61, 0x02, 0x11}, Address(11), {0xC1, 0xC2, 0x03}, EOR}));
}

TEST_F(AidTest, ReadBufferWithBothNullModes) {
    for (const char* yale : {"on", "off"}) {
        SCOPED_TRACE(yale);
        Screen.AttrBuffer.fill(0);
        Screen.CharBuffer.fill(0);
        Settings.yaleNulls = yale;
        Screen.LastAid = 0x7D;
        Screen.CursorAddress = 1;
        // Read Buffer never drops a null, since the reply must account for each position. The one
        // between A and B becomes 0x40 when the setting is on, but the one at 4, after the last
        // character, stays 0x00 in both modes.
        Field(0, 0x20, "A_B"); // stretch 1..4 then the next attribute
        Text(4, "_");
        Field(5, 0x01); // an empty stretch 6..1919: all 0x00
        const bool on = IsOn(yale);
        ReadBufferReply(socket);
        Bytes expected = Concat({{0x7D},
                                 Address(1),
                                 {0x1D, AddressCode[0x20], 0xC1},
                                 {static_cast<std::uint8_t>(on ? 0x40 : 0x00)},
                                 {0xC2, 0x00},
                                 {0x1D, AddressCode[0x01]}});
        // Positions 6 to 1919 make 1919 - 6 + 1 = 1914 nulls.
        expected.insert(expected.end(), 1914, 0x00);
        expected.insert(expected.end(), EOR.begin(), EOR.end());
        EXPECT_EQ(Received(), expected);
    }
}

TEST_F(AidTest, ReadModifiedWhileLockedLeavesEverything) {
    Field(10, 0x01, "AB");
    Screen.CursorAddress = 12;
    Screen.LastAid = 0x6C; // after PA1 the reply still carries cursor and data
    Screen.KeyboardLocked = 1;
    // Each of the three commands gets the same reply. It starts with 0x60, not with LastAid, and
    // since it changes no state the loop needs no reset.
    for (std::uint8_t command : {0x06, 0xF6, 0x6E}) {
        ReadModifiedReply(socket, command);
        EXPECT_EQ(Received(),
                  Concat({{0x60}, Address(12), {0x11}, Address(11), {0xC1, 0xC2}, EOR}));
    }
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(Screen.LastAid, 0x6C);
    EXPECT_TRUE(Modified(10));
}

TEST_F(AidTest, ByteFFIsDoubledInsideTheRecord) {
    // Makes '~' translate to 0xFF, the byte that starts a Telnet command. Sent singly within a
    // record, it would be read as a command and not as data.
    CodeTables.AsciiToEbcdic['~'] = 0xFF;
    Field(10, 0x01, "A~B");
    SendAid(socket, EnterKey);
    EXPECT_EQ(Received(),
              Concat({{0x7D}, Address(0), {0x11}, Address(11), {0xC1, 0xFF, 0xFF, 0xC2}, EOR}));
}

// Every position either an attribute or a character that becomes 0xFF: the
// longest replies a 43-row screen can need go out whole.
TEST_F(AidTest, LongestRepliesOfA43RowScreenGoOutWhole) {
    SetScreenGeometry(43);
    CodeTables.AsciiToEbcdic['~'] = 0xFF;
    for (int p = 0; p < Screen.ScreenSize; ++p)
        Text(p, "~");
    ReadBufferReply(socket);
    Bytes reply = Received();
    // 43 rows of 80 are 3440 positions at two bytes each, plus the AID and address before them and
    // the mark after: 6885 bytes.
    ASSERT_EQ(reply.size(), 3u + 2u * 3440u + 2u);
    EXPECT_EQ(Bytes(reply.end() - 4, reply.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xEF}));

    for (int p = 0; p < Screen.ScreenSize; p += 2)
        Field(p, 0x01, "~"); // 1720 modified one-position fields
    ReadModifiedReply(socket, 0x06);
    reply = Received();
    // Each field costs five bytes, 0x11, two for the address and the doubled 0xFF, so the reply is
    // 1720 * 5 + 5 = 8605 bytes.
    ASSERT_EQ(reply.size(), 3u + 1720u * 5u + 2u);
    EXPECT_EQ(Bytes(reply.end() - 7, reply.end()),
              Concat({{0x11}, Address(3439), {0xFF, 0xFF}, EOR}));
    EXPECT_EQ(Screen.SendLength, static_cast<int>(reply.size()));
}

TEST_F(AidTest, TransparentReplyAnswersTheNextAttention) {
    Text(0, "HELLO");
    Text(5, std::string(75, ' ')); // the blank padding of a transparent screen
    Screen.CursorAddress = 3;
    Screen.LastAid = 0x7D;
    Screen.TransparentReplyPending = 1;
    SendAid(socket, 0x70);
    // The text goes back as it stands on the screen, not translated to EBCDIC, and the trailing
    // blanks are cut, where an ordinary reply cuts only nulls.
    EXPECT_EQ(Received(), Concat({{0xE8}, Address(3), {'H', 'E', 'L', 'L', 'O'}, EOR}));
    EXPECT_EQ(Screen.TransparentReplyPending, 0);
    EXPECT_EQ(Screen.LastAid, 0x7D); // Enter and PF leave it
    EXPECT_EQ(Screen.KeyboardLocked, 1);

    // PA and Clear answer it too, set the AID, and neither lock nor clear.
    Screen.KeyboardLocked = 0;
    Screen.TransparentReplyPending = 1;
    // With attributes on the screen the transparent reply too carries only modified fields, so
    // HELLO is not sent again.
    Field(100, 0x01, "Ab_");
    Field(104, 0x20);
    SendShortAid(socket, ShortAidClear);
    EXPECT_EQ(Received(), Concat({{0xE8}, Address(3), {0x11}, Address(101), {'A', 'b'}, EOR}));
    EXPECT_EQ(Screen.LastAid, 0x6D);
    EXPECT_EQ(Screen.KeyboardLocked, 0);
    EXPECT_EQ(Chars(0, 5), "HELLO");
}

TEST_F(AidTest, FailedSendLeavesTheKeyboardLocked) {
    EXPECT_EQ(SendAid(-1, EnterKey), -1);
    // The lock and the AID are set even though the send fails, so a caller must look at the result
    // to learn that nothing went out.
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(Screen.LastAid, 0x7D);
    EXPECT_EQ(SendShortAid(-1, ShortAidPA1), -1);
    EXPECT_EQ(Screen.LastAid, 0x6C);
}

} // namespace

namespace {

// The built-in tables give the bytes a host sees.
TEST_F(AidTest, WireBytesWithTheBuiltInTables) {
    RestoreBuiltInTables();
    EXPECT_EQ(Address(0), (Bytes{0x40, 0x40}));
    // 79 = 1 * 64 + 15, and each six-bit half goes through the code table; 1919 below is 29 * 64 +
    // 63.
    EXPECT_EQ(Address(79), (Bytes{0xC1, 0x4F}));
    EXPECT_EQ(Address(1919), (Bytes{0x5D, 0x7F}));
    Text(0, "AB");
    SendAid(socket, EnterKey);
    EXPECT_EQ(Received(), (Bytes{0x7D, 0x40, 0x40, 0xC1, 0xC2, 0xFF, 0xEF}));
    Screen.CharBuffer.fill(0);
    Field(0, 0x20, "A");
    ReadBufferReply(socket);
    const Bytes buffer = Received();
    ASSERT_EQ(buffer.size(), 3u + 2u + 1919u + 2u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 6),
              (Bytes{0x7D, 0x40, 0x40, 0x1D, 0x60, 0xC1}));
    Text(1, "\x9F"); // the one character the built-in table sends as 0xFF
    Screen.AttrBuffer[0] |= 0x01;
    ReadModifiedReply(socket, 0xF6);
    // The 0xC1 here is the low half of address 1, not the letter A, which the text above has
    // overwritten.
    EXPECT_EQ(Received(), (Bytes{0x60, 0x40, 0x40, 0x11, 0x40, 0xC1, 0xFF, 0xFF, 0xFF, 0xEF}));
}

} // namespace
