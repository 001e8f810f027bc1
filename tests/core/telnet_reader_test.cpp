#include "reader_fixture.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "telnet/telnet_reader.h"
#include "telnet/tn3270e_session.h"

#include <gtest/gtest.h>

namespace {

constexpr int IAC = 0xFF, DONT = 0xFE, DO = 0xFD, WONT = 0xFC, WILL = 0xFB, SB = 0xFA, SE = 0xF0,
              EOR = 0xEF;

using OptionReplyTest = ReaderTest;

TEST_F(OptionReplyTest, EveryRequestGetsTheReplyOfTheTable) {
    const struct {
        int command, option;
        std::string reply;
    } cases[] = {
        {DO, 0x00, Bytes({IAC, WILL, 0x00})},   {DO, 0x06, Bytes({IAC, WILL, 0x06})},
        {DO, 0x18, Bytes({IAC, WILL, 0x18})},   {DO, 0x19, Bytes({IAC, WILL, 0x19})},
        {DO, 0x1F, Bytes({IAC, WONT, 0x1F})},   {DO, 0x03, Bytes({IAC, WONT, 0x03})},
        {DONT, 0x00, Bytes({IAC, WONT, 0x00})}, {DONT, 0x01, ""},
        {DONT, 0x18, Bytes({IAC, WONT, 0x18})}, {WILL, 0x00, Bytes({IAC, DO, 0x00})},
        {WILL, 0x01, Bytes({IAC, DO, 0x01})},   {WILL, 0x03, Bytes({IAC, DO, 0x03})},
        {WILL, 0x19, Bytes({IAC, DO, 0x19})},   {WILL, 0x06, ""},
        {WILL, 0x27, Bytes({IAC, DONT, 0x27})}, {WONT, 0x00, Bytes({IAC, DONT, 0x00})},
        {WONT, 0x03, Bytes({IAC, DONT, 0x03})}, {WONT, 0x06, ""},
        {WONT, 0x01, Bytes({IAC, DONT, 0x01})},
    };
    for (const auto& c : cases) {
        Feed(Bytes({IAC, c.command, c.option}));
        EXPECT_EQ(Replies(), c.reply) << std::hex << c.command << " " << c.option;
    }
}

TEST_F(OptionReplyTest, FlagsFollowTheRequests) {
    Feed(Bytes({IAC, DO, 0x00, IAC, WILL, 0x03}));
    EXPECT_EQ(TelnetOptions.LocalBinary, 1);
    EXPECT_EQ(TelnetOptions.RemoteSga, 1);
    Feed(Bytes({IAC, WILL, 0x00}));
    EXPECT_EQ(TelnetOptions.RemoteBinary, 1);
    Feed(Bytes({IAC, WONT, 0x03, IAC, DONT, 0x00}));
    EXPECT_EQ(TelnetOptions.RemoteSga, 0);
    EXPECT_EQ(TelnetOptions.LocalBinary, 0);
    EXPECT_EQ(TelnetOptions.RemoteBinary, 1);
    Feed(Bytes({IAC, WONT, 0x00}));
    EXPECT_EQ(TelnetOptions.RemoteBinary, 0);
}

TEST_F(OptionReplyTest, RepeatedRequestIsAnsweredAgain) {
    Feed(Bytes({IAC, DO, 0x00, IAC, DO, 0x00}));
    EXPECT_EQ(Replies(), Bytes({IAC, WILL, 0x00, IAC, WILL, 0x00}));
}

TEST_F(OptionReplyTest, CommandSplitAfterEachByteIsStillAnswered) {
    Feed(Bytes({IAC}));
    Feed(Bytes({DO}));
    Feed(Bytes({0x19}));
    EXPECT_EQ(Replies(), Bytes({IAC, WILL, 0x19}));
}

using TerminalTypeTest = ReaderTest;

TEST_F(TerminalTypeTest, RequestIsAnsweredWithTheConfiguredType) {
    Feed(Bytes({IAC, SB, 0x18, 0x01, IAC, SE}));
    EXPECT_EQ(Replies(), Bytes({IAC, SB, 0x18, 0x00}) + "IBM-3278-2" + Bytes({IAC, SE}));
    EXPECT_EQ(TelnetOptions.TtypeSent, 1);
    EXPECT_EQ(NewLines(), std::vector<std::string>{"Attempting 3270 terminal type negotiation"});
    Settings.termType = "IBM-3278-4";
    Feed(Bytes({IAC, SB, 0x18, 0x01, IAC, SE}));
    EXPECT_EQ(Replies(), Bytes({IAC, SB, 0x18, 0x00}) + "IBM-3278-4" + Bytes({IAC, SE}));
    Settings.termType = "IBM\xff";
    Feed(Bytes({IAC, SB, 0x18, 0x01, IAC, SE}));
    EXPECT_EQ(Replies(), Bytes({IAC, SB, 0x18, 0x00}) + "IBM\xff\xff" + Bytes({IAC, SE}));
}

TEST_F(TerminalTypeTest, RequestSplitOverBlocksIsAnsweredOnceAndItsTailNotShown) {
    Feed(Bytes({IAC, SB, 0x18}));
    Feed(Bytes({0x01, IAC}));
    EXPECT_EQ(Replies(), "");
    Feed(Bytes({SE}) + "ok\r\n");
    EXPECT_EQ(Replies(), Bytes({IAC, SB, 0x18, 0x00}) + "IBM-3278-2" + Bytes({IAC, SE}));
    EXPECT_EQ(NewLines().back(), "ok");
    EXPECT_EQ(TelnetOptions.TtypeSent, 1);
}

TEST_F(TerminalTypeTest, FailedReplyDropsTheRestOfTheBlock) {
    ::close(peer);
    peer = -1;
    Feed(Bytes({IAC, SB, 0x18, 0x01, IAC, SE}) + "lost\r\n");
    EXPECT_EQ(TelnetOptions.TtypeSent, 0);
    const auto lines = NewLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Error Sending Socket");
    for (const std::string& line : lines)
        EXPECT_NE(line, "lost");
}

// A fresh session fed one stream in two blocks, cut at every byte in turn:
// the result must not depend on where the blocks end.
class SubnegotiationTest : public ReaderTest {
  protected:
    void FeedCut(const std::string& stream, std::size_t cut, int in3270) {
        TearDown();
        SetUp();
        records.clear();
        TelnetOptions.In3270 = in3270;
        Feed(stream.substr(0, cut));
        Feed(stream.substr(cut));
    }
};

// A subnegotiation for another option (here NAWS, with an IAC IAC among its
// bytes) leaves nothing in the record or the text.
TEST_F(SubnegotiationTest, OtherOptionIsReportedAndDroppedUpToIacSe) {
    const std::string naws = Bytes({IAC, SB, 0x1F, 0x00, 0x50, IAC, IAC, 0x18, IAC, SE});
    for (int in3270 : {0, 1}) {
        SCOPED_TRACE(in3270 ? "3270 mode" : "line mode");
        const std::string stream =
            in3270 ? Bytes({0xF5, 0xC3}) + naws + Bytes({0x40, IAC, EOR}) : "ab" + naws + "c\r\n";
        for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            FeedCut(stream, cut, in3270);
            EXPECT_EQ(Replies(), "");
            if (in3270) {
                EXPECT_EQ(records, std::vector<std::string>{Bytes({0xF5, 0xC3, 0x40})});
                EXPECT_EQ(NewLines(),
                          std::vector<std::string>{"Expecting TELOPT_TTYPE - found 1f"});
            } else {
                EXPECT_EQ(NewLines(),
                          (std::vector<std::string>{"Expecting TELOPT_TTYPE - found 1f", "abc"}));
            }
        }
    }
}

