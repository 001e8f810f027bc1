#include "display/inbound_support.h"

#include "core/screen_model.h"
#include "shell/program_state.h"
#include "tn3270/aid.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// The program's end of a socket pair stands in for the host connection.
class InboundReplyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAllState();
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    }
    void TearDown() override {
        ::close(pair[0]);
        ::close(pair[1]);
        ResetAllState();
    }
    int Program() const { return pair[0]; }
    // Everything the program has sent so far.
    std::vector<std::uint8_t> Sent() {
        std::vector<std::uint8_t> bytes;
        std::uint8_t block[65536];
        ssize_t n;
        while ((n = ::recv(pair[1], block, sizeof block, MSG_DONTWAIT)) > 0)
            bytes.insert(bytes.end(), block, block + n);
        return bytes;
    }

    int pair[2] = {-1, -1};
};

std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

bool StartsWith(const std::vector<std::uint8_t>& v, const std::vector<std::uint8_t>& prefix) {
    return v.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), v.begin());
}
bool EndsWith(const std::vector<std::uint8_t>& v, const std::vector<std::uint8_t>& suffix) {
    return v.size() >= suffix.size() && std::equal(suffix.rbegin(), suffix.rend(), v.rbegin());
}

TEST_F(InboundReplyTest, ReadBufferReportsTheScreenTheWriteLeft) {
    Screen.LastAid = 0x60;
    Feed(Record{0xF5, 0x00}.SF(0x60).Text("AB").SF(0x40).IC().Text("cd"), Program());
    EXPECT_TRUE(Sent().empty()); // a write is not answered
    for (int command : {0x02, 0xF2}) {
        EXPECT_EQ(Feed(Record{command}, Program()), 1);
        const std::vector<std::uint8_t> reply = Sent();
        // AID, the cursor at 4 (40 C4), then SF 0x20 "AB" SF 0x00 "cd".
        EXPECT_TRUE(StartsWith(
            reply, Bytes({0x60, 0x40, 0xC4, 0x1D, 0x60, 0xC1, 0xC2, 0x1D, 0x40, 0x83, 0x84})))
            << testing::PrintToString(reply);
        EXPECT_TRUE(EndsWith(reply, Bytes({0xFF, 0xEF})));
    }
}

// Once the host restores the keyboard, the attention it answered is gone.
TEST_F(InboundReplyTest, KeyboardRestoreClearsTheLastAttention) {
    Feed(Record{0xF5, 0x02}.SF(0x40).Text("ab"), Program());
    ASSERT_EQ(SendAid(Program(), EnterKey), 0);
    ASSERT_EQ(Sent().front(), 0x7D);
    Feed(Record{0xF1, 0x02}, Program());
    Feed(Record{0xF2}, Program());
    const std::vector<std::uint8_t> reply = Sent();
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.front(), 0x60) << testing::PrintToString(reply);
}

TEST_F(InboundReplyTest, ReadModifiedSendsTheModifiedFields) {
    Screen.LastAid = 0x60;
    Feed(Record{0xF5, 0x00}.SF(0x60).Text("AB").SF(0x41).IC().Text("cd"), Program());
    for (int command : {0x06, 0xF6, 0x6E}) {
        Feed(Record{command}, Program());
        const std::vector<std::uint8_t> reply = Sent();
        // AID, cursor, SBA to the field's first position (5: 40 C5), its text.
        EXPECT_TRUE(StartsWith(reply, Bytes({0x60, 0x40, 0xC4, 0x11, 0x40, 0xC4, 0x83, 0x84})))
            << command << " " << testing::PrintToString(reply);
        EXPECT_TRUE(EndsWith(reply, Bytes({0xFF, 0xEF})));
    }
}

TEST_F(InboundReplyTest, OneByteEraseAllUnprotectedNullsTheInputFields) {
    Feed(Record{0xF5, 0x00}.SF(0x60).Text("AB").SF(0x41).Text("cd").SF(0x60).Text("EF"), Program());
    Screen.KeyboardLocked = 1;
    Feed(Record{0x6F}, Program());
    EXPECT_EQ(Screen.CharBuffer[1], 'A');
    EXPECT_EQ(Screen.CharBuffer[4], 0);
    EXPECT_EQ(Screen.CharBuffer[5], 0);
    EXPECT_EQ(Screen.CharBuffer[7], 'E');
    EXPECT_EQ(Screen.AttrBuffer[3], 0xC0); // MDT reset
    EXPECT_EQ(Screen.CursorAddress, 4);    // home: the first input field
    EXPECT_EQ(Screen.KeyboardLocked, 0);
    EXPECT_EQ(Screen.LastAid, 0x60);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InboundReplyTest, TransparentWriteIsAcknowledgedAtTheBufferAddress) {
    Screen.CursorAddress = 80;
    // A Write hands the data over at the cursor; the 00 signature is answered at once.
    Feed(Record{0xF1, 0x00, 0x11, 0x5D, 0x7F, 0x11, 0x00, 0x00}.Raw({'h', 'i'}), Program());
    EXPECT_EQ(Sent(), Bytes({0xE8, 0xC1, 0x50, 0xFF, 0xEF}));
    // The 01 signature waits for the next attention key.
    Feed(Record{0xF5, 0x00, 0x11, 0x5D, 0x7F, 0x11, 0x00, 0x01}.Raw({'h', 'i'}), Program());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Screen.TransparentReplyPending, 1);
}

} // namespace
