/*
 * Feeds hand-built 3270 records to the inbound processing and compares the global Screen, the
 * message log and the status row with what each record should leave. A record starts with a
 * command byte; a write continues with a write control character (WCC), then orders and text. Most
 * cases go through Feed, while two call ProcessInboundRecord directly to choose the pointers
 * themselves. The state is global, so the fixture resets it around each test, and tests that loop
 * over cases reset it again per case.
 */
#include "display/inbound_support.h"
#include "recording_view.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "tn3270/protocol_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int EW = 0xF5; // Erase/Write
constexpr int W = 0xF1;  // Write

// The character plane over a range, nulls shown as '.', for compact checks.
std::string Text(int from, int count) {
    // An attribute position comes out as its display class, so expected strings hold \x01 or \x03
    // there; a non-display attribute has class 0 and looks like a null.
    std::string s;
    for (int p = from; p < from + count; ++p) {
        const std::uint8_t c = Screen.CharBuffer[static_cast<std::size_t>(p)];
        s += c == 0 ? '.' : static_cast<char>(c);
    }
    return s;
}

std::vector<std::string> Log() {
    return {MessageLog.lines.begin(), MessageLog.lines.end()};
}

// Nothing was ever written behind the screen in either plane.
bool PlanesClearBeyondScreen() {
    const auto size = static_cast<std::ptrdiff_t>(Screen.ScreenSize);
    auto zero = [](std::uint8_t b) { return b == 0; };
    return std::all_of(Screen.CharBuffer.begin() + size, Screen.CharBuffer.end(), zero) &&
           std::all_of(Screen.AttrBuffer.begin() + size, Screen.AttrBuffer.end(), zero);
}

class InboundTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProtocolState(); }
    void TearDown() override { ResetProtocolState(); }
};

// A formatted screen used by several cases: unprotected field at 0 holding
// "XXXXXXXX" in 1..8, protected field at 10 with "PROT", unprotected field at
// 20 holding "abc".
Record FormattedScreen() {
    // An SF takes a position itself, so its text starts one further on: 1 to 8, 11 to 14 and 21 to
    // 23. Position 9 belongs to the first field but stays null.
    Record r{EW, 0x00};
    r.SF(0x40).Text("XXXXXXXX").SBA(10).SF(0x60).Text("PROT").SBA(20).SF(0x40).Text("abc");
    return r;
}

// The length of expected sets how many positions are compared, so an empty string compares none
// and leaves the case to its two addresses.
struct OrderCase {
    const char* name;
    bool formatted; // start from FormattedScreen()
    Record record;
    int bufferAddress;
    int cursor;
    int checkFrom;
    std::string expected; // Text(checkFrom, size)
};