// A host that leaves out the IAC SE loses only the rest of that record: the
// next Telnet command ends the subnegotiation (IAC and a byte that is no
// command are dropped with it).
TEST_F(SubnegotiationTest, OneLeftOpenEndsAtTheNextCommand) {
    const std::string stream =
        Bytes({0xF5, 0xC3, IAC, SB, 0x1F, 0x00, IAC, 0x05, 0x50, IAC, EOR, 0xF1, 0x40, IAC, EOR});
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        FeedCut(stream, cut, 1);
        EXPECT_EQ(records, (std::vector<std::string>{Bytes({0xF5, 0xC3}), Bytes({0xF1, 0x40})}));
    }
}

// Only SEND is answered; any other terminal-type subnegotiation is reported
// and dropped up to its IAC SE, and a real request after it is answered.
TEST_F(SubnegotiationTest, OnlyATerminalTypeSendIsAnswered) {
    const std::string request = Bytes({IAC, SB, 0x18, 0x01, IAC, SE});
    const std::string answer = Bytes({IAC, SB, 0x18, 0x00}) + "IBM-3278-2" + Bytes({IAC, SE});
    const struct {
        const char* name;
        std::string sub;
        const char* found;
    } cases[] = {
        {"IS from the host", Bytes({IAC, SB, 0x18, 0x00, 'X', 'Y', IAC, SE}), "0"},
        {"SEND with bytes after it", Bytes({IAC, SB, 0x18, 0x01, 'x', 'y', 'z', IAC, SE}), "78"},
        {"SEND with IAC IAC after it", Bytes({IAC, SB, 0x18, 0x01, IAC, IAC, IAC, SE}), "ff"},
        {"nothing after TTYPE", Bytes({IAC, SB, 0x18, IAC, SE}), "ff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stream = c.sub + "ok\r\n";
        for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            FeedCut(stream, cut, 0);
            EXPECT_EQ(Replies(), "");
            EXPECT_EQ(TelnetOptions.TtypeSent, 0);
            EXPECT_EQ(NewLines(),
                      (std::vector<std::string>{
                          "Attempting 3270 terminal type negotiation",
                          std::string("Expecting TELOPT_TTYPE SEND - found ") + c.found, "ok"}));
            Feed(request);
            EXPECT_EQ(Replies(), answer);
            EXPECT_EQ(TelnetOptions.TtypeSent, 1);
        }
    }
}

