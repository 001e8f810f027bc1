// Transparent text: display lines, scrolling, the acknowledgement and the
// reply-pending signatures.
#include "hostprint_fixture.h"

#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/transparent.h"
#include "hostprint/transparent_state.h"
#include "platform/drawing.h"
#include "platform/message_box.h"

#include <algorithm>

namespace {

const std::string Blank80(80, ' ');

// The text may hold at most 80 characters: 80 - text.size() is unsigned, so a longer one would
// wrap to a huge count and make the string constructor throw.
std::string Padded(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
}

const Bytes CRLF = {0x0D, 0x0A};

} // namespace

TEST_F(HostPrintTest, TwoLinesOnABlankWindowAndTheAcknowledgement) {
    // The x fill would show through on any row that the first write of a session failed to blank,
    // which is what the loop from row 2 down looks for.
    Screen.CharBuffer.fill('x');
    // Address 85 = 1 * 64 + 21 in the 12-bit code.
    EXPECT_EQ(Write(B("Hello") + CRLF + B("World"), 85), 0);
    EXPECT_EQ(Row(0), Padded("Hello"));
    EXPECT_EQ(Row(1), Padded("World"));
    for (int r = 2; r < Screen.ScreenRows; ++r)
        EXPECT_EQ(Row(r), Blank80);
    EXPECT_EQ(Received(), (Bytes{0xE8, AddressCode[1], AddressCode[21], 0xFF, 0xEF}));
    EXPECT_EQ(Transparent.TransparentSession, SessionDisplaying);

    // The text is on the window in the unprotected colour, from x = 1.
    bool inked = false;
    // One pixel in the unprotected colour is proof enough, so both loops stop at the first hit.
    for (int x = 1; x < 9 && !inked; ++x)
        for (int y = 0; y < 16 && !inked; ++y)
            inked =
                plat::GetBackingPixel(MainWindow.window, x, y) == Settings.colours.unprotectedDim;
    EXPECT_TRUE(inked);
}

TEST_F(HostPrintTest, ReplyPendingSendsNothing) {
    Screen.TransparentReplyPending = 1;
    EXPECT_EQ(Write(B("quiet")), 0);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(Row(0), Padded("quiet"));
}

TEST_F(HostPrintTest, AcknowledgementFailureGivesMinusOne) {
    // Nothing can be sent to socket -1, so the acknowledgement fails even though there is no text
    // to show.
    EXPECT_EQ(ProcessTransparentData(-1, 0, nullptr, 0), -1);
}

TEST_F(HostPrintTest, SendBufferEntryReadsSendLengthBytes) {
    const std::string text = "from the send buffer";
    std::copy(text.begin(), text.end(), Screen.SendBuffer.begin());
    // The call without a data pointer takes its text from SendBuffer, so the length has to be set
    // as well, here to 20.
    Screen.SendLength = static_cast<int>(text.size());
    EXPECT_EQ(ProcessTransparentData(programSide, 0), 0);
    EXPECT_EQ(Row(0), Padded(text));
    EXPECT_EQ(Received().size(), 5u);
}

TEST_F(HostPrintTest, LinesScrollUpOneRowEachAndLongLinesContinue) {
    Bytes data;
    for (int i = 0; i < 30; ++i)
        data = data + B("line " + std::to_string(i)) + CRLF;
    Write(data);
    // 30 lines on 24 rows: lines 6 to 29 remain.
    EXPECT_EQ(Row(0), Padded("line 6"));
    EXPECT_EQ(Row(23), Padded("line 29"));

    // These 85 characters need two rows, 80 a's and 5 b's, so the screen scrolls twice and they
    // end on rows 22 and 23.
    Write(B(std::string(80, 'a') + std::string(5, 'b')));
    EXPECT_EQ(Row(22), std::string(80, 'a'));
    EXPECT_EQ(Row(23), Padded("bbbbb"));
}

TEST_F(HostPrintTest, LinesOfADynamicScreenWiderThanAnyModelFillTheirRowsExactly) {
    SetScreenGeometry(24, 200);
    // The wrap comes at column 200, not 80, and a line that fills its row exactly leaves no blank
    // row before the next one.
    Write(B(std::string(200, 'w') + "next"));
    EXPECT_EQ(Row(0), std::string(200, 'w'));
    EXPECT_EQ(Row(1), "next" + std::string(196, ' '));
}