// PT moves the buffer address (BA) to just after the next unprotected attribute, or to 0 when none
// follows. Directly after data it also nulls the rest of the field: with Y stored at 3, positions
// 4 to 9 become null and BA is 21, while PT straight after SBA(3) keeps every X. EUA from 3 to 23
// nulls 3 to 9 and 21 to 22 but leaves the attributes and PROT.
TEST_F(InboundTest, OrdersChangeThePlanesAndAddresses) {
    // Addresses come in two codings. When the first byte has top bits 01 or 11, each byte gives
    // its low six bits: C1 50 is 1 * 64 + 16 = 80, and 5D 7F is 29 * 64 + 63 = 1919. When they are
    // 00, both bytes form one 14-bit number: 01 10 is 256 + 16 = 272. Stop addresses are
    // exclusive, so RA from 0 to 3 fills 0 to 2.
    const OrderCase cases[] = {
        {"SBA coded 5D7F is the last position", false, Record{W, 0}.Raw({0x11, 0x5D, 0x7F}), 1919,
         0, 0, "."},
        {"SBA C150 is 80", false, Record{W, 0}.Raw({0x11, 0xC1, 0x50}).Text("A"), 81, 0, 80, "A"},
        {"SBA 0110 is the 14-bit address 272", false,
         Record{W, 0}.Raw({0x11, 0x01, 0x10}).Text("B"), 273, 0, 272, "B"},
        {"SBA 077F is the 14-bit last position", false,
         Record{W, 0}.Raw({0x11, 0x07, 0x7F}).Text("C"), 0, 0, 1919, "C"},
        {"RA to a 14-bit stop address", false, Record{EW, 0}.Raw({0x3C, 0x00, 0x03}).Text("R"), 3,
         0, 0, "RRR."},
        {"EUA to a 14-bit stop address", false,
         Record{EW, 0}.Text("ABCDEF").SBA(1).Raw({0x12, 0x00, 0x04}), 4, 0, 0, "A...EF"},
        {"data wraps from the last position to 0", false, Record{EW, 0}.SBA(1919).Text("AB"), 1, 0,
         1919, "A"},
        {"Write starts at the cursor", true, Record{W, 0}.Text("Q"), 1, 0, 0, "Q"},
        {"IC puts the cursor at BA", false, Record{EW, 0}.Text("ABC").IC().Text("D"), 4, 3, 0,
         "ABCD"},
        {"RA to the current address fills the whole buffer", false, Record{EW, 0}.RA(0, "Z"), 0, 0,
         0, std::string(1920, 'Z')},
        {"RA with a graphic escape", false, Record{EW, 0}.Raw({0x3C}).Address(5).Raw({0x08, 0xAD}),
         5, 0, 0, "[[[[[."},
        {"GE stores its character", false, Record{EW, 0}.Raw({0x08, 0xBD}).Text("x"), 2, 0, 0,
         "]x"},
        {"EUA without fields nulls up to the stop", false,
         Record{EW, 0}.Text("ABCDEF").SBA(1).EUA(4), 4, 0, 0, "A...EF"},
        {"EUA keeps protected fields", true, Record{W, 0}.SBA(3).EUA(23), 23, 0, 0,
         std::string{'\x01'} + "XX" + "......." + std::string{'\x03'} + "PROT" + "....." +
             std::string{'\x01'} + "..c"},
        {"PT after data nulls the rest of the field", true, Record{W, 0}.SBA(3).Text("Y").PT(), 21,
         0, 0, "\x01XXY......\x03"},
        {"PT right after SBA keeps the field", true, Record{W, 0}.SBA(3).PT(), 21, 0, 0,
         "\x01XXXXXXXX.\x03"},
        {"PT after PT keeps the next field", true, Record{W, 0}.SBA(3).Text("Y").PT().PT(), 0, 0,
         20,
         "\x01"
         "abc"},
        {"PT with no unprotected field after BA goes to 0", true, Record{W, 0}.SBA(22).PT(), 0, 0,
         0, ""},
        {"PT from a protected field finds the next unprotected one", true,
         Record{W, 0}.SBA(12).PT().Text("Q"), 22, 0, 20, "\x01Qbc"},
        {"data overwrites an attribute", true, Record{W, 0}.SBA(10).Text("A"), 11, 0, 10, "A"},
        {"SFE skips its pairs and moves one position", false,
         Record{EW, 0}.Raw({0x29, 0x02, 0xC0, 0x60, 0x41, 0xF2}).Text("A"), 2, 0, 0, ".A"},
        {"MF skips its pairs", false, Record{EW, 0}.Raw({0x2C, 0x01, 0x41, 0xF2}).Text("A"), 2, 0,
         0, ".A"},
        {"SA is skipped", false, Record{EW, 0}.Raw({0x28, 0x41, 0xF2}).Text("A"), 1, 0, 0, "A"},
        {"unknown command writes at BA", false, Record{0x33, 0}.Text("AB"), 2, 0, 0, "AB"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProtocolState();
        if (c.formatted) Feed(FormattedScreen());
        EXPECT_EQ(Feed(c.record), 0);
        EXPECT_EQ(Screen.BufferAddress, c.bufferAddress);
        EXPECT_EQ(Screen.CursorAddress, c.cursor);
        EXPECT_EQ(Text(c.checkFrom, static_cast<int>(c.expected.size())), c.expected);
        EXPECT_EQ(Screen.ScreenShown, 1);
        EXPECT_TRUE(PlanesClearBeyondScreen());
    }
}

TEST_F(InboundTest, StartFieldStoresTheAttributeAndTheDisplayClass) {
    Feed(Record{EW, 0}
             .SF(0x40) // unprotected normal
             .SF(0xC8) // unprotected intensified
             .SF(0x60) // protected normal
             .SF(0xE8) // protected intensified
             .SF(0x4C) // non-display
             .SF(0xEC) // protected non-display
             .SF(0xF1) // protected numeric with MDT
             .Text("A"));
    // What is stored is 0xC0 with the low six bits of the byte sent, so 0x40 becomes 0xC0 and 0x4C
    // becomes 0xCC.
    const std::uint8_t attrs[] = {0xC0, 0xC8, 0xE0, 0xE8, 0xCC, 0xEC, 0xF1};
    // The class goes into the character plane at the attribute's position. Numeric and MDT bits do
    // not change it, so 0xF1 is 3 like any protected normal field, and non-display gives 0 whether
    // protected or not.
    const std::uint8_t classes[] = {1, 2, 3, 4, 0, 0, 3};
    for (int p = 0; p < 7; ++p) {
        EXPECT_EQ(Screen.AttrBuffer[static_cast<std::size_t>(p)], attrs[p]) << p;
        EXPECT_EQ(Screen.CharBuffer[static_cast<std::size_t>(p)], classes[p]) << p;
    }
    EXPECT_EQ(Screen.AttrBuffer[7], 0);
    EXPECT_EQ(Screen.CharBuffer[7], 'A');
}

TEST_F(InboundTest, UnsupportedOrdersAreLoggedWithTheirBytes) {
    // The count after SFE and MF is in pairs of bytes: 2 gives four logged bytes, 0 gives none.
    // The opening text, each byte and the closing bracket are separate log entries.
    Feed(Record{EW, 0}.Raw({0x29, 0x02, 0xC0, 0x60, 0x41, 0xF2, 0x28, 0x41, 0xF2, 0x2C, 0x00}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"[SFE(2 unsupported", ",0xc0", ",0x60", ",0x41",
                                               ",0xf2", "]", "[SA(0x41,0xf2)] not supported",
                                               "[MF(0 unsupported", "]"}));
    EXPECT_FALSE(IsFormatted());
}

