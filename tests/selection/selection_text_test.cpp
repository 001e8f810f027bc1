// The text of a selection, by a table of screens and selections.
#include "core/screen_model.h"
#include "selection_fixture.h"
#include "shell/program_state.h"
#include "shell/selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Positions count through the screen row by row, so with 80 columns position 160 is the start of
// row 2, counted from 0.
void PutText(int position, const std::string& text) {
    for (char c : text)
        Screen.CharBuffer[static_cast<std::size_t>(position++)] = static_cast<std::uint8_t>(c);
}

void PutAttr(int position, unsigned attribute) {
    Screen.AttrBuffer[static_cast<std::size_t>(position)] =
        static_cast<std::uint8_t>(0xC0 | (attribute & 0x3F));
    Screen.CharBuffer[static_cast<std::size_t>(position)] =
        static_cast<std::uint8_t>(DisplayClassOf(static_cast<std::uint8_t>(attribute)));
}

// The returned length counts the closing null, so it must be at least 1, and an empty text gives
// 1. The string is built without that null.
std::string Built() {
    const int length = BuildSelectionText();
    EXPECT_EQ(Selection.text[static_cast<std::size_t>(length - 1)], 0);
    return std::string(reinterpret_cast<const char*>(Selection.text.data()),
                       static_cast<std::size_t>(length - 1));
}

// Start and end are linear positions and both belong to the selection: 83 to 86 over digits that
// begin at 80 gives the four characters "3456". The screen function runs on a screen that is
// already blank.
struct TextCase {
    const char* name;
    std::function<void()> screen;
    int start, end;
    std::string expected;
    int appendNewLine = 0;
};

// Counts the cells between "Name" and "ok" in the attribute case: 5 blanks, the attribute at 10, 6
// hidden characters, 3 blanks and the attribute at 20. It must stay above the table, which uses it
// while being initialised.
const std::string Blanks16(16, ' ');

// A screen of 24 x 80 ends at position 1919, so ends such as 2000 and 2100 lie beyond it.
const TextCase TextCases[] = {
    {"three rows with a blank row between",
     [] {
         // Rows 2 and 4 are filled and row 3 stays empty; an empty row inside the selection gives
         // one blank, not nothing.
         PutText(160, "AB");
         PutText(320, "CD");
     },
     160, 399, "AB\r\n \r\nCD"},
    {"dragged backwards",
     [] {
         PutText(160, "AB");
         PutText(320, "CD");
     },
     399, 160, "AB\r\n \r\nCD"},
    {"first row blank gives nothing before its line end", [] { PutText(80, "X"); }, 0, 159,
     "\r\nX"},
    {"trailing blanks of a row are cut",
     [] {
         PutText(0, "A  ");
         PutText(80, "B");
     },
     0, 80, "A\r\nB"},
    {"part of one row", [] { PutText(80, "0123456789"); }, 83, 86, "3456"},
    {"nulls inside a row are blanks", [] { PutText(0, std::string("A\0\0B", 4)); }, 0, 79, "A  B"},
    {"attributes and non-display contents are blanks",
     [] {
         PutAttr(0, 0x20);
         PutText(1, "Name");
         PutAttr(10, 0x0C);
         PutText(11, "secret");
         PutAttr(20, 0x00);
         PutText(21, "ok");
     },
     0, 25, " Name" + Blanks16 + "ok"},
    {"before the first attribute the last field's class holds (non-display)",
     [] {
         // Fields wrap round the end of the screen, so cells 0 to 3 belong to the field that
         // begins at 1900.
         PutText(0, "HIDE");
         PutAttr(1900, 0x2C);
     },
     0, 3, ""},
    {"before the first attribute the last field's class holds (display)",
     [] {
         PutText(0, "SHOW");
         PutAttr(1900, 0x20);
     },
     0, 3, "SHOW"},
    {"beyond the last row selects to the end", [] { PutText(1900, "TAIL"); }, 1900, 2100, "TAIL"},
    {"wholly beyond the screen is empty", [] { PutText(1900, "TAIL"); }, 2000, 2100, ""},
    {"after Append All a line end leads", [] { PutText(0, "Z"); }, 0, 79, "\r\nZ", 1},
    {"after Append All the first character is kept even blank", [] {}, 0, 79, "\r\n ", 1},
    {"after Append All beyond the screen only the line end", [] {}, 2000, 2100, "\r\n", 1},
};

// The screen and the selection are global, so they are reset both before and after each case.
class SelectionTextTest : public ::testing::TestWithParam<TextCase> {
  protected:
    void SetUp() override {
        ResetAllState();
        BlankScreen(24);
    }
    void TearDown() override { ResetAllState(); }
};

TEST_P(SelectionTextTest, BuildsTheText) {
    const TextCase& c = GetParam();
    c.screen();
    Selection.SelectionStart = c.start;
    Selection.SelectionEnd = c.end;
    Selection.AppendNewLine = c.appendNewLine;
    EXPECT_EQ(Built(), c.expected);
    // Building the text uses up the Append flag, so the next selection starts without a leading
    // line end.
    EXPECT_EQ(Selection.AppendNewLine, 0);
    // Building also puts the two ends in order, as for the case that runs from 399 back to 160.
    EXPECT_LE(Selection.SelectionStart, Selection.SelectionEnd);
}

INSTANTIATE_TEST_SUITE_P(Screens, SelectionTextTest, ::testing::ValuesIn(TextCases),
                         [](const auto& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores and must
                             // differ from each other, so "part of one row" becomes
                             // "part_of_one_row". The cast keeps isalnum defined for negative char
                             // values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SelectionTextLimits, FullLargestScreenFitsTheBuffer) {
    ResetAllState();
    BlankScreen(43);
    // With no blank to cut, each row has its full length, which gives the longest text for this
    // screen.
    Screen.CharBuffer.fill('X');
    Selection.AppendNewLine = 1;
    Selection.SelectionStart = 0;
    Selection.SelectionEnd = Screen.ScreenSize - 1;
    const std::string text = Built();
    // The leading line end, 43 full rows and the 42 line ends between them make 2 + 3440 + 84 =
    // 3526 characters, without the closing null.
    EXPECT_EQ(text.size(), 2u + 43u * 80u + 42u * 2u);
    EXPECT_EQ(text.substr(2 + 80, 2), "\r\n");
    // A plain TEST has no fixture to clear the global state, so it is done here for the tests that
    // follow.
    ResetAllState();
}

} // namespace
