// SFE, MF and SA: each attribute type into the screen model, the resets,
// and the Read Buffer and Read Modified replies in each reply mode.
#include "extended/extended_fixture.h"

#include "core/extended_attributes.h"
#include "core/screen_model.h"
#include "net/connection.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"

namespace {

constexpr int EW = 0xF5, W = 0xF1;

using AttributeTest = ExtendedTest;

const FieldAttributes& FieldAt(int p) {
    return Extended.fields[static_cast<std::size_t>(p)];
}
const CharacterAttributes& CellAt(int p) {
    return Extended.cells[static_cast<std::size_t>(p)];
}

TEST_F(AttributeTest, EachFieldAttributeTypeOfSfeAndMf) {
    Use("IBM-3279-2-E");
    const struct {
        int type, value;
        FieldAttributes expected;
    } cases[] = {
        {0x41, 0xF2, {.highlight = 0xF2}},    {0x42, 0xF6, {.foreground = 0xF6}},
        {0x43, 0xF1, {.characterSet = 0xF1}}, {0x45, 0xF1, {.background = 0xF1}},
        {0xC1, 0x04, {.validation = 0x04}},   {0xC2, 0x0F, {.outline = 0x0F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ClearLog();
        Feed(Record{EW, 0xC3}.Raw({0x29, 0x02, 0xC0, 0xE8, c.type, c.value}).Text("A"));
        EXPECT_EQ(Screen.AttrBuffer[0], 0xE8);
        EXPECT_EQ(Screen.CharBuffer[1], 'A');
        EXPECT_TRUE(FieldAt(0) == c.expected);
        // MF with value 00 returns the attribute to its default, and may change C0.
        Feed(Record{W, 0xC3}.SBA(0).Raw({0x2C, 0x02, c.type, 0x00, 0xC0, 0x60}));
        EXPECT_TRUE(FieldAt(0) == FieldAttributes{});
        EXPECT_EQ(Screen.AttrBuffer[0], 0xE0);
        EXPECT_EQ(Screen.BufferAddress, 1);
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(AttributeTest, SfeWithoutFieldAttributeAndUnknownTypesLoggedOncePerRecord) {
    Use("IBM-3279-2-E");
    Feed(Record{EW, 0xC3}
             .Raw({0x29, 0x03, 0x46, 0xF0, 0x99, 0x01, 0x42, 0xF2})
             .Text("A")
             .Raw({0x28, 0x77, 0x01})
             .Raw({0x2C, 0x01, 0x42, 0xF1}) // MF where no field starts
             .Text("B"));
    EXPECT_EQ(Screen.AttrBuffer[0], 0xC0) << "unprotected, normal";
    EXPECT_EQ(FieldAt(0).foreground, 0xF2);
    EXPECT_EQ(Screen.CharBuffer[2], 'B');
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"SFE with unknown attribute type 0x46 - pair skipped",
                                        "MF where no field starts - order ignored"}));
}

TEST_F(AttributeTest, SaSetsTheCharactersThatFollowUntilTheWriteEnds) {
    Use("IBM-3279-2-E");
    Feed(Record{EW, 0xC3}
             .Text("a")
             .Raw({0x28, 0x42, 0xF2, 0x28, 0x41, 0xF4})
             .Text("bc")
             .Raw({0x28, 0x42, 0x00})
             .Text("d")
             .Raw({0x28, 0x00, 0x00, 0x28, 0x45, 0xF1})
             .RA(8, "e")
             .Raw({0x08, 0xC5}));
    EXPECT_TRUE(CellAt(0) == CharacterAttributes{});
    EXPECT_TRUE((CellAt(1) == CharacterAttributes{.highlight = 0xF4, .foreground = 0xF2}));
    EXPECT_TRUE((CellAt(2) == CharacterAttributes{.highlight = 0xF4, .foreground = 0xF2}));
    EXPECT_TRUE((CellAt(3) == CharacterAttributes{.highlight = 0xF4}));
    EXPECT_TRUE((CellAt(4) == CharacterAttributes{.background = 0xF1}));
    EXPECT_TRUE((CellAt(7) == CharacterAttributes{.background = 0xF1}));
    EXPECT_TRUE((CellAt(8) == CharacterAttributes{.background = 0xF1, .characterSet = 0xF1}))
        << "GE reaches the line-drawing and APL set";
    // The next write starts without SA attributes.
    Feed(Record{W, 0xC3}.SBA(10).Text("f"));
    EXPECT_TRUE(CellAt(10) == CharacterAttributes{});
}

TEST_F(AttributeTest, EraseAndClearResetAttributesButEauAndEraseInputKeepThem) {
    Use("IBM-3279-2-E");
    const Record screen = Record{EW, 0xC3}
                              .Raw({0x29, 0x02, 0xC0, 0xC1, 0x41, 0xF4})
                              .Raw({0x28, 0x42, 0xF6})
                              .Text("AB")
                              .SF(0x60);
    auto attributesKept = [] {
        return FieldAt(0).highlight == 0xF4 && CellAt(1).foreground == 0xF6;
    };
    Feed(screen);
    ASSERT_TRUE(attributesKept());
    Feed(Record{0x6F});
    EXPECT_TRUE(attributesKept()) << "EAU";
    EXPECT_EQ(Screen.CharBuffer[1], 0);
    Feed(screen);
    EraseInput();
    EXPECT_TRUE(attributesKept()) << "Erase Input";
    // A field started after the erase has none of the old attributes.
    Feed(Record{EW, 0xC3}.SF(0xC1).Text("x"));
    EXPECT_FALSE(attributesKept()) << "Erase/Write";
    EXPECT_TRUE(FieldAt(0) == FieldAttributes{});
    Feed(screen);
    SendShortAid(pair[0], ShortAidClear);
    EXPECT_FALSE(IsFormatted()) << "Clear";
    EXPECT_TRUE(CellAt(1) == CharacterAttributes{});
}

// The same screen read back in each reply mode, and the Read Modified of its
// modified field.
TEST_F(AttributeTest, ReadBufferAndReadModifiedInEachReplyMode) {
    Use("IBM-3279-2-E");
    // A Write: an erase with the WCC's reset bit would go back to field mode.
    const Record screen = Record{W, 0x03}
                              .Raw({0x29, 0x02, 0xC0, 0xC1, 0x42, 0xF2}) // unprotected, MDT, red
                              .Text("a")
                              .Raw({0x28, 0x41, 0xF1, 0x28, 0x42, 0xF4})
                              .Text("b")
                              .Raw({0x28, 0x00, 0x00})
                              .Text("c")
                              .Raw({0x08, 0xC5}) // a box corner
                              .SF(0x60);
    const Bytes cursorAt0 = B({0x40, 0x40});
    const int ebA = 0x81, ebB = 0x82, ebC = 0x83;
    const struct {
        const char* name;
        Bytes setReplyMode; // structured field, or empty for field mode
        Bytes readBuffer;   // after AID and cursor, up to position 5, then the nulls
        Bytes readModified; // after AID and cursor
    } cases[] = {
        {"field mode",
         {},
         B({0x1D, 0xC1, ebA, ebB, ebC, 0x08, 0xC5, 0x1D, 0x60}),
         B({0x11, 0x40, 0xC1, ebA, ebB, ebC, 0x08, 0xC5})},
        {"extended field mode", Field({0x09, 0x00, 0x01}),
         B({0x29, 0x02, 0xC0, 0xC1, 0x42, 0xF2, ebA, ebB, ebC, 0x08, 0xC5, 0x29, 0x01, 0xC0, 0x60}),
         B({0x11, 0x40, 0xC1, ebA, ebB, ebC, 0x08, 0xC5})},
        {"character mode, colour and highlighting", Field({0x09, 0x00, 0x02, 0x42, 0x41}),
         B({0x29, 0x02, 0xC0, 0xC1, 0x42, 0xF2, ebA, 0x28, 0x42, 0xF4, 0x28, 0x41, 0xF1, ebB,
            0x28, 0x42, 0x00, 0x28, 0x41, 0x00, ebC, 0x08, 0xC5, 0x29, 0x01, 0xC0, 0x60}),
         B({0x11, 0x40, 0xC1, ebA,  0x28, 0x42, 0xF4, 0x28, 0x41, 0xF1,
            ebB,  0x28, 0x42, 0x00, 0x28, 0x41, 0x00, ebC,  0x08, 0xC5})},
        {"character mode, character set", Field({0x09, 0x00, 0x02, 0x43}),
         B({0x29, 0x02, 0xC0, 0xC1, 0x42, 0xF2, ebA, ebB, ebC, 0x28, 0x43, 0xF1, 0xC5, 0x29, 0x01,
            0xC0, 0x60}),
         B({0x11, 0x40, 0xC1, ebA, ebB, ebC, 0x28, 0x43, 0xF1, 0xC5})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feed(Wsf({Field({0x03, 0x00})}));
        if (!c.setReplyMode.empty()) Feed(Wsf({c.setReplyMode}));
        Feed(screen);
        Screen.LastAid = 0x60;
        Feed(Record{0xF2});
        const Bytes buffer = Sent();
        const Bytes head = Cat({B({0x60}), cursorAt0, c.readBuffer});
        ASSERT_GE(buffer.size(), head.size());
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(head.size())), head);
        Feed(Record{0xF6});
        EXPECT_EQ(Sent(), Cat({B({0x60}), cursorAt0, c.readModified, B({0xFF, 0xEF})}));
    }
    Feed(Record{EW, 0xC3});
    EXPECT_EQ(Extended.replyMode, ReplyMode::Field) << "Erase/Write with the reset bit";
}

} // namespace

