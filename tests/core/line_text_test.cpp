/*
 * Feeds host text in line mode through the fixture and checks which log lines the reader builds
 * from it. Characters gather in a pending line until a CR LF or LF CR pair, even one split over
 * two blocks, moves it to MessageLog. LinePendingLength is the column reached so far.
 */
#include "reader_fixture.h"
#include "recording_view.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "telnet/telnet_reader.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using LineModeTest = ReaderTest;

// A lone LF or FF ends the line but keeps the column, so de after abc is logged with three blanks
// before it; a lone CR drops what was gathered. A CR or LF at the end of a block stays undecided
// until the next byte shows whether it is half of a pair.
TEST_F(LineModeTest, HostTextBecomesLogLines) {
    const struct {
        const char* name;
        std::vector<std::string> blocks;
        Lines lines;
        int column;
    } cases[] = {
        {"cr lf", {"abc\r\n"}, {"abc"}, 0},
        {"lf cr", {"abc\n\r"}, {"abc"}, 0},
        {"lf alone indents", {"abc\nde\r\n"}, {"abc", "   de"}, 0},
        {"ff as lf alone", {"ab\fc\r\n"}, {"ab", "  c"}, 0},
        {"cr alone rewinds", {"abc\rx\r\n"}, {"x"}, 0},
        {"backspace stops at 0", {"\b\bab\bc\r\n"}, {"ac"}, 0},
        {"control bytes are blanks",
         {std::string("a\x01\x7f"
                      "b\r\n")},
         {"a  b"},
         0},
        {"tabs reported",
         {"a\tb\vc\r\n"},
         {"Horizontal Tab found", "Vertical Tab found", "abc"},
         0},
        {"iac iac is nothing",
         {"a\xff\xff"
          "b\r\n"},
         {"ab"},
         0},
        {"unexpected command byte is data",
         {"a\xff"
          "Bc\r\n"},
         {"Unexpected TELCMD data received - found 42", "aBc"},
         0},
        {"text without line end waits", {"login: "}, {}, 7},
        {"cr lf split over blocks", {"abc\r", "\ndef\r\n"}, {"abc", "def"}, 0},
        {"lf cr split over blocks", {"abc\n", "\rdef\r\n"}, {"abc", "def"}, 0},
        {"lf alone at block end indents", {"abc\n", "de\r\n"}, {"abc", "   de"}, 0},
        {"cr alone at block end rewinds", {"abc\r", "x\r\n"}, {"x"}, 0},
        {"empty lines", {"\r\n\r", "\n"}, {"", ""}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLogFree();
        ResetTelnetReaderState();
        MessageLog.LinePendingLength = 0;
        for (const std::string& block : c.blocks)
            Feed(block);
        EXPECT_EQ(NewLines(), c.lines);
        EXPECT_EQ(MessageLog.LinePendingLength, c.column);
    }
}

TEST_F(LineModeTest, BellSoundsTheSystemBeep) {
    RecordingView view;
    Feed("\a");
    EXPECT_EQ(view.beeps, 1);
}

TEST_F(LineModeTest, LineLongerThanTheBufferIsLoggedInPiecesWithNothingLost) {
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += static_cast<char>('a' + i % 26);
    for (std::size_t at = 0; at < text.size(); at += 1000)
        Feed(text.substr(at, 1000));
    Feed("\r\n");
    // This holds while 4000 is above MaxScreenSize and at most twice it, which gives exactly two
    // pieces.
    EXPECT_EQ(NewLines(), (Lines{text.substr(0, MaxScreenSize), text.substr(MaxScreenSize)}));
}

TEST_F(LineModeTest, LineFlushedBetweenBlocksIsNotLoggedTwiceByItsSplitLineEnd) {
    // The end-of-read step may take a prompt that waits before its CR LF has
    // arrived whole.
    Feed("abc\r");
    // These two lines play the part of that step. The LF must then complete the split pair without
    // logging an empty second line.
    MessageLogAppend("abc");
    MessageLog.LinePendingLength = 0;
    Feed("\n");
    EXPECT_EQ(NewLines(), Lines{"abc"});
}

} // namespace