TEST_F(InboundTest, RecordCutInsideAnOrderStopsThereAndEndsTheWrite) {
    // The A stored before the cut must survive, and the order cut short must change nothing, not
    // even BA, which stays at 1.
    const Record cut[] = {
        Record{EW, 0}.Text("A").Raw({0x11, 0x40}),
        Record{EW, 0}.Text("A").Raw({0x1D}),
        Record{EW, 0}.Text("A").Raw({0x3C, 0x40, 0xC5}),
        Record{EW, 0}.Text("A").Raw({0x3C, 0x40, 0xC5, 0x08}),
        Record{EW, 0}.Text("A").Raw({0x12, 0x40}),
        Record{EW, 0}.Text("A").Raw({0x08}),
        Record{EW, 0}.Text("A").Raw({0x28, 0x01}),
        Record{EW, 0}.Text("A").Raw({0x29, 0x02, 0xC0, 0x60, 0x41}),
        Record{EW, 0}.Text("A").Raw({0x2C}),
    };
    for (const Record& r : cut) {
        SCOPED_TRACE(testing::PrintToString(r.bytes));
        ResetProtocolState();
        SetStatusText(50, "x SYS ");
        // The cut record is the last part of a longer buffer: nothing past it is read.
        std::vector<std::uint8_t> buffer = r.bytes;
        // These bytes would serve as operands if parsing ran past the end pointer: the cut RA to 5
        // would take 0xC1 as its character and fill 1 to 4, which Text(0, 3) would show.
        buffer.insert(buffer.end(), {0xC1, 0xC1, 0xC1, 0xC1, 0xC1, 0xC1});
        ProcessInboundRecord(-1, buffer.data(), buffer.data() + r.bytes.size());
        EXPECT_EQ(Text(0, 3), "A..");
        EXPECT_EQ(Screen.BufferAddress, 1);
        EXPECT_FALSE(IsFormatted());
        EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "      ");
        EXPECT_EQ(Screen.ScreenShown, 1);
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(InboundTest, AddressesBeyondTheScreenAreIgnoredWithOneMessage) {
    for (int rows : {24, 43}) {
        SCOPED_TRACE(rows);
        ResetProtocolState();
        SetScreenGeometry(rows);
        // This lies just outside the screen, at 1925 for 24 rows, while 4095 is the largest
        // address two six-bit halves can hold.
        const int beyond = Screen.ScreenSize + 5;
        // An ignored SBA leaves BA where it was, so C follows AB at 2. The ignored RA and EUA then
        // leave it at 3 and change no cell, and SBA(10) shows that parsing goes on.
        Feed(Record{EW, 0}
                 .Text("AB")
                 .SBA(4095)
                 .Text("C")
                 .SBA(beyond)
                 .RA(4000, "Z")
                 .EUA(beyond)
                 .SBA(10)
                 .Text("D"));
        EXPECT_EQ(Text(0, 4), "ABC.");
        EXPECT_EQ(Text(10, 2), "D.");
        EXPECT_EQ(Screen.BufferAddress, 11);
        EXPECT_TRUE(PlanesClearBeyondScreen());
        // Four orders are out of range, yet the first alone is reported.
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0], "Buffer address 4095 outside the screen - order ignored");
    }
}