using RecordTest = ReaderTest;

TEST_F(RecordTest, RecordsAreFramedByIacEorWithIacIacUnescaped) {
    TelnetOptions.In3270 = 1;
    Feed(Bytes({0xF5, 0xC3, IAC, IAC, 0x40, IAC, EOR, 0xF1, IAC}));
    Feed(Bytes({EOR, IAC, EOR}));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], Bytes({0xF5, 0xC3, 0xFF, 0x40}));
    EXPECT_EQ(records[1], Bytes({0xF1}));
    EXPECT_EQ(records[2], ""); // an empty record is handed on too
    EXPECT_EQ(RecordBuffer.delivered, 3);
}

TEST_F(RecordTest, CommandsInsideARecordAreAnsweredAndLeaveItWhole) {
    TelnetOptions.In3270 = 1;
    Feed(Bytes({0xF5, IAC, DO, 0x19, 0xC3, IAC, 0xF1, 0x40, IAC, 0x05, 0x41, IAC, EOR}));
    EXPECT_EQ(Replies(), Bytes({IAC, WILL, 0x19}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], Bytes({0xF5, 0xC3, 0x40, 0x41})); // NOP and IAC 05 dropped
}

TEST_F(RecordTest, RecordBeyondTheBufferIsReportedAndDroppedWhole) {
    TelnetOptions.In3270 = 1;
    const std::string big(RecordBufferSize + 100, '\x40');
    for (std::size_t at = 0; at < big.size(); at += 4096)
        Feed(big.substr(at, 4096));
    Feed(Bytes({IAC, EOR, 0xF5, 0xC3, IAC, EOR}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], Bytes({0xF5, 0xC3}));
    EXPECT_EQ(NewLines(),
              std::vector<std::string>{"3270 record of 32868 bytes too long for 32768: dropped"});
}