namespace {

// Mandatory fill and entry hold back Enter and PF keys; a trigger field is
// sent when the cursor leaves it.
TEST_F(AttributeTest, FieldValidation) {
    Use("IBM-3279-2-E");
    CurrentSocket = pair[0];
    const Record screen = Record{EW, 0xC3}
                              .Raw({0x29, 0x02, 0xC0, 0x40, 0xC1, 0x04}) // mandatory fill at 0
                              .Text("")
                              .SBA(4)
                              .Raw({0x29, 0x02, 0xC0, 0x40, 0xC1, 0x02}) // mandatory entry at 4
                              .SBA(8)
                              .Raw({0x29, 0x02, 0xC0, 0x40, 0xC1, 0x01}) // trigger at 8
                              .SBA(12)
                              .SF(0x60);
    const struct {
        const char* name;
        std::vector<std::pair<int, std::string>> typed; // position, text
        const char* indicator;
        int cursor;
    } cases[] = {
        {"nothing typed: entry wanted", {}, "X Entr", 5},
        {"fill field begun", {{1, "a"}, {5, "b"}}, "X Fill", 1},
        {"all complete", {{1, "abc"}, {5, "b"}}, "x SYS ", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feed(screen);
        Sent();
        for (const auto& [at, text] : c.typed) {
            Screen.CursorAddress = at;
            int insert = 0;
            for (char ch : text)
                TypeChar(static_cast<std::uint8_t>(ch), insert);
        }
        const bool sent = SendAid(pair[0], EnterKey) == 0;
        EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), c.indicator);
        EXPECT_EQ(sent, c.cursor < 0);
        if (c.cursor >= 0) {
            EXPECT_EQ(Screen.CursorAddress, c.cursor);
            EXPECT_TRUE(Sent().empty());
            EXPECT_EQ(Screen.KeyboardLocked, 0);
        } else {
            EXPECT_FALSE(Sent().empty());
        }
    }
    // Leaving a modified trigger field sends it alone, with the trigger AID.
    Feed(screen);
    Screen.CursorAddress = 9;
    int insert = 0;
    TypeChar('t', insert);
    EXPECT_TRUE(Sent().empty()) << "typing inside the field sends nothing";
    CarryOutKeyFunction(KA_Tab, insert);
    EXPECT_EQ(Sent(), B({0x7F, 0x40, 0xC1, 0x11, 0x40, 0xC9, 0xA3, 0xFF, 0xEF}));
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    CurrentSocket = -1;
}

} // namespace

