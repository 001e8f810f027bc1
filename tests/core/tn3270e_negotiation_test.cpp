// The client's TN3270E negotiation on its own: the function exchange with
// counter-proposals to its end, and the device-type answers.
#include "telnet/tn3270e_negotiation.h"
#include "telnet/tn3270e_session.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tn3270e;
using Bytes = std::vector<std::uint8_t>;

// Builds the body of a TN3270E FUNCTIONS subnegotiation: 0x03, then the code (0x07 for REQUEST,
// 0x04 for IS), then one byte per function. The IAC framing is left out, because Feed takes bare
// bodies; expected replies get theirs from FrameSubnegotiation.
Bytes Functions(std::uint8_t code, const Bytes& list) {
    Bytes body;
    body.push_back(0x03);
    body.push_back(code);
    for (std::uint8_t f : list)
        body.push_back(f);
    return body;
}

Step Feed(Negotiation& n, const Bytes& body) {
    return Subnegotiation(n, body.data(), body.size());
}

// A negotiation that has just sent its FUNCTIONS REQUEST.
Negotiation AtFunctions(FunctionSet wanted = TerminalFunctions) {
    Negotiation n;
    NegotiationConfig config;
    config.wanted = wanted;
    StartNegotiation(n, config);
    // SEND DEVICE-TYPE, the host's opening question.
    Feed(n, {0x08, 0x02});
    // DEVICE-TYPE IS "IBM-3278-2", then 0x01 (CONNECT) and the LU name "LU1". This settles the
    // device type and makes the client send its function list.
    const Bytes is = {0x02, 0x04, 'I', 'B', 'M',  '-', '3', '2',
                      '7',  '8',  '-', '2', 0x01, 'L', 'U', '1'};
    const Step s = Feed(n, is);
    EXPECT_EQ(s.reply, FrameSubnegotiation(Functions(0x07, {0x00, 0x02, 0x04})));
    return n;
}

TEST(Tn3270eNegotiation, FunctionAnswersFollowTheCounterProposalRules) {
    const struct {
        const char* what;
        Bytes host;
        Verdict verdict;
        Bytes reply; // empty: none
        FunctionSet agreed;
    } cases[] = {
        {"IS of the same list",
         Functions(0x04, {0x04, 0x00, 0x02}),
         Verdict::Agreed,
         {},
         TerminalFunctions},
        {"a subset we can do: accepted as it is", Functions(0x07, {0x02}), Verdict::Agreed,
         FrameSubnegotiation(Functions(0x04, {0x02})), Bit(Function::Responses)},
        {"an empty list: basic TN3270E", Functions(0x07, {}), Verdict::Agreed,
         FrameSubnegotiation(Functions(0x04, {})), 0},
        {"a printer function added: removed again", Functions(0x07, {0x00, 0x01, 0x02}),
         Verdict::Continue, FrameSubnegotiation(Functions(0x07, {0x00, 0x02})), 0},
        {"an unknown code: dropped, so the list differs", Functions(0x07, {0x02, 0x30}),
         Verdict::Continue, FrameSubnegotiation(Functions(0x07, {0x02})), 0},
    };
    // A fresh negotiation per row, so that neither the rounds nor the list of one case carries
    // over into the next.
    for (const auto& t : cases) {
        Negotiation n = AtFunctions();
        const Step s = Feed(n, t.host);
        EXPECT_EQ(s.verdict, t.verdict) << t.what;
        EXPECT_EQ(s.reply, t.reply) << t.what;
        // A Continue leaves nothing agreed yet, so the 0 in those rows is only a filler and is not
        // compared.
        if (t.verdict == Verdict::Agreed) {
            EXPECT_EQ(n.agreed, t.agreed) << t.what;
        }
    }
}

TEST(Tn3270eNegotiation, HostThatKeepsAddingEndsInAFallBack) {
    // The host puts 0x01 back into each request, so the two lists never meet. The limit of 100
    // only keeps the loop finite should the client never give up.
    Negotiation n = AtFunctions();
    Step s;
    int rounds = 0;
    do {
        s = Feed(n, Functions(0x07, {0x00, 0x01, 0x02, 0x04}));
        ++rounds;
    } while (s.verdict == Verdict::Continue && rounds < 100);
    EXPECT_EQ(s.verdict, Verdict::FallBack);
    // The request that brings the FallBack is counted too: MaxFunctionRounds requests get a
    // Continue, the one after them ends it.
    EXPECT_EQ(rounds, MaxFunctionRounds + 1);
    // Once given up, nothing more is answered.
    EXPECT_TRUE(Feed(n, Functions(0x04, {0x02})).reply.empty());
}

// Letters become upper case, a trailing dash goes, a 3279 is announced as a 3278, and a name that
// is no IBM type falls back to IBM-3278-2.
TEST(Tn3270eNegotiation, DeviceTypeIsANameTheRfcAllows) {
    const struct {
        const char* termType;
        const char* deviceType;
    } cases[] = {
        {"IBM-3278-2", "IBM-3278-2"},   {"ibm-3278-4-e", "IBM-3278-4-E"},
        {"IBM-3278-4-", "IBM-3278-4"},  {"IBM-3279-3-E", "IBM-3278-3-E"},
        {"IBM-DYNAMIC", "IBM-DYNAMIC"}, {"VT100", "IBM-3278-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tn3270eDeviceType(c.termType), c.deviceType) << c.termType;
}

// The number has 15 bits: 0x00FF carries into the high byte, while 0x7FFF goes back to 0 and never
// sets the top bit.
TEST(Tn3270eNegotiation, HeaderSequenceWrapsAfter32767) {
    EXPECT_EQ(NextSequence(0), 1);
    EXPECT_EQ(NextSequence(0x00FF), 0x0100);
    EXPECT_EQ(NextSequence(0x7FFF), 0);
    // Data type, request flag, response flag, then the sequence number with its high byte first:
    // 0x12, 0x34 reads as 0x1234.
    const std::uint8_t record[] = {0x02, 0x00, 0x01, 0x12, 0x34};
    Header h;
    ASSERT_TRUE(ParseHeader(record, record + 5, h));
    EXPECT_EQ(h.type, DataType::Response);
    EXPECT_EQ(h.responseFlag, 0x01);
    EXPECT_EQ(h.sequence, 0x1234);
    // One byte short of the five-byte header, so nothing is parsed.
    EXPECT_FALSE(ParseHeader(record, record + 4, h));
}

} // namespace