TEST_F(RecordTest, RecordThatFillsTheBufferExactlyIsDelivered) {
    TelnetOptions.In3270 = 1;
    Feed(std::string(RecordBufferSize, '\x40'));
    Feed(Bytes({IAC, EOR}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size(), static_cast<std::size_t>(RecordBufferSize));
}

TEST_F(RecordTest, EorInLineModeIsAProtocolError) {
    Feed(Bytes({IAC, EOR}));
    EXPECT_EQ(NewLines(), std::vector<std::string>{"Protocol error: unexpected EOR"});
    EXPECT_TRUE(records.empty());
}

TEST_F(RecordTest, CloseReturnsTheReaderToPlainData) {
    TelnetOptions.In3270 = 1;
    Feed(Bytes({0xF5, IAC}));
    ResetTelnetReaderState();
    Feed(Bytes({EOR, 0x40, IAC, EOR}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], Bytes({EOR, 0x40}));
}

// A TN3270E session bound to LU1 with no functions.
class Tn3270eViewTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        Feed(Bytes({0xFF, 0xFD, 0x28}));                         // DO TN3270E
        Feed(Bytes({0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0})); // SEND DEVICE-TYPE
        Feed(Bytes({0xFF, 0xFA, 0x28, 0x02, 0x04, 'I', 'B', 'M', '-',  '3', '2',
                    '7',  '8',  '-',  '2',  0x01, 'L', 'U', '1', 0xFF, 0xF0})); // IS ... CONNECT LU1
        Feed(Bytes({0xFF, 0xFA, 0x28, 0x03, 0x04, 0xFF, 0xF0}));                // FUNCTIONS IS (none)
    }
};

} // namespace

// Under TN3270E, NVT data shows the line-mode view; a host that then turns
// binary mode off and on again brings the 3270 view back, and the NVT view
// ended with it (it was left set, for a 3270 view with line-mode state).
TEST_F(Tn3270eViewTest, BinaryAgainAfterNvtDataEndsTheNvtView) {
    ASSERT_TRUE(Tn3270e.active);
    Feed(Bytes({0x05, 0x00, 0x00, 0x00, 0x00, 'h', 'i', 0xFF, 0xEF})); // NVT-DATA
    ASSERT_TRUE(Tn3270e.nvtView);
    ASSERT_EQ(MainWindow.ConnectionState, LineMode);
    Feed(Bytes({0xFF, 0xFE, 0x00, 0xFF, 0xFD, 0x00})); // DONT BINARY, DO BINARY
    EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
    EXPECT_FALSE(Tn3270e.nvtView);
}

// Under TN3270E, NVT data ending in a line feed leaves that line end
// pending; a 3270-DATA record in the same block brings the 3270 view back,
// and the next block must not indent the empty 3270 screen with the line's
// blanks.
TEST_F(Tn3270eViewTest, ALineEndPendingFromNvtDataStaysOffThe3270Screen) {
    ASSERT_TRUE(Tn3270e.active);
    // NVT-DATA, then in the same block an empty 3270-DATA record.
    Feed(Bytes({0x05, 0x00, 0x00, 0x00, 0x00, 'm', 'e', 'n', 'u', 0x0A, 0xFF, 0xEF, 0x00, 0x00,
                0x00, 0x00, 0x01, 0xFF, 0xEF}));
    ASSERT_EQ(MainWindow.ConnectionState, Mode3270);
    Feed(Bytes({0x00, 0x00, 0x00, 0x00, 0x02, 0xF1, 0xC3, 0xFF, 0xEF})); // a Write, nothing in it
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(Screen.CharBuffer[static_cast<std::size_t>(p)], 0) << p;
}