TEST_F(HostPrintTest, CarriageReturnOverwritesNullShowsBlankControlsShow) {
    // The return goes to column 0, so XY covers ab, the null blanks c, Z covers d, 0x0C takes no
    // cell, ! covers e and f stays.
    Write(B("abcdef\rXY") + Bytes{0x00} + B("Z") + Bytes{0x0C} + B("!"));
    EXPECT_EQ(Row(0), Padded("XY Z!f"));
    // A later write starts a new line below, in the same session.
    Write(Bytes{'q', 0x01});
    EXPECT_EQ(Row(1), Padded(std::string("q\x01")));
}

TEST_F(HostPrintTest, TopBitIsIgnored) {
    Write(Bytes{'H' | 0x80, 'i' | 0x80});
    EXPECT_EQ(Row(0), Padded("Hi"));
}

TEST_F(HostPrintTest, BellBeepsAndDropsTheRestButStillAcknowledges) {
    const int beeps = plat::BeepCount();
    // Everything after the bell is lost, the line break included, yet the whole five-byte
    // acknowledgement goes out.
    Write(B("before") + Bytes{0x07} + B("after") + CRLF + B("more"));
    EXPECT_EQ(plat::BeepCount(), beeps + 1);
    EXPECT_EQ(Row(0), Padded("before"));
    EXPECT_EQ(Row(1), Blank80);
    EXPECT_EQ(Received().size(), 5u);
}

TEST_F(HostPrintTest, DisplayOffAndOnByEscapeSequences) {
    const Bytes esc = {0x1B, '['};
    // A line break inside hidden text uses up no row, so the text shown afterwards still lands on
    // row 0.
    Write(esc + B("6i") + B("hidden") + CRLF + esc + B("7i") + B("shown") + CRLF);
    EXPECT_EQ(Row(0), Padded("shown"));
    // Any other final byte turns the display back on.
    Write(esc + B("6i") + B("gone") + CRLF + esc + B("2J") + B("back"));
    EXPECT_EQ(Row(1), Padded("back"));
    EXPECT_EQ(Transparent.TransparentDisplayMode, DisplayText);
}

TEST_F(HostPrintTest, SequenceCutByTheEndOfAWriteIsReadWithTheNext) {
    // The unfinished sequence is neither displayed nor acted on; the mode changes only when the i
    // arrives at the start of the next write.
    Write(B("text") + Bytes{0x1B, '[', '6'});
    EXPECT_EQ(Row(0), Padded("text"));
    EXPECT_EQ(Transparent.TransparentDisplayMode, DisplayText);
    Write(B("i") + B("hidden"));
    EXPECT_EQ(Transparent.TransparentDisplayMode, DisplayOff);
    Write(Bytes{0x1B});
    Write(B("[7ishown"));
    EXPECT_EQ(Row(1), Padded("shown"));
}

TEST_F(HostPrintTest, CarriageReturnAndLineFeedCutByTheEndOfAWrite) {
    Write(B("first\r"));
    // The line feed completes the return from the write before. Counted as a line break of its
    // own, it would push the text down to row 2.
    Write(B("\nsecond"));
    EXPECT_EQ(Row(0), Padded("first"));
    EXPECT_EQ(Row(1), Padded("second"));
    EXPECT_EQ(Row(2), Blank80);
}

TEST_F(HostPrintTest, OrdinaryWriteEndsTheSession) {
    Write(B("one"));
    EndTransparentSession();
    // These x's stand for the ordinary write's screen, and would remain if the next transparent
    // write carried on the old session.
    Screen.CharBuffer.fill('x');
    Write(B("two"));
    // A new session blanked the screen and starts at the top again.
    EXPECT_EQ(Row(0), Padded("two"));
    EXPECT_EQ(Row(1), Blank80);
}

TEST_F(HostPrintTest, WriteLongerThanTheSendBufferKeepsEveryLine) {
    Bytes data;
    for (int i = 0; i < 2000; ++i)
        data = data + B("record line " + std::to_string(i)) + CRLF;
    // The 2000 lines come to 34,890 bytes. Should the buffer ever grow past that, the test stops
    // here instead of passing without testing an oversized write.
    ASSERT_GT(data.size(), Screen.SendBuffer.size());
    Write(data);
    EXPECT_EQ(Row(23), Padded("record line 1999"));
    // Of 2000 lines the last 24 stay, and 2000 - 24 = 1976.
    EXPECT_EQ(Row(0), Padded("record line 1976"));
    EXPECT_EQ(Received().size(), 5u);
}