TEST_F(InboundTest, WriteWithResetMdtRestoreAndAlarm) {
    Feed(FormattedScreen());
    Screen.AttrBuffer[0] |= 0x01;
    Screen.AttrBuffer[20] |= 0x01;
    Screen.KeyboardLocked = 1;
    SetStatusText(50, "x SYS ");
    RecordingView view;
    const int beeps = view.beeps;
    // The low three bits of 0xC7 are all set: 0x01 clears the modified tags, 0x02 unlocks the
    // keyboard and 0x04 sounds the alarm.
    Feed(Record{0x01, 0xC7});
    EXPECT_EQ(Screen.AttrBuffer[0], 0xC0);
    EXPECT_EQ(Screen.AttrBuffer[20], 0xC0);
    EXPECT_EQ(Text(1, 8), "XXXXXXXX");
    EXPECT_EQ(Screen.KeyboardLocked, 0);
    EXPECT_EQ(view.beeps, beeps + 1);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "      ");

    // Without the reset bit the tags stay; without the restore bit the keyboard stays locked;
    // with the beep setting off the alarm is silent.
    Screen.AttrBuffer[0] |= 0x01;
    Screen.KeyboardLocked = 1;
    Settings.beep = "off";
    Feed(Record{0x01, 0x04});
    EXPECT_EQ(Screen.AttrBuffer[0], 0xC1);
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(view.beeps, beeps + 1);

    // Erase/Write ignores the reset bit: the screen is new anyway.
    Feed(Record{EW, 0x01});
    EXPECT_FALSE(IsFormatted());
}

// Columns 50 to 55 after a write say what the keyboard is doing, replayed
// keys included.
TEST_F(InboundTest, StatusRowShowsTheKeyboardTheWriteLeaves) {
    const struct {
        const char* name;
        int locked;
        int insert;
        std::vector<std::uint16_t> queued;
        int wcc;
        const char* indicator;
    } cases[] = {
        {"locked, no restore", 1, 0, {}, 0x00, "x SYS "},
        {"locked, restore", 1, 0, {}, 0x02, "      "},
        {"unlocked in insert mode", 0, 1, {}, 0x00, "INSERT"},
        {"unlocked in insert mode, restore", 0, 1, {}, 0x02, "INSERT"},
        {"unlocked", 0, 0, {}, 0x00, "      "},
        {"restore replays Insert and a character", 1, 0, {KA_Insert, 'k'}, 0x02, "INSERT"},
        {"restore replays Insert twice", 1, 0, {KA_Insert, 'k', KA_Insert}, 0x02, "      "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProtocolState();
        Feed(FormattedScreen());
        // Position 1 is in the unprotected field, so a replayed k can be typed there.
        Screen.CursorAddress = 1;
        Screen.KeyboardLocked = c.locked;
        Screen.InsertMode = c.insert;
        // The row starts out matching the preset state, so a missing update would leave "x SYS "
        // behind in the restore case and fail it.
        SetStatusText(50, c.locked ? "x SYS " : c.insert ? "INSERT" : "      ");
        // The codes go straight into the queue, as if typed while the keyboard was locked, and the
        // restore bit replays them in order. KA_Insert toggles, so two of them around k end with
        // insert mode off.
        for (std::uint16_t code : c.queued)
            Screen.TypeAheadQueue
                .codes[static_cast<std::size_t>(Screen.TypeAheadQueue.writeIndex++)] = code;
        Feed(Record{W, c.wcc}.SBA(25).Text("new"));
        EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), c.indicator);
        EXPECT_EQ(Screen.InsertMode, std::string(c.indicator) == "INSERT" ? 1 : 0);
    }
}

