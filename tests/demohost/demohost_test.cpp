// The demo host, run as a process and spoken to over loopback sockets.
#include "support/host_harness.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include <unistd.h>

namespace hosttest {
namespace {

// AID bytes, the first byte of a record from the terminal, which tells the key that sent it.
constexpr std::uint8_t ENTER = 0x7D, CLEAR = 0x6D, PF3 = 0xF3, PF5 = 0xF5, PF7 = 0xF7, PF8 = 0xF8;

// GoogleTest builds a new fixture for each test, so each has a host process of its own. That is
// why the tests can expect "job 1", "record 1" and "[client 1]".
class DemoHostTest : public ::testing::Test {
  protected:
    // A fatal failure here skips the test body, so no test talks to a host that did not start.
    void SetUp() override { ASSERT_TRUE(host.Started()) << host.Log(); }

    // Reads the next record into the screen; false when none came or it was no write.
    bool Next(Client& c, Screen& s) {
        // Kept in the fixture so that a test can still look at the command byte, last[0], and the
        // write control character, last[1], after the screen has taken the record in.
        last = c.NextRecord();
        return !last.empty() && s.Apply(last);
    }

    // Negotiates, logs on, and leaves the client at the main menu.
    void LogOn(Client& c, Screen& s, const std::string& user = "alice") {
        ASSERT_TRUE(c.Connect(host.port));
        ASSERT_TRUE(c.Negotiate());
        // The logon screen is already among the records once Negotiate has succeeded. Advancing
        // taken marks it as read, so that Next goes on with the answer to Enter.
        last = c.records[c.taken++];
        ASSERT_TRUE(s.Apply(last));
        const std::vector<int> f = s.InputFields();
        ASSERT_EQ(f.size(), 3u) << s.Text();
        // Field addresses serve as both the cursor position and the key of each entry: f[0] is the
        // user id, f[1] the password. The group, f[2], is left out, as an unmodified field would
        // be.
        c.SendRecord(AidRecord(ENTER, f[0], {{f[0], user}, {f[1], "s3cret"}}));
        ASSERT_TRUE(Next(c, s));
        ASSERT_NE(s.Text().find("MAIN MENU"), std::string::npos) << s.Text();
    }

    // Types an option on the menu and presses Enter.
    void Choose(Client& c, Screen& s, const std::string& option) {
        // Only sends; the caller reads the answer. Some options bring more than one record, and
        // two clients can have a request open at the same time.
        const int field = s.InputFields().at(0);
        c.SendRecord(AidRecord(ENTER, field, {{field, option}}));
    }

    // The host puts its messages on the last row but one, which is row 22, counted from 0, on a
    // 24-row screen.
    std::string Message(const Screen& s) const { return s.Row(s.rows - 2); }