namespace {

// Typed characters take the field's attributes; insert and delete move the
// characters' own attributes with them.
TEST_F(AttributeTest, KeyboardEditsKeepEachCharacterWithItsAttributes) {
    Use("IBM-3279-2-E");
    Feed(Record{EW, 0xC3}.SF(0x40).Raw({0x28, 0x42, 0xF2}).Text("ab").SBA(6).SF(0x60));
    Screen.CursorAddress = 1;
    int insert = 1;
    TypeChar('x', insert);
    EXPECT_EQ(Screen.CharBuffer[1], 'x');
    EXPECT_EQ(CellAt(1).foreground, 0);
    EXPECT_EQ(CellAt(2).foreground, 0xF2) << "'a' moved with its colour";
    EXPECT_EQ(CellAt(3).foreground, 0xF2) << "'b' moved with its colour";
    Screen.CursorAddress = 1;
    DeleteChar();
    EXPECT_EQ(Screen.CharBuffer[1], 'a');
    EXPECT_EQ(CellAt(1).foreground, 0xF2);
    EXPECT_EQ(CellAt(3).foreground, 0) << "the freed end of the field";
    // Shifted past the characters the host wrote, they still go with the next erase.
    Screen.CursorAddress = 1;
    TypeChar('z', insert);
    ASSERT_EQ(CellAt(3).foreground, 0xF2);
    Feed(Record{EW, 0xC3}.Text("abcd"));
    EXPECT_TRUE(CellAt(3) == CharacterAttributes{});
}

// Insert mode shifts a coloured character past the last coloured position:
// the next erase clears it all the same.
TEST_F(AttributeTest, EraseClearsAttributesThatAShiftCarriedOn) {
    Use("IBM-3279-2-E");
    Feed(Record{EW, 0xC3}.SF(0x40).Text("a").Raw({0x28, 0x42, 0xF2}).Text("b").SBA(6).SF(0x60));
    Screen.CursorAddress = 1;
    int insert = 1;
    TypeChar('x', insert);
    ASSERT_EQ(CellAt(3).foreground, 0xF2);
    Feed(Record{EW, 0xC3}.Text("plain"));
    for (int p = 0; p < 8; ++p)
        EXPECT_TRUE(CellAt(p) == CharacterAttributes{}) << p;
}

// An Erase/Write to the smaller default size and back to the alternate one:
// a reverse-video cell past the default screen does not come back as a
// reverse-video blank.
TEST_F(AttributeTest, EraseClearsAttributesPastAScreenThatShrank) {
    Use("IBM-3279-5-E");
    constexpr int EWA = 0x7E;
    Feed(Record{EWA, 0xC3}.SBA(3000).Raw({0x28, 0x41, 0xF2, 0x28, 0x42, 0xF2}).Text("c"));
    ASSERT_EQ(CellAt(3000).foreground, 0xF2);
    Feed(Record{EW, 0xC3}.Text("small"));
    Feed(Record{EWA, 0xC3}.Text("large"));
    EXPECT_TRUE(CellAt(3000) == CharacterAttributes{});
}

} // namespace

namespace {

// Typing into the last position of a trigger field leaves it as well.
TEST_F(AttributeTest, TypingOutOfATriggerFieldSendsIt) {
    Use("IBM-3279-2-E");
    CurrentSocket = pair[0];
    Feed(Record{EW, 0xC3}
             .Raw({0x29, 0x02, 0xC0, 0x40, 0xC1, 0x01})
             .Text("ab")
             .SF(0x40)
             .SBA(9)
             .SF(0x60));
    Sent();
    Screen.CursorAddress = 2;
    TypeChar('z', 0);
    EXPECT_EQ(Sent(), B({0x7F, 0x40, 0xC4, 0x11, 0x40, 0xC1, 0x81, 0xA9, 0xFF, 0xEF}));
    CurrentSocket = -1;
}

} // namespace
