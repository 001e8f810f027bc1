/*
 * Drives the editing keys against a screen of known fields and checks text, cursor, modified bits
 * and beeps. Most behaviour is written as tables of cases: Run rebuilds the same layout for each,
 * presses the keys and compares the outcome, so cases do not depend on one another. Tests that
 * need another layout, an unformatted screen or a changed setting prepare the global Screen and
 * Settings themselves, and often call the editing functions directly. The last test checks the
 * character conversion alone.
 */
#include "keyboard_fixture.h"

#include "core/screen_model.h"
#include "core/settings.h"
#include "tn3270/editing.h"

#include <array>

namespace {

using Codes = std::vector<std::uint16_t>;

// One row of a table: the text and cursor before the keys, and what must hold after them. An empty
// expect compares no text, so checkAt then has no effect.
struct EditCase {
    const char* name;
    int cursor;
    std::vector<std::pair<int, std::string>> preset;
    Codes keys;
    int checkAt;
    std::string expect; // '_' null, '*' DUP, ';' field mark
    int cursorAfter;
    int mdtField; // attribute position whose MDT must be set; -1: no MDT anywhere
    int beeps;
};

// The tables count on the standard layout: typing is allowed in 11 to 15, 31 to 34 (numeric), 161
// to 169 and 171 to 1919, with attributes at the positions in between. Changing that layout
// changes nearly every expected cursor.
class EditingTest : public KeyboardTest {
  protected:
    void Run(const EditCase& c) {
        SCOPED_TRACE(c.name);
        // Must come before the layout, because it wipes the attributes too.
        ResetKeyboardState();
        LayOutStandardScreen();
        for (const auto& [p, text] : c.preset)
            Text(p, text);
        Screen.CursorAddress = c.cursor;
        // Taken after the preset and the cursor are in place, so the comparison below sees only
        // what the keys did.
        const auto chars = Screen.CharBuffer;
        const auto attrs = Screen.AttrBuffer;
        const int beeps = Beeps();
        Press(c.keys);
        EXPECT_EQ(Chars(c.checkAt, static_cast<int>(c.expect.size())), c.expect);
        EXPECT_EQ(Screen.CursorAddress, c.cursorAfter);
        // The beep count runs on from case to case, so only the difference belongs to this one.
        EXPECT_EQ(Beeps() - beeps, c.beeps);
        // These are the attribute positions of the layout. Checking all of them catches a modified
        // bit set on the wrong field, and -1 matches none, so no bit may be set.
        for (int p : {0, 10, 16, 30, 35, 160, 170})
            EXPECT_EQ(Modified(p), p == c.mdtField) << "MDT of " << p;
        // Limited to single keys, since with several an earlier one may rightly have changed the
        // screen: a field mark at 169 is stored before the A after it is refused.
        if (c.beeps > 0 && c.keys.size() == 1) { // a refusal changes nothing
            EXPECT_EQ(Screen.CharBuffer, chars);
            EXPECT_EQ(Screen.AttrBuffer, attrs);
            EXPECT_EQ(Screen.CursorAddress, c.cursor);
        }
    }
    // Insert mode is cleared along with the buffers, or a case that turned it on would change how
    // the next one types.
    static void ResetKeyboardState() {
        Screen.CharBuffer.fill(0);
        Screen.AttrBuffer.fill(0);
        Screen.InsertMode = 0;
    }
};

// Typing E at 15 fills the first field; the next position is a protected attribute, so the cursor
// skips to 31. In insert mode a null or a blank at the field's end makes room and is pushed out,
// while a field full to its last position refuses the character.
TEST_F(EditingTest, TypingIntoFields) {
    const EditCase cases[] = {
        {"overwrite", 11, {{11, "xyz"}}, {'A', 'B'}, 11, "ABz__", 13, 10, 0},
        {"auto-skip over protected fields",
         11,
         {},
         {'A', 'B', 'C', 'D', 'E'},
         11,
         "ABCDE",
         31,
         10,
         0},
        {"last field wraps to the first", 1919, {}, {'Q'}, 1919, "Q", 11, 170, 0},
        {"protected field refuses", 5, {}, {'A'}, 1, "PROTECTED", 5, -1, 1},
        {"attribute position refuses", 10, {}, {'A'}, 10, "\x01", 10, -1, 1},
        {"control character refused", 11, {}, {0x01}, 11, "_", 11, -1, 1},
        {"0xFF refused", 11, {}, {0xFF}, 11, "_", 11, -1, 1},
        {"numeric refuses a letter", 31, {}, {'A'}, 31, "_", 31, -1, 1},
        {"numeric takes digits, minus, point", 31, {}, {'5', '-', '.'}, 31, "5-.", 34, 30, 0},
        {"null typed as a character", 11, {{11, "xy"}}, {0x00}, 11, "_y", 12, 10, 0},
        {"insert shifts right, last lost",
         11,
         {{11, "xyz  "}},
         {KA_Insert, 'A'},
         11,
         "Axyz ",
         12,
         10,
         0},
        {"insert into a full field refused",
         11,
         {{11, "abcde"}},
         {KA_Insert, 'A'},
         11,
         "abcde",
         11,
         -1,
         1},
        {"insert with a null at the end",
         12,
         {{11, "abcd"}},
         {KA_Insert, 'Z'},
         11,
         "aZbcd",
         13,
         10,
         0},
        {"space and cent sign", 11, {}, {KA_Space, KA_Cent}, 11, " \xA2", 13, 10, 0},
    };
    for (const EditCase& c : cases)
        Run(c);
}

// Moving the cursor never sets a modified bit or beeps, even across protected text. Moves wrap at
// the screen's edges: up from 5 gives 5 + 1920 - 80 = 1845. New line looks for the first
// unprotected position from the start of the next row, so from row 0 it passes over row 1 and
// stops at 161.
TEST_F(EditingTest, CursorMovesBetweenFields) {
    const EditCase cases[] = {
        {"tab from a protected field", 5, {}, {KA_Tab}, 0, "", 11, -1, 0},
        {"tab to a numeric field", 12, {}, {KA_Tab}, 0, "", 31, -1, 0},
        {"tab wraps past the end", 175, {}, {KA_Tab}, 0, "", 11, -1, 0},
        {"tab from an unprotected attribute", 160, {}, {KA_Tab}, 0, "", 161, -1, 0},
        {"back tab inside a field", 13, {}, {KA_Backtab}, 0, "", 11, -1, 0},
        {"back tab from a field's start wraps", 11, {}, {KA_Backtab}, 0, "", 171, -1, 0},
        {"home", 500, {}, {KA_Home}, 0, "", 11, -1, 0},
        {"end after the last character", 14, {{11, "A    "}}, {KA_End}, 0, "", 12, -1, 0},
        {"end in an empty field", 14, {{11, " _ _ "}}, {KA_End}, 0, "", 11, -1, 0},
        {"end in a full field", 11, {{11, "abcde"}}, {KA_End}, 0, "", 16, -1, 0},
        {"new line", 12, {}, {KA_NewLine}, 0, "", 161, -1, 0},
        {"new line on the last row", 1850, {}, {KA_NewLine}, 0, "", 11, -1, 0},
        {"up from row 0", 5, {}, {KA_Up}, 0, "", 1845, -1, 0},
        {"left from 0", 0, {}, {KA_Left}, 0, "", 1919, -1, 0},
        {"backspace erases nothing", 12, {{11, "ab"}}, {KA_Backspace}, 11, "ab", 11, -1, 0},
        {"right and down", 1919, {}, {KA_Right, KA_Down}, 0, "", 80, -1, 0},
    };
    for (const EditCase& c : cases)
        Run(c);
}

// Erase EOF clears from the cursor to the field's end, and delete closes the gap with a null
// there. After a field mark the next position decides: a protected attribute at 16 sends the
// cursor on to 31, but the unprotected one at 170 keeps it, and a character typed there is
// refused.
TEST_F(EditingTest, EraseDeleteDupAndFieldMark) {
    const EditCase cases[] = {
        {"erase EOF", 12, {{11, "ABCDE"}}, {KA_EraseEof}, 11, "A____", 12, 10, 0},
        {"erase EOF in a protected field", 5, {}, {KA_EraseEof}, 1, "PROTECTED", 5, -1, 1},
        {"erase EOF on an attribute position", 10, {}, {KA_EraseEof}, 10, "\x01", 10, -1, 1},
        {"delete closes up", 11, {{11, "ABCDE"}}, {KA_Delete}, 11, "BCDE_", 11, 10, 0},
        {"delete at the field's end", 15, {{11, "ABCDE"}}, {KA_Delete}, 11, "ABCD_", 15, 10, 0},
        {"delete in a protected field", 3, {}, {KA_Delete}, 1, "PROTECTED", 3, -1, 1},
        {"dup stores DUP and tabs", 11, {}, {KA_Dup}, 11, "*", 31, 10, 0},
        {"dup in a protected field", 20, {}, {KA_Dup}, 17, "ALSO PROT", 20, -1, 1},
        {"dup in a numeric field", 31, {}, {KA_Dup}, 31, "*", 161, 30, 0},
        {"field mark moves one", 11, {}, {KA_FieldMark}, 11, ";", 12, 10, 0},
        {"field mark before a protected attribute tabs",
         15,
         {},
         {KA_FieldMark},
         15,
         ";",
         31,
         10,
         0},
        {"field mark before an unprotected attribute stays on it",
         169,
         {},
         {KA_FieldMark},
         169,
         ";",
         170,
         160,
         0},
        {"field mark then a typed character", 169, {}, {KA_FieldMark, 'A'}, 169, ";", 170, 160, 1},
        {"field mark on an attribute position", 30, {}, {KA_FieldMark}, 30, "\x01", 30, -1, 1},
    };
    for (const EditCase& c : cases)
        Run(c);
}

TEST_F(EditingTest, EraseInputClearsOnlyUnprotectedFields) {
    LayOutStandardScreen();
    Text(11, "ABCDE");
    Text(31, "1234");
    Text(171, "XYZ");
    Screen.AttrBuffer[10] |= 0x01;
    // The modified bit of a protected field survives, while those of the unprotected fields are
    // reset along with their text.
    Screen.AttrBuffer[16] |= 0x01; // protected with MDT: kept
    Screen.AttrBuffer[170] |= 0x01;
    Screen.CursorAddress = 500;
    Press(KA_EraseInput);
    EXPECT_EQ(Chars(11, 5), "_____");
    EXPECT_EQ(Chars(31, 4), "____");
    EXPECT_EQ(Chars(171, 3), "___");
    EXPECT_EQ(Chars(1, 9), "PROTECTED");
    EXPECT_EQ(Chars(17, 9), "ALSO PROT");
    EXPECT_FALSE(Modified(10));
    EXPECT_FALSE(Modified(170));
    EXPECT_TRUE(Modified(16));
    EXPECT_EQ(Screen.AttrBuffer[0], 0xE0);
    // The cursor goes to the first unprotected position, wherever it was before.
    EXPECT_EQ(Screen.CursorAddress, 11);
}

TEST_F(EditingTest, ProtectedFieldThatWrapsKeepsItsText) {
    // Positions before the first attribute belong to the last field.
    Field(100, 0x00);
    // This protected field runs from 1901 through 1919 and on from 0 to 99. A scan that started at
    // 0 without looking up the last attribute would erase TOP.
    Field(1900, 0x20);
    Text(1901, "WRAPPED");
    Text(0, "TOP");
    Text(101, "IN");
    EraseInput();
    EXPECT_EQ(Chars(0, 3), "TOP");
    EXPECT_EQ(Chars(1901, 7), "WRAPPED");
    EXPECT_EQ(Chars(101, 2), "__");
    EXPECT_EQ(Screen.CursorAddress, 101);
}

TEST_F(EditingTest, UnformattedScreen) {
    Text(100, "HELLO");
    Screen.CursorAddress = 102;
    EraseEof();
    EXPECT_EQ(Chars(100, 5), "HE___");
    EXPECT_EQ(Screen.CursorAddress, 102);
    Text(1915, "ABCDE");
    // With no attributes to stop it, the erase runs from the cursor at 102 to the end of the
    // screen and takes this text too.
    EraseEof();
    EXPECT_EQ(Chars(1915, 5), "_____");

    Text(1918, "XY");
    Screen.CursorAddress = 1918;
    TypeChar('Z', 0);
    TypeChar('W', 0);
    EXPECT_EQ(Chars(1918, 2), "ZW");
    EXPECT_EQ(Screen.CursorAddress, 0); // wraps, no field to skip to

    Text(0, "ABC");
    Screen.CursorAddress = 0;
    // The whole screen acts as one field, so everything after the cursor moves left by one, the W
    // at 1919 included.
    DeleteChar();
    EXPECT_EQ(Chars(0, 3), "BC_");
    EXPECT_EQ(Chars(1919, 1), "_"); // the screen's last position takes the null

    Screen.CursorAddress = 500;
    TabForward();
    EXPECT_EQ(Screen.CursorAddress, 0);
    Screen.CursorAddress = 500;
    CursorFieldEnd();
    EXPECT_EQ(Screen.CursorAddress, 1919); // after the W that the delete moved to 1918
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(EditingTest, TabOnAScreenWithoutUnprotectedFields) {
    Field(0, 0x20);
    Field(500, 0x30);
    Screen.CursorAddress = 700;
    TabForward();
    EXPECT_EQ(Screen.CursorAddress, 0);
    // The cursor is put back before each key, as the previous one has already left it at 0, where
    // this check would pass even if the key did nothing.
    Screen.CursorAddress = 700;
    TabBackward();
    EXPECT_EQ(Screen.CursorAddress, 0);
    Screen.CursorAddress = 700;
    CursorHome();
    EXPECT_EQ(Screen.CursorAddress, 0);
}

TEST_F(EditingTest, BeepOnlyWhenTheSettingIsOn) {
    LayOutStandardScreen();
    // The character is refused either way; the setting, read without regard to case, decides only
    // whether it is heard.
    Settings.beep = "OFF";
    Screen.CursorAddress = 5;
    TypeChar('A', 0);
    EXPECT_EQ(Beeps(), 0);
    Settings.beep = "On";
    TypeChar('A', 0);
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(EditingTest, OemFontConvertsTypedCharacters) {
    LayOutStandardScreen();
    // 255 is the Windows OEM character set, whose codes for accented letters differ from the ANSI
    // ones typed.
    Settings.font.lfCharSet = 255;
    Screen.CursorAddress = 11;
    TypeChar(0xE9, 0); // e acute
    TypeChar('a', 0);
    TypeChar(0xA2, 0); // cent sign
    EXPECT_EQ(Screen.CharBuffer[11], 0x82);
    EXPECT_EQ(Screen.CharBuffer[12], 'a');
    EXPECT_EQ(Screen.CharBuffer[13], 0x9B);
    // Being refused, it leaves the cursor at 14, which is where the next character is then found.
    TypeChar(0xA7, 0); // the section sign is a control position in the OEM set
    EXPECT_EQ(Beeps(), 1);
    // With character set 0 the typed code is stored unchanged: 0xE9 stays 0xE9, where it became
    // 0x82 above.
    Settings.font.lfCharSet = 0;
    TypeChar(0xE9, 0);
    EXPECT_EQ(Screen.CharBuffer[14], 0xE9);
}

TEST(AnsiToOem, Table) {
    // Plain ASCII maps to itself. A character the OEM set lacks becomes a near letter, such as
    // 0xC0 to A, or a question mark, such as 0x85.
    const std::array<std::pair<int, int>, 14> cases{{
        {'A', 'A'},
        {0x7F, 0x7F},
        {0x85, '?'},
        {0xA0, 0xFF},
        {0xA3, 0x9C},
        {0xC4, 0x8E},
        {0xC7, 0x80},
        {0xDF, 0xE1},
        {0xE4, 0x84},
        {0xF1, 0xA4},
        {0xFC, 0x81},
        {0xFF, 0x98},
        {0xC0, 'A'},
        {0xB0, 0xF8},
    }};
    for (auto [in, out] : cases)
        EXPECT_EQ(AnsiToOem(static_cast<std::uint8_t>(in)), out) << in;
}

} // namespace