TEST_F(InboundTest, EraseWriteWithOnlyTheWccLeavesAnEmptyScreen) {
    Feed(FormattedScreen());
    Screen.CursorAddress = 100;
    SetStatusText(50, "INSERT");
    Feed(Record{EW, 0x00});
    EXPECT_FALSE(IsFormatted());
    EXPECT_EQ(Text(0, 30), std::string(30, '.'));
    EXPECT_EQ(Screen.CursorAddress, 0);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "      ");
}

TEST_F(InboundTest, ShortAndUnknownRecords) {
    // An empty record logs the short count and returns 0. A single byte is taken as a read command
    // unless it is Erase All Unprotected, and an unexpected one returns 1.
    EXPECT_EQ(ProcessInboundRecord(-1, nullptr, nullptr), 0);
    EXPECT_EQ(Feed(Record{0x0E}), 1);
    EXPECT_EQ(Feed(Record{0x01}), 1); // a lone Write byte is no read command either
    EXPECT_EQ(Log(), (std::vector<std::string>{"Short count received from host!",
                                               "Unexpected read command code received.",
                                               "Unexpected read command code received."}));
    EXPECT_EQ(Screen.ScreenShown, 0);
}

TEST_F(InboundTest, UnknownCommandIsReportedAndItsDataWritten) {
    Feed(Record{0x33, 0x00}.Text("AB"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"COMMAND(33)"}));
    EXPECT_EQ(Text(0, 2), "AB");
}

TEST_F(InboundTest, EraseAllUnprotectedOfOneByteRestoresTheKeyboard) {
    for (int command : {0x0F, 0x6F}) {
        ResetProtocolState();
        Feed(FormattedScreen());
        Screen.KeyboardLocked = 1;
        // A preset value that differs from 0x60, so the check below sees the reset. With one byte
        // there is no WCC, and the unlock is unconditional.
        Screen.LastAid = 0x7D;
        SetStatusText(50, "x SYS ");
        EXPECT_EQ(Feed(Record{command}), 0);
        EXPECT_EQ(Screen.KeyboardLocked, 0);
        EXPECT_EQ(Screen.LastAid, 0x60);
        EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "      ");
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(InboundTest, EraseAllUnprotectedWithWccRestoresOnlyByItsBit) {
    Feed(FormattedScreen());
    Screen.KeyboardLocked = 1;
    Screen.LastAid = 0x7D;
    // With a WCC the unlock depends on bit 0x02, which is clear here, while LastAid is reset
    // either way.
    Feed(Record{0x6F, 0x00});
    EXPECT_EQ(Screen.LastAid, 0x60);
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    Feed(Record{0x0F, 0x02});
    EXPECT_EQ(Screen.KeyboardLocked, 0);
}

TEST_F(InboundTest, TransparentSignaturesBypassTheOrders) {
    const struct {
        int last;
        int pending;
    } signatures[] = {{0x00, 0}, {0x01, 1}, {0x05, 1}};
    for (auto s : signatures) {
        SCOPED_TRACE(s.last);
        ResetProtocolState();
        Feed(FormattedScreen());
        Screen.CursorAddress = 21;
        Screen.AttrBuffer[0] |= 0x01;
        Screen.KeyboardLocked = 1;
        // The formatted screen has set this to 1; from 0, a transparent write that showed the
        // screen would be noticed.
        Screen.ScreenShown = 0;
        std::vector<std::uint8_t> attrsBefore(Screen.AttrBuffer.begin(), Screen.AttrBuffer.end());
        // 0xC3 has the reset bit, so the tag at 0 is the one attribute change expected.
        attrsBefore[0] = 0xC0;
        // A Write: the transparent data is handed over at the cursor address.
        Feed(Record{W, 0xC3, 0x11, 0x5D, 0x7F, 0x11, 0x00, s.last}.Raw({0x1D, 0x60, 0x3C}));
        // Run as an order, 11 5D 7F would have moved BA to 1919; 21 shows the signature was
        // recognised before any order was carried out.
        EXPECT_EQ(Screen.BufferAddress, 21);
        EXPECT_EQ(Screen.TransparentReplyPending, s.pending);
        // The Write's tag reset comes first; no order (the SF) and no WCC action follows.
        EXPECT_EQ(std::vector<std::uint8_t>(Screen.AttrBuffer.begin(), Screen.AttrBuffer.end()),
                  attrsBefore);
        EXPECT_EQ(Screen.KeyboardLocked, 1);
        EXPECT_EQ(Screen.ScreenShown, 0);
    }
}

} // namespace
