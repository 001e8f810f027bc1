// Write Structured Field: the Query Replies byte for byte, the forms of
// Query List, Erase/Reset, Set Reply Mode, Outbound 3270DS, and bad fields.
#include "extended/extended_fixture.h"

#include "core/extended_attributes.h"
#include "core/screen_model.h"
#include "core/terminal_model.h"

namespace {

// Telnet IAC EOR, which closes each record on the wire.
const Bytes EOR = B({0xFF, 0xEF});

// After the four leading bytes come the codes of the replies themselves, 80 to A6, in the same
// order in which AllReplies joins them. A reply added or dropped there changes this list and its
// length byte too.
const Bytes Summary = B({0x00, 0x0C, 0x81, 0x80, 0x80, 0x81, 0x84, 0x85, 0x86, 0x87, 0x88, 0xA6});
// B keeps only the low byte of each integer, so a 16-bit value is passed as its high and low half.
// 132 columns by 27 rows are 3564 cells, sent as 0D EC. The 09 and 0C near the end equal the cell
// size that Use sets, so the two must change together.
Bytes UsableArea(int columns, int rows) {
    const int cells = columns * rows;
    return B({0x00,      0x17,        0x81, 0x81, 0x01, 0x00,       columns >> 8, columns & 0xFF,
              rows >> 8, rows & 0xFF, 0x01, 0x00, 0x0A, 0x02,       0xE5,         0x00,
              0x02,      0x00,        0x6F, 0x09, 0x0C, cells >> 8, cells & 0xFF});
}
// The cell count again takes two bytes: 80 by 24 is 1920, sent as 07 80.
Bytes Partitions(int cells) {
    return B({0x00, 0x08, 0x81, 0x84, 0x00, cells >> 8, cells & 0xFF, 0x00});
}
const Bytes CharacterSets =
    B({0x00, 0x1B, 0x81, 0x85, 0x82, 0x00, 0x09, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00,
       0x10, 0x00, 0x02, 0xB9, 0x00, 0x25, 0x01, 0x00, 0xF1, 0x03, 0xC3, 0x01, 0x36});
const Bytes ColourReply = B({0x00, 0x16, 0x81, 0x86, 0x00, 0x08, 0x00, 0xF4, 0xF1, 0xF1, 0xF2,
                             0xF2, 0xF3, 0xF3, 0xF4, 0xF4, 0xF5, 0xF5, 0xF6, 0xF6, 0xF7, 0xF7});
// As long as the colour reply and with the same codes F1 to F7, but each is paired with 00 where
// the colour reply repeats the code.
const Bytes MonochromeReply = B({0x00, 0x16, 0x81, 0x86, 0x00, 0x08, 0x00, 0xF4, 0xF1, 0x00, 0xF2,
                                 0x00, 0xF3, 0x00, 0xF4, 0x00, 0xF5, 0x00, 0xF6, 0x00, 0xF7, 0x00});
const Bytes Highlighting =
    B({0x00, 0x0F, 0x81, 0x87, 0x05, 0x00, 0xF0, 0xF1, 0xF1, 0xF2, 0xF2, 0xF4, 0xF4, 0xF8, 0xF8});
const Bytes ReplyModes = B({0x00, 0x07, 0x81, 0x88, 0x00, 0x01, 0x02});
// The default size is fixed at 00 50 by 00 18, 80 columns by 24 rows. Only the alternate size
// after it follows the arguments, columns first.
Bytes ImplicitPartition(int columns, int rows) {
    return B({0x00, 0x11, 0x81, 0xA6, 0x00, 0x00, 0x0B, 0x01, 0x00, 0x00, 0x50, 0x00, 0x18,
              columns >> 8, columns & 0xFF, rows >> 8, rows & 0xFF});
}

// One 0x88 opens the answer and one EOR ends it, however many replies stand between them. The size
// arguments are those of the alternate screen.
Bytes AllReplies(int columns, int rows, const Bytes& colour) {
    return Cat({B({0x88}), Summary, UsableArea(columns, rows), Partitions(columns * rows),
                CharacterSets, colour, Highlighting, ReplyModes, ImplicitPartition(columns, rows),
                EOR});
}

using StructuredFieldTest = ExtendedTest;

TEST_F(StructuredFieldTest, ReadPartitionQueryAnswersWithEveryReplyInOrder) {
    const struct {
        const char* type;
        int rows, columns;
        bool colour;
    } cases[] = {
        {"IBM-3279-2-E", 24, 80, true},  {"IBM-3279-3-E", 32, 80, true},
        {"IBM-3278-4-E", 43, 80, false}, {"IBM-3279-5-E", 27, 132, true},
        {"IBM-DYNAMIC", 62, 160, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Use(c.type, c.rows, c.columns);
        const Bytes expected =
            AllReplies(c.columns, c.rows, c.colour ? ColourReply : MonochromeReply);
        Feed(Wsf({Field({0x01, 0xFF, 0x02})}));
        EXPECT_EQ(Sent(), expected);
        // Query List of all replies, also in the local command form.
        Record local = Wsf({Field({0x01, 0xFF, 0x03, 0x80})});
        // The first byte of a record is the command; changing F3 to 11 leaves the field as it is,
        // so the answer must be the same.
        local.bytes[0] = 0x11;
        Feed(local);
        // The Sent call above drained the socket, so these bytes can only come from the second
        // query.
        EXPECT_EQ(Sent(), expected);
        // The replies report the alternate size, such as 62 by 160, while the screen still has its
        // default 24 rows.
        EXPECT_EQ(Screen.ScreenRows, 24) << "a query changes nothing on the screen";
    }
}

TEST_F(StructuredFieldTest, QueryListAnswersTheListedRepliesOrTheNullReply) {
    Use("IBM-3279-5-E");
    const struct {
        const char* name;
        Bytes field;
        // The null reply is 00 04 81 FF, four bytes by its own length. Telnet doubles a data byte
        // FF, so FF FF stands for that one byte and the FF EF after it is the end of record.
        Bytes reply;
    } cases[] = {
        {"list, in the terminal's order", Field({0x01, 0xFF, 0x03, 0x00, 0x86, 0x81}),
         Cat({B({0x88}), UsableArea(132, 27), ColourReply, EOR})},
        {"equivalent and list", Field({0x01, 0xFF, 0x03, 0x40, 0xA6}),
         Cat({B({0x88}), ImplicitPartition(132, 27), EOR})},
        {"nothing supported", Field({0x01, 0xFF, 0x03, 0x00, 0x99, 0x8A}),
         B({0x88, 0x00, 0x04, 0x81, 0xFF, 0xFF, 0xFF, 0xEF})},
        {"an empty list", Field({0x01, 0xFF, 0x03, 0x00}),
         B({0x88, 0x00, 0x04, 0x81, 0xFF, 0xFF, 0xFF, 0xEF})},
    };
    // The first case asks for 86 before 81 and gets 81 first, so the order of the request does not
    // matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feed(Wsf({c.field}));
        EXPECT_EQ(Sent(), c.reply);
    }
}

TEST_F(StructuredFieldTest, BasicTypesTakeNoStructuredFields) {
    Use("IBM-3278-2");
    Feed(Record{0xF5, 0xC3}.Text("KEEP"));
    ClearLog();
    // The second field is an Erase/Reset, so the K that survives shows that it was not carried out
    // either. Two fields give a single log line because the record is refused as a whole.
    Feed(Wsf({Field({0x01, 0xFF, 0x02}), Field({0x03, 0x00})}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Write Structured Field ignored: IBM-3278-2 takes no structured fields"}));
    EXPECT_EQ(Screen.CharBuffer[0], 'K');
}

// Each bad field is logged once per record and skipped; the screen is untouched.
TEST_F(StructuredFieldTest, BadLengthsAndUnknownFieldsAreLoggedOnceAndSkipped) {
    Use("IBM-3279-2-E");
    // A field's length includes its own two bytes. Length 9 overruns a record with 5 bytes left,
    // and length 1 cannot even cover the length itself, so both give up the rest of the record.
    // Length 0 means up to the end: 00 00 01 FF 02 is therefore read as a complete Query and
    // answered. An unknown field with a usable length is only stepped over, which lets the Query
    // behind it through.
    const struct {
        const char* name;
        Bytes fields;
        std::vector<std::string> log;
        bool answered; // the good Query after the bad part still goes out
    } cases[] = {
        {"unknown fields, twice the same",
         Cat({Field({0x0B, 0x00, 0x01}), Field({0x0B, 0x00, 0x02}), Field({0x0F, 0x85, 0x00}),
              Field({0x01, 0xFF, 0x02})}),
         {"Structured field 0x0b not supported - skipped",
          "Structured field 0xf85 not supported - skipped"},
         true},
        {"length beyond the record",
         Cat({B({0x00, 0x09, 0x01, 0xFF, 0x02})}),
         {"Structured field of length 9 with 5 bytes left in the record - rest skipped"},
         false},
        {"length 1",
         Cat({B({0x00, 0x01, 0x01, 0xFF, 0x02})}),
         {"Structured field of length 1 with 5 bytes left in the record - rest skipped"},
         false},
        {"only a length",
         B({0x00, 0x05}),
         {"Structured field of length 2 with 2 bytes left in the record - rest skipped"},
         false},
        {"length 0 runs to the end", B({0x00, 0x00, 0x01, 0xFF, 0x02}), {}, true},
        {"Query for one partition",
         Field({0x01, 0x00, 0x02}),
         {"Read Partition Query for a single partition - skipped"},
         false},
        {"Set Reply Mode with a bad mode",
         Field({0x09, 0x00, 0x07}),
         {"Set Reply Mode with a bad partition or mode - skipped"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with fresh text at position 0, and the log is cleared after this write
        // so that only messages about the bad record are compared.
        Feed(Record{0xF5, 0xC3}.Text("KEEP"));
        ClearLog();
        Record r{0xF3};
        r.bytes.insert(r.bytes.end(), c.fields.begin(), c.fields.end());
        Feed(r);
        EXPECT_EQ(Log(), c.log);
        // Sent is called in every case, which also empties the socket for the next one.
        EXPECT_EQ(!Sent().empty(), c.answered);
        EXPECT_EQ(Screen.CharBuffer[0], 'K');
        // A refused Set Reply Mode must leave the mode as it was.
        EXPECT_EQ(Extended.replyMode, ReplyMode::Field);
    }
}

TEST_F(StructuredFieldTest, EraseResetChoosesTheSizeAndFieldMode) {
    Use("IBM-3279-5-E");
    // Leaves Field mode first; otherwise the check after the Erase/Reset would pass without any
    // reset.
    Feed(Wsf({Field({0x09, 0x00, 0x02, 0x42})}));
    EXPECT_EQ(Extended.replyMode, ReplyMode::Character);
    Feed(Wsf({Field({0x03, 0x80})}));
    EXPECT_EQ(Screen.ScreenRows, 27);
    EXPECT_EQ(Screen.ScreenColumns, 132);
    EXPECT_EQ(Screen.ScreenSize, 3564);
    EXPECT_EQ(Extended.replyMode, ReplyMode::Field);
    // The last cell of the alternate screen, 27 * 132 - 1 = 3563, lies far beyond the 1920 cells
    // of the default size. It shows whether the erase below also clears the part that the smaller
    // screen no longer covers.
    Feed(Record{0xF1, 0xC3}.SBA(3563).Text("Z"));
    EXPECT_EQ(Screen.CharBuffer[3563], 'Z');
    Feed(Wsf({Field({0x03, 0x00})}));
    EXPECT_EQ(Screen.ScreenRows, 24);
    EXPECT_EQ(Screen.ScreenColumns, 80);
    EXPECT_EQ(Screen.CharBuffer[3563], 0) << "the erase cleared the whole alternate screen";
}

TEST_F(StructuredFieldTest, Outbound3270DSCarriesWritesForPartitionZero) {
    Use("IBM-3279-4-E");
    // EWA, then W and EAU in one record, then a write for a partition that does not exist.
    Feed(Wsf({Cat({Field({0x40, 0x00, 0x7E, 0xC3, 0x1D, 0x40}), Record{}.Text("AB").bytes}),
              Field({0x40, 0x00, 0xF1, 0xC3, 0x11, 0x5C, 0xF0, 0xC3}), Field({0x40, 0x00, 0x6F})}));
    EXPECT_EQ(Screen.ScreenRows, 43);
    EXPECT_EQ(Screen.CharBuffer[1], 0) << "EAU nulled the unprotected field";
    // 43 rows of 80 are 3440 cells, so this is the first cell of the last row.
    EXPECT_EQ(Screen.CharBuffer[3440 - 80], 0);
    ClearLog();
    // The byte after 40 is the partition, here 1. Had its Erase/Write been carried out, the screen
    // would have gone back to 24 rows.
    Feed(Wsf({Field({0x40, 0x01, 0xF5, 0xC3}), Field({0x40, 0x00, 0xF2})}));
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Outbound 3270DS for a partition that does not exist - skipped"}));
    EXPECT_EQ(Screen.ScreenRows, 43);
}

TEST_F(StructuredFieldTest, EraseWriteAndAlternateChooseTheSize) {
    const struct {
        const char* type;
        int rows, columns;
        int altRows, altColumns;
    } cases[] = {
        {"IBM-3278-4", 43, 80, 43, 80}, // the basic model keeps its one size
        {"IBM-3278-3-E", 24, 80, 32, 80}, {"IBM-3279-4", 24, 80, 43, 80},
        {"IBM-3278-5", 24, 80, 27, 132},  {"IBM-DYNAMIC", 24, 80, 50, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Only IBM-DYNAMIC takes up the 50 by 200; the other types are expected to keep the sizes
        // of their model.
        Use(c.type, 50, 200);
        // Erase/Write Alternate comes first so that the plain Write after it has a size to keep
        // that differs from the default on most of these types. Erase/Write then returns to the
        // default.
        Feed(Record{0x7E, 0xC3}.Text("X"));
        EXPECT_EQ(Screen.ScreenRows, c.altRows);
        EXPECT_EQ(Screen.ScreenColumns, c.altColumns);
        Feed(Record{0xF1, 0xC3}.Text("Y"));
        EXPECT_EQ(Screen.ScreenRows, c.altRows) << "Write keeps the size";
        Feed(Record{0xF5, 0xC3}.Text("Z"));
        EXPECT_EQ(Screen.ScreenRows, c.rows);
        EXPECT_EQ(Screen.ScreenColumns, c.columns);
    }
}

TEST_F(StructuredFieldTest, LargeScreensUseFourteenBitAddressesInReplies) {
    Use("IBM-DYNAMIC", 62, 160);
    // The address 26 80 is cell 9856, past the 4096 cells that twelve bits can reach. The field
    // attribute goes there with its modified bit set (C1), and 13 puts the cursor on the next
    // cell, 0x2681, where Q is written.
    Feed(Record{0x7E, 0xC3}.Raw({0x11, 0x26, 0x80, 0x1D, 0xC1, 0x13}).Text("Q"));
    ASSERT_EQ(Screen.ScreenSize, 9920);
    ASSERT_EQ(Screen.CursorAddress, 0x2681);
    Feed(Record{0xF6});
    // Read Modified returns the AID, the cursor address and then the modified field. Its address
    // is that of the first data cell, one after the attribute, so 26 81 appears twice.
    EXPECT_EQ(Sent(), B({0x60, 0x26, 0x81, 0x11, 0x26, 0x81, 0xD8, 0xFF, 0xEF}));
}

} // namespace
