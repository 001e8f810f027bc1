// Asking the terminal what it can do (Read Partition Query) and showing
// what its Query Replies said.
#include "session.h"

#include <cstdio>

namespace demohost {
namespace {

// Reads a big-endian 16-bit number, 0x00 0x50 being 80. Past the end it gives 0, so a short reply
// shows zeros instead of reading beyond the body.
int Get16(const Bytes& b, std::size_t at) {
    return at + 1 < b.size() ? (b[at] << 8) | b[at + 1] : 0;
}

std::string Hex(std::uint8_t b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

std::string Pairs(const Bytes& body, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i + 1 < body.size(); i += 2)
        text += " " + Hex(body[i]) + ">" + Hex(body[i + 1]);
    return text;
}

// One line for a reply: its code and what it says. 'body' follows the code.
std::string DescribeReply(std::uint8_t code, const Bytes& body, TerminalReport& report) {
    // Cases 0x81 and 0xA6 also store sizes in the report, which TakeDynamicSize reads later; the
    // others only make text.
    switch (code) {
    case 0x80: {
        std::string text = "Summary:";
        for (std::uint8_t b : body)
            text += " " + Hex(b);
        return text;
    }
    case 0x81: {
        report.usableColumns = Get16(body, 2);
        report.usableRows = Get16(body, 4);
        const bool bits14 = body.size() > 0 && (body[0] & 0x0F) != 0;
        return "Usable Area: " + std::to_string(report.usableColumns) + " x " +
               std::to_string(report.usableRows) + " cells, " + (bits14 ? "12/14-bit" : "12-bit") +
               " addressing, cell " +
               (body.size() > 16 ? std::to_string(body[15]) + " x " + std::to_string(body[16])
                                 : std::string("?")) +
               ", buffer " + std::to_string(Get16(body, 17));
    }
    case 0x84:
        return "Alphanumeric Partitions: " + std::to_string(body.empty() ? 0 : body[0]) +
               " explicit, storage " + std::to_string(Get16(body, 1));
    case 0x85: {
        // A non-zero dl proves the body has at least 9 bytes, so the subtraction cannot wrap and
        // the division is never by zero. A body of 23 bytes with dl 7 makes (23 - 9) / 7 = 2 sets.
        const std::size_t dl = body.size() > 8 ? body[8] : 0;
        const std::size_t sets = dl ? (body.size() - 9) / dl : 0;
        return "Character Sets: " + std::to_string(sets) + " sets, cell " +
               (body.size() > 3 ? std::to_string(body[2]) + " x " + std::to_string(body[3]) : "?") +
               ((body.size() > 0 && (body[0] & 0x80)) ? ", alternate set by GE" : "");
    }
    case 0x86:
        return "Color: " + std::to_string(body.size() > 1 ? body[1] : 0) + " pairs" +
               Pairs(body, 2);
    case 0x87:
        return "Highlighting: " + std::to_string(body.empty() ? 0 : body[0]) + " pairs" +
               Pairs(body, 1);
    case 0x88: {
        static const char* const kModes[] = {"field", "extended field", "character"};
        std::string text = "Reply Modes:";
        for (std::uint8_t b : body)
            text += std::string(" ") + (b < 3 ? kModes[b] : Hex(b).c_str());
        return text;
    }
    case 0xA6:
        report.alternateColumns = Get16(body, 9);
        report.alternateRows = Get16(body, 11);
        return "Implicit Partition: default " + std::to_string(Get16(body, 5)) + " x " +
               std::to_string(Get16(body, 7)) + ", alternate " +
               std::to_string(report.alternateColumns) + " x " +
               std::to_string(report.alternateRows);
    case 0xFF:
        return "Null reply";
    default:
        return "Query Reply " + Hex(code) + " (" + std::to_string(body.size()) + " bytes)";
    }
}

// A dynamic terminal is as large as its replies say, within reason.
void TakeDynamicSize(Session& s) {
    // The alternate size goes first, and the usable area stands in when either half is 0. 80 x 43
    // is taken as it is; 200 x 100 makes 20000 cells, over the limit, and falls back to 80 x 24.
    int columns = s.report.alternateColumns, rows = s.report.alternateRows;
    if (columns == 0 || rows == 0) {
        columns = s.report.usableColumns;
        rows = s.report.usableRows;
    }
    if (columns < 80 || rows < 24 || columns * rows > 16383) {
        columns = 80;
        rows = 24;
    }
    s.alternateColumns = columns;
    s.alternateRows = rows;
    // Only an 80-column size sets the rows of the ordinary screens. 132 x 27 keeps s.rows at 24,
    // so BeginScreen uses the plain Erase/Write while alternateColumns remembers the 132.
    s.rows = columns == 80 ? rows : 24;
}

} // namespace

// Each reply is a 2-byte length that counts itself, the byte 0x81, a code and the body. With 00 06
// 81 88 00 02 after the AID, the body is 00 02 and i goes from 1 to 7.
TerminalReport ParseQueryReplies(const Bytes& record) {
    TerminalReport report;
    report.received = true;
    std::size_t i = 1; // after the AID
    while (i + 4 <= record.size()) {
        const int length = Get16(record, i);
        // A length under 4 would end the body before it begins, and 0 would never advance i. After
        // a bad reply the next one's start is unknown, so parsing stops and keeps the lines so
        // far.
        if (length < 4 || i + static_cast<std::size_t>(length) > record.size() ||
            record[i + 2] != 0x81) {
            report.lines.push_back("(reply cut short or malformed at byte " + std::to_string(i) +
                                   ")");
            break;
        }
        const Bytes body(record.begin() + static_cast<long>(i) + 4,
                         record.begin() + static_cast<long>(i) + length);
        report.lines.push_back(DescribeReply(record[i + 3], body, report));
        i += static_cast<std::size_t>(length);
    }
    return report;
}

void SendQuery(Session& s, Host& host) {
    (void)s;
    // 00 05 is the structured field's length and counts itself, so it must change with the bytes
    // after it.
    const Bytes query = {CMD_WRITE_STRUCTURED_FIELD, 0x00, 0x05, 0x01, 0xFF, 0x02};
    host.Send(query, "Read Partition Query");
}

void QueryReplyReceived(Session& s, const Bytes& record, Host& host) {
    s.report = ParseQueryReplies(record);
    host.Log("query replies (" + std::to_string(record.size()) + " bytes):");
    for (const std::string& line : s.report.lines)
        host.Log("  " + line);
    // In this state the logon screen follows the reply. The size is taken before ShowLogon because
    // BeginScreen lays out its rows from s.rows.
    if (s.awaiting == Awaiting::QueryReply) {
        s.awaiting = Awaiting::Key;
        if (s.dynamic) {
            TakeDynamicSize(s);
            host.Log("dynamic size " + std::to_string(s.alternateColumns) + " x " +
                     std::to_string(s.alternateRows));
        }
        return ShowLogon(s, host);
    }
    // A reply that comes after the user has left the capabilities screen updates the report
    // without drawing over the present screen.
    if (s.screen == Screen::Capabilities) ShowCapabilities(s, host);
}

void ShowCapabilities(Session& s, Host& host, const std::string& message) {
    RecordWriter w = BeginScreen(s, Screen::Capabilities, "TERMINAL CAPABILITIES",
                                 "PF3=Back  Enter=Ask again", message);
    w.Label(2, 1,
            "Terminal type " + s.terminalType + ", alternate size " +
                std::to_string(s.alternateColumns) + " x " + std::to_string(s.alternateRows));
    int row = 4;
    if (!s.report.received)
        w.Label(row, 1, "The terminal has not answered a Read Partition Query.");
    for (const std::string& line : s.report.lines) {
        // Leaves the message row free: on 24 rows the lines take rows 4 to 20, and further ones
        // are not shown.
        if (row >= s.rows - 3) break;
        w.Label(row++, 1, line.substr(0, kColumns - 2));
    }
    host.Send(w.bytes(), "capabilities screen");
}

void CapabilitiesKey(Session& s, const AidRecord& r, Host& host) {
    if (PfNumber(r.aid) == 3) return ShowMenu(s, host);
    if (r.aid == AID_ENTER) {
        // The screen drawn now still has the old report; the answer redraws it through
        // QueryReplyReceived, which goes that way because BeginScreen has set awaiting to Key.
        SendQuery(s, host);
        return ShowCapabilities(s, host, "Asked the terminal again.");
    }
    ShowMessage(s, host, AidName(r.aid) + " is not used on this screen.");
}

} // namespace demohost