    HostProcess host;
    Bytes last;
};

TEST_F(DemoHostTest, NegotiatesAndSizesTheLogonScreenByTerminalType) {
    const struct {
        const char* type;
        int rows;
    } cases[] = {{"IBM-3278-2", 24}, {"IBM-3278-3", 32}, {"IBM-3278-4-E", 43}};
    for (const auto& t : cases) {
        Client c;
        ASSERT_TRUE(c.Connect(host.port));
        ASSERT_TRUE(c.Negotiate(t.type)) << t.type;
        // The exact order matters here: the terminal type is asked for first, then end-of-record
        // and binary are each settled in both directions.
        const std::vector<std::pair<std::uint8_t, std::uint8_t>> expected = {
            {DO, TTYPE}, {DO, EOR_OPT}, {WILL, EOR_OPT}, {DO, BINARY}, {WILL, BINARY}};
        EXPECT_EQ(c.options, expected) << t.type;
        // Our replies were acknowledgements: the host must not answer them again.
        c.WaitFor([] { return false; }, 100);
        // The predicate above never holds, so the wait just gives the host 100 ms in which a
        // further option command would show up in the count.
        EXPECT_EQ(c.options.size(), expected.size());
        Screen s(t.rows);
        ASSERT_TRUE(s.Apply(c.records[0]));
        // Erase/Write; an extended type has a default size, so more rows
        // take Erase/Write Alternate.
        EXPECT_EQ(c.records[0][0], std::string(t.type).ends_with("-E") ? 0x7E : 0xF5);
        EXPECT_TRUE(c.records[0][1] & 0x02) << "keyboard restore";
        EXPECT_NE(s.Row(12).find(std::string(t.type) + ", " + std::to_string(t.rows) + " x 80"),
                  std::string::npos)
            << s.Text();
        EXPECT_NE(s.Row(t.rows - 1).find("Enter=Log on"), std::string::npos) << s.Text();
        // User id intensified, password non-display, group numeric; cursor on the user id.
        const std::vector<int> f = s.InputFields();
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(s.Attribute(f[0]), 0x08);
        EXPECT_EQ(s.Attribute(f[1]), 0x0C);
        EXPECT_EQ(s.Attribute(f[2]), 0x10);
        EXPECT_EQ(s.cursor, f[0]);
    }
    EXPECT_TRUE(host.WaitForLog("terminal type IBM-3278-4-E"));
    EXPECT_TRUE(host.WaitForLog("3270 mode, IBM-3278-4-E, 43 rows"));
}

TEST_F(DemoHostTest, ClientsThatAreNoTn3270DisplayAreToldSoAndClosed) {
    const struct {
        const char* name;
        Bytes answer;
    } cases[] = {
        {"WONT TTYPE", {IAC, WONT, TTYPE}},
        {"VT100", {IAC, WILL, TTYPE, IAC, SB, TTYPE, 0x00, 'V', 'T', '1', '0', '0', IAC, SE}},
    };
    for (const auto& t : cases) {
        Client c;
        ASSERT_TRUE(c.Connect(host.port));
        ASSERT_TRUE(c.WaitFor([&] { return !c.options.empty(); }));
        // The host's first option command is met with a refusal of TN3270E. Only when a second
        // command has come is the answer under test sent, so that it does not arrive ahead of the
        // question.
        c.SendRaw({IAC, WONT, TN3270E});
        ASSERT_TRUE(c.WaitFor([&] { return c.options.size() >= 2; }));
        c.SendRaw(t.answer);
        // Nothing ends this wait early by its predicate; it keeps reading so that the refusal text
        // and the close can both arrive before they are checked.
        c.WaitFor([] { return false; });
        EXPECT_TRUE(c.closed) << t.name;
        EXPECT_NE(c.text.find("This demo host serves IBM 3270 displays (TN3270) only."),
                  std::string::npos)
            << t.name;
    }
    EXPECT_TRUE(host.WaitForLog("terminal type \"VT100\" is not a 3270 display"));
}

TEST_F(DemoHostTest, LogonLogsThePasswordOnlyAsItsLength) {
    Client c;
    Screen s;
    LogOn(c, s, "alice");
    EXPECT_NE(s.Row(0).find("User ALICE"), std::string::npos) << s.Text();
    ASSERT_TRUE(host.WaitForLog("logged on as ALICE"));
    const std::string& log = host.Log();
    // Address 510 is 6 * 80 + 30, and the log counts rows and columns from 1, hence row 7, column
    // 31. The field entries show the user id in clear and just the length of "s3cret".
    EXPECT_NE(log.find("AID ENTER cursor 510 (row 7, col 31) fields: userid=\"alice\" "
                       "password=(6 characters)"),
              std::string::npos)
        << log;
    // Neither the text nor its EBCDIC bytes (s = a2) appear anywhere.
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    // "s3c" in EBCDIC, as a hex dump of the record would show it.
    EXPECT_EQ(log.find("a2 f3 83"), std::string::npos);
    // The dump keeps its shape: one masked pair for each of the six password bytes.
    EXPECT_NE(log.find("** ** ** ** ** **"), std::string::npos);
}

TEST_F(DemoHostTest, LogonWithoutUserIdAnswersWithAMessageAndTheKeyboardRestored) {
    Client c;
    ASSERT_TRUE(c.Connect(host.port));
    ASSERT_TRUE(c.Negotiate());
    Screen s;
    ASSERT_TRUE(s.Apply(c.records[c.taken++]));
    const std::vector<int> f = s.InputFields();
    // The cursor is sent in the password field and the user id is left out. Finding the cursor on
    // f[0] afterwards therefore shows that the host moved it.
    c.SendRecord(AidRecord(ENTER, f[1], {{f[1], "pw"}, {f[2], "12"}}));
    ASSERT_TRUE(Next(c, s));
    EXPECT_EQ(last[0], 0xF1); // a Write: what was typed stays
    // Bit 0x02 restores the keyboard and bit 0x01 would reset the modified data tags. With the
    // tags kept, the terminal sends the typed fields again on the next Enter.
    EXPECT_EQ(last[1] & 0x03, 0x02) << "keyboard restored, modified data tags kept";
    EXPECT_NE(Message(s).find("Please type a user id."), std::string::npos) << s.Text();
    EXPECT_EQ(s.cursor, f[0]);
    // Replies nobody asked for never get past the logon.
    for (const Bytes& stray : {Bytes{0xE8, 0x40, 0x40}, Bytes{0x60, 0x40, 0x40}, Bytes{0x33}}) {
        c.SendRecord(stray);
        ASSERT_TRUE(Next(c, s));
        EXPECT_NE(s.Row(0).find("LOGON"), std::string::npos) << s.Text();
    }
}

TEST_F(DemoHostTest, FormChecksFieldsAndReadModifiedComesBack) {
    Client c;
    Screen s;
    LogOn(c, s);
    Choose(c, s, "1");
    ASSERT_TRUE(Next(c, s));
    ASSERT_NE(s.Row(0).find("DATA ENTRY"), std::string::npos) << s.Text();
    const std::vector<int> f = s.InputFields(); // name, account, quantity, comment
    ASSERT_EQ(f.size(), 4u);
    // Bit 0x10 makes a field numeric: account and quantity have it.
    EXPECT_EQ(s.Attribute(f[1]) & 0x10, 0x10);
    EXPECT_EQ(s.Attribute(f[2]) & 0x10, 0x10);

    // Sent one after the other on the same form, each with one fault. The cursor must land on the
    // field at fault, given as an index into f.
    const struct {
        std::vector<std::pair<int, std::string>> fields;
        const char* message;
        int cursorField;
    } answers[] = {
        {{{f[1], "42"}}, "Customer name is required.", 0},
        {{{f[0], "Smith"}, {f[1], "42"}, {f[2], "0"}}, "Quantity must be a number", 2},
        {{{f[0], "Smith"}, {f[1], "4x"}, {f[2], "12"}}, "Account number", 1},
    };
    for (const auto& a : answers) {
        c.SendRecord(AidRecord(ENTER, f[0], a.fields));
        ASSERT_TRUE(Next(c, s));
        EXPECT_EQ(last[0], 0xF1);
        // 0x04 sounds the alarm and 0x02 restores the keyboard; 0x01 is in the mask to show that
        // it is not set.
        EXPECT_EQ(last[1] & 0x07, 0x06) << "restore and alarm, modified data tags kept";
        EXPECT_NE(Message(s).find(a.message), std::string::npos) << Message(s);
        EXPECT_EQ(s.cursor, f[static_cast<std::size_t>(a.cursorField)]);
    }
    // PF5: the host sends Read Modified and reports what came back.
    c.SendRecord(AidRecord(PF5, f[0], {{f[0], "Smith"}}));
    // A read command is a single byte and no write, so Next would report failure for it; it has to
    // be fetched with NextRecord.
    EXPECT_EQ(c.NextRecord(), Bytes{0xF6});
    // AID 0x60 means that no key was pressed: the terminal answers the host's read. Two entries
    // are sent, so two fields must be reported.
    c.SendRecord(AidRecord(0x60, f[3], {{f[0], "Smith"}, {f[1], "42"}}));
    ASSERT_TRUE(Next(c, s));
    EXPECT_NE(Message(s).find("Read Modified: 2 modified fields (name, account)."),
              std::string::npos)
        << Message(s);
    // The host kept the account from before: only the quantity is needed now.
    c.SendRecord(AidRecord(ENTER, f[0], {{f[2], "12"}}));
    ASSERT_TRUE(Next(c, s));
    // A record was saved, so the tags are cleared together with the fields; otherwise the old
    // entries would be sent again with the next one.
    EXPECT_TRUE(last[1] & 0x01) << "modified data tags reset";
    EXPECT_NE(Message(s).find("Saved record 1: Smith, account 42, quantity 12."), std::string::npos)
        << Message(s);
    for (int field : f)
        EXPECT_EQ(s.FieldText(field), "") << "EUA emptied the fields";
    EXPECT_NE(s.Row(12).find("Records saved in this session: 1"), std::string::npos);
}

TEST_F(DemoHostTest, BrowsePagesWithPf8AndPf7AndClearRedraws) {
    Client c;
    Screen s;
    LogOn(c, s);
    Choose(c, s, "2");
    ASSERT_TRUE(Next(c, s));
    // Column 0 is skipped; the four-digit line number starts in column 1.
    EXPECT_EQ(s.Row(2).substr(1, 4), "0001") << s.Text();
    EXPECT_NE(s.Row(0).find("Lines 1-20 of 150"), std::string::npos) << s.Row(0);
    const struct {
        std::uint8_t key;
        const char* firstLine; // nullptr: the page stays and a message comes
        const char* message;
    } steps[] = {
        {PF8, "0021", ""},
        {PF8, "0041", ""},
        {PF7, "0021", ""},
        {PF7, "0001", ""},
        {PF7, nullptr, "Top of the text."},
        {CLEAR, "0001", "Screen redrawn after Clear."},
    };
    for (const auto& step : steps) {
        // Clear is a short read: the AID alone, without a cursor address or fields.
        c.SendRecord(step.key == CLEAR ? Bytes{CLEAR} : AidRecord(step.key, 0, {}));
        ASSERT_TRUE(Next(c, s));
        // A new page is an Erase/Write (0xF5). At the end of the text a plain Write (0xF1) only
        // adds the message and leaves the page as it was.
        if (step.firstLine) {
            EXPECT_EQ(last[0], 0xF5);
            EXPECT_EQ(s.Row(2).substr(1, 4), step.firstLine) << s.Text();
        } else {
            EXPECT_EQ(last[0], 0xF1);
        }
        EXPECT_NE(Message(s).find(step.message), std::string::npos) << Message(s);
    }
    for (int i = 0; i < 8; ++i) {
        c.SendRecord(AidRecord(PF8, 0, {}));
        ASSERT_TRUE(Next(c, s));
    }
    EXPECT_NE(Message(s).find("Bottom of the text."), std::string::npos) << s.Text();
    EXPECT_NE(s.Text().find("0150  End of the text."), std::string::npos) << s.Text();
    c.SendRecord(AidRecord(PF3, 0, {}));
    ASSERT_TRUE(Next(c, s));
    EXPECT_NE(s.Row(0).find("MAIN MENU"), std::string::npos);
}

TEST_F(DemoHostTest, OrdersScreenAndReadBufferRoundTrip) {
    Client c;
    Screen s;
    LogOn(c, s);
    Choose(c, s, "3");
    ASSERT_TRUE(Next(c, s));
    // The first column is left out, which leaves 79 dashes on the 80-column row.
    EXPECT_EQ(s.Row(1).substr(1), std::string(79, '-')) << "RA";
    EXPECT_NE(s.Row(2).find("Graphic Escape: [3270]"), std::string::npos) << s.Row(2);
    const std::vector<int> f = s.InputFields(); // A B C D E
    ASSERT_EQ(f.size(), 5u) << s.Text();
    EXPECT_EQ(s.FieldText(f[0]), "") << "EUA";
    EXPECT_EQ(s.FieldText(f[1]), "") << "EUA";
    EXPECT_EQ(s.FieldText(f[2]), "CCCCCCCCCC") << "EUA stops at its address";
    EXPECT_EQ(s.FieldText(f[3]), "PT") << "PT nulled the rest of D";
    EXPECT_EQ(s.FieldText(f[4]), "next") << "PT moved to E";
    // "next" takes the first four positions of field E, so the cursor stands right behind it.
    EXPECT_EQ(s.cursor, f[4] + 4) << "IC";

    c.SendRecord(AidRecord(ENTER, s.cursor, {}));
    // The bare Read Buffer command. The screen as the client holds it is now sent back, so the
    // host reads its own orders after they were carried out.
    EXPECT_EQ(c.NextRecord(), Bytes{0xF2});
    // The Read Buffer reply of this screen: AID, cursor, every position.
    Bytes reply = {ENTER};
    const Bytes cursor = Address(s.cursor);
    reply.insert(reply.end(), cursor.begin(), cursor.end());
    // Counted while the reply is built, so the expected message follows from the screen and not
    // from a fixed number.
    int fields = 0;
    for (int p = 0; p < s.Size(); ++p) {
        // A negative value marks a position without a field attribute; 0 has to count as an
        // attribute, being a valid one.
        if (s.attrs[p] >= 0) {
            // Start Field (0x1D) and the attribute stand for one position. Address is borrowed for
            // its second byte, which carries the low six bits of the value, all that an attribute
            // needs here.
            reply.push_back(0x1D);
            reply.push_back(Address(s.attrs[p])[1]);
            ++fields;
        } else {
            reply.push_back(s.chars[p]);
        }
    }
    c.SendRecord(reply);
    ASSERT_TRUE(Next(c, s));
    // 24 rows of 80 make 1920. Attribute positions count among them, though each takes two bytes
    // in the reply.
    EXPECT_NE(Message(s).find("Read Buffer: 1920 positions, " + std::to_string(fields) +
                              " fields; C=CCCCCCCCCC D=PT E=next"),
              std::string::npos)
        << Message(s);
    // The logged cursor is the one put into the reply, four positions into field E.
    EXPECT_TRUE(host.WaitForLog("Read Buffer reply: AID ENTER, cursor " + std::to_string(f[4] + 4) +
                                ", 1920 positions"));
    EXPECT_TRUE(host.WaitForLog("field E=\"next\""));
}

TEST_F(DemoHostTest, TransparentPrintTextAndGraphics) {
    Client c;
    Screen s;
    LogOn(c, s);
    // Two Set Buffer Address orders that mark a transparent write. 0x5D 0x7F is 29 * 64 + 63 =
    // 1919, the last position of a 24 x 80 screen. The final byte tells the two kinds apart: with
    // 0x00 the terminal acknowledges the data, with 0x01 the next key comes back.
    const Bytes signatureAck = {0x11, 0x5D, 0x7F, 0x11, 0x00, 0x00};
    const Bytes signatureReply = {0x11, 0x5D, 0x7F, 0x11, 0x00, 0x01};
    // The data starts after eight bytes: the command, the write control character and the six of
    // the signature.
    auto payload = [](const Bytes& r) { return std::string(r.begin() + 8, r.end()); };
    auto signature = [](const Bytes& r) { return Bytes(r.begin() + 2, r.begin() + 8); };

    Choose(c, s, "4");
    ASSERT_TRUE(Next(c, s));
    // Option 4 first shows a screen of its own; this Enter starts the job.
    c.SendRecord(AidRecord(ENTER, 0, {}));
    Bytes print = c.NextRecord();
    ASSERT_GT(print.size(), 8u);
    EXPECT_EQ(print[0], 0xF1);
    EXPECT_EQ(signature(print), signatureAck);
    const std::string job = payload(print);
    // The job lies between the escape sequences that turn the printer on (ESC [5i) and off (ESC
    // [4i). A form feed stands before the second, which makes the tail five bytes long.
    EXPECT_EQ(job.substr(0, 4), "\x1b[5i");
    EXPECT_EQ(job.substr(job.size() - 5), "\f\x1b[4i");
    EXPECT_NE(job.find("Printed for ALICE on a IBM-3278-2, job 1.\r\n"), std::string::npos);
    c.SendRecord({0xE8, 0x40, 0x40}); // the terminal's acknowledgement
    ASSERT_TRUE(Next(c, s));
    EXPECT_NE(Message(s).find("The terminal acknowledged print job 1."), std::string::npos);

    c.SendRecord(AidRecord(PF3, 0, {}));
    ASSERT_TRUE(Next(c, s));
    Choose(c, s, "5");
    // Options 5 and 6 each send two records, an ordinary write and then the transparent data, and
    // they must be read in that order.
    ASSERT_TRUE(Next(c, s)); // empty screen, keyboard restored
    EXPECT_TRUE(last[1] & 0x02);
    Bytes text = c.NextRecord();
    ASSERT_GT(text.size(), 8u);
    EXPECT_EQ(signature(text), signatureReply);
    EXPECT_EQ(payload(text).substr(0, 14), "TEXT DISPLAY\r\n");
    c.SendRecord({0xE8, 0x40, 0x40, 0xC1}); // the answer of the next key
    ASSERT_TRUE(Next(c, s));
    EXPECT_NE(s.Row(0).find("MAIN MENU"), std::string::npos);

    Choose(c, s, "6");
    ASSERT_TRUE(Next(c, s));
    EXPECT_TRUE(last[1] & 0x02);
    Bytes chart = c.NextRecord();
    ASSERT_GT(chart.size(), 8u);
    EXPECT_EQ(signature(chart), signatureAck);
    const std::string tek = payload(chart);
    EXPECT_EQ(tek.substr(0, 8), "\x1b[<1h\x1f\x1b\x0c")
        << "US first: the decoder may wait for an address";
    EXPECT_EQ(tek.substr(tek.size() - 2), "\x1b\x18");
    // US switches to text in the Tektronix codes, so it has to stand directly before the caption.
    EXPECT_NE(tek.find("\x1fTransactions per day"), std::string::npos);
    // Taken as unsigned char, since a plain char may be signed: 0x80 and above would then be
    // negative and pass the comparison.
    for (unsigned char b : tek)
        EXPECT_LT(b, 0x80) << "transparent data is 7-bit";
    // This acknowledgement brings no new screen, so the log is the place to see it. The menu comes
    // only with the Enter after it.
    c.SendRecord({0xE8, 0x40, 0x40});
    EXPECT_TRUE(host.WaitForLog("graphics acknowledged by the terminal"));
    c.SendRecord(AidRecord(ENTER, 0, {}));
    ASSERT_TRUE(Next(c, s));
    EXPECT_NE(s.Row(0).find("MAIN MENU"), std::string::npos);
}

TEST_F(DemoHostTest, LogoffClosesTheConnection) {
    Client c;
    Screen s;
    LogOn(c, s);
    Choose(c, s, "x");
    ASSERT_TRUE(Next(c, s));
    EXPECT_NE(s.Row(1).find("Session ended. Goodbye, ALICE."), std::string::npos);
    EXPECT_TRUE(c.WaitFor([] { return false; }, 3000) || c.closed);
    EXPECT_TRUE(c.closed);
    c.Close();
    EXPECT_TRUE(host.WaitForLog("[client 1] disconnected (ended by the host)", 1000));
}

TEST_F(DemoHostTest, TwoClientsAtOnceKeepTheirOwnSessions) {
    Client a, b;
    Screen sa, sb;
    LogOn(a, sa, "anna");
    LogOn(b, sb, "bert");
    // Both requests are out before either answer is read, and the answers are read in the other
    // order. Sessions that shared a user or a screen would show up in the rows below.
    Choose(a, sa, "2");
    Choose(b, sb, "1");
    ASSERT_TRUE(Next(b, sb));
    ASSERT_TRUE(Next(a, sa));
    EXPECT_NE(sa.Row(0).find("BROWSE"), std::string::npos);
    EXPECT_NE(sa.Row(0).find("User ANNA"), std::string::npos);
    EXPECT_NE(sb.Row(0).find("DATA ENTRY"), std::string::npos);
    EXPECT_NE(sb.Row(0).find("User BERT"), std::string::npos);
    // One record split byte by byte still arrives whole.
    Bytes pf8 = AidRecord(PF8, 0, {});
    // SendRaw adds no end of record, so IAC EOR is put on by hand.
    pf8.insert(pf8.end(), {IAC, EOR});
    for (std::uint8_t byte : pf8) {
        a.SendRaw({byte});
        // The pause spreads the bytes over several reads on the host's side, so that the record
        // has to be put together there.
        usleep(1000);
    }
    ASSERT_TRUE(Next(a, sa));
    EXPECT_EQ(sa.Row(2).substr(1, 4), "0021");
}

TEST_F(DemoHostTest, GarbageFromClientsNeverStopsTheHost) {
    // A fixed seed gives the same noise on each run, so that a failure can be repeated.
    std::mt19937 random(20240607);
    auto noise = [&](std::size_t n) {
        Bytes bytes(n);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return bytes;
    };
    std::vector<Bytes> inputs = {
        noise(4096),
        {IAC, SB, TTYPE, 0x00}, // a subnegotiation that never ends, then noise
        Bytes(20000, 0x41),     // a record far past the host's limit
        {IAC, IAC, IAC},        // IAC left hanging at the end
    };
    // Fills the open subnegotiation up to 2000 bytes, still without the IAC SE that would end it.
    inputs[1].resize(2000, 0x42);
    // The first round sends everything in place of the negotiation, the second after it, so both
    // states of the host meet each input.
    for (int round = 0; round < 2; ++round) {
        for (const Bytes& input : inputs) {
            Client c;
            ASSERT_TRUE(c.Connect(host.port));
            if (round == 1) {
                ASSERT_TRUE(c.Negotiate()); // and once inside 3270 mode
            }
            c.SendRaw(input);
            // Ends the record for most inputs. After the three IACs it does not: with this one
            // they form two escaped pairs, and EOR becomes data.
            c.SendRaw({IAC, EOR});
            c.SendRaw(noise(512));
            c.WaitFor([] { return false; }, 50);
        }
    }
    // Random records in 3270 mode: every one gets an answer or is logged.
    Client c;
    Screen s;
    LogOn(c, s);
    // Records of 1 to 40 bytes, sent without waiting for the answers.
    for (int i = 0; i < 200; ++i)
        c.SendRecord(noise(1 + random() % 40));
    c.WaitFor([] { return false; }, 200);
    // Being alive is not enough: a new client must also be able to log on and reach the menu.
    ASSERT_TRUE(host.Running());
    Client fresh;
    Screen fs;
    LogOn(fresh, fs);
    EXPECT_TRUE(host.WaitForLog("record longer than 16384 bytes dropped"));
    EXPECT_TRUE(host.WaitForLog("bad Telnet input"));
    // The log is printed only after a failure, since this test fills it with noise.
    if (HasFailure()) std::cerr << host.Log();
}

TEST(DemoHostLineMode, NeverAsksForTheTerminalTypeAndEchoesLines) {
    // No fixture here, because the host needs an argument. Port 0 leaves the choice to the system,
    // and the port really taken is read from linePort.
    HostProcess host({"--line-port", "0"});
    ASSERT_GT(host.linePort, 0) << host.Log();
    Client c;
    ASSERT_TRUE(c.Connect(host.linePort));
    ASSERT_TRUE(c.WaitFor([&] { return c.text.find("demohost> ") != std::string::npos; }));
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> willSga = {{WILL, SGA}};
    EXPECT_EQ(c.options, willSga);
    // Agrees to the host's WILL SGA. Being an acknowledgement it must bring no reply, which the
    // second look at c.options checks.
    c.SendRaw({IAC, DO, SGA});
    const std::string line = "hello host\r\n";
    c.SendRaw(Bytes(line.begin(), line.end()));
    // Waits for the new prompt as well, so that "quit" is sent only when the host is ready for the
    // next line.
    ASSERT_TRUE(c.WaitFor(
        [&] { return c.text.find("You typed: hello host\r\ndemohost> ") != std::string::npos; }));
    const std::string quit = "quit\r\n";
    c.SendRaw(Bytes(quit.begin(), quit.end()));
    c.WaitFor([] { return false; }, 3000);
    EXPECT_TRUE(c.closed);
    EXPECT_NE(c.text.find("Goodbye.\r\n"), std::string::npos);
    EXPECT_EQ(c.options, willSga) << "no terminal type asked, the DO SGA not answered again";
    EXPECT_TRUE(host.WaitForLog("line \"hello host\""));
}

TEST(DemoHostProcess, StopsCleanlyOnSigterm) {
    HostProcess host;
    ASSERT_TRUE(host.Started());
    Client c;
    ASSERT_TRUE(c.Connect(host.port));
    // Waiting for this entry makes sure that the host has taken the client in, so that it is
    // stopped with a session open.
    ASSERT_TRUE(host.WaitForLog("connected from 127.0.0.1"));
    EXPECT_EQ(host.Stop(), 0);
    EXPECT_NE(host.Log().find("demohost stopped"), std::string::npos);
}

} // namespace
} // namespace hosttest
