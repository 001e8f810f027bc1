// Routing of inbound records to the application on display, and the log
// line of every key the terminal sends.
#include "session.h"

#include <cstdio>

namespace demohost {
namespace {

// Addresses count from 0 while the log shows rows and columns from 1: with 80 columns, address 85
// gives 85 / 80 + 1 = row 2 and 85 % 80 + 1 = col 6. A negative address means there is none.
std::string Position(int address) {
    if (address < 0) return "none";
    return std::to_string(address) + " (row " + std::to_string(address / kColumns + 1) + ", col " +
           std::to_string(address % kColumns + 1) + ")";
}

// The record in hex, the data of secret fields shown as ** per byte.
std::string WireDump(const Session& s, const Bytes& record) {
    // One flag per record byte, filled by a first pass so that the printing loop needs no
    // knowledge of orders.
    std::vector<bool> hidden(record.size(), false);
    // Mirror ParseAidRecord's walk so the secret field's bytes are known.
    const FieldDef* current = nullptr;
    // Starts past the AID and the two cursor address bytes. In 7D 40 40 11 xx yy C1 C2 the order
    // at index 3 selects the field, i moves on to 5, and the data at 6 and 7 is hidden if that
    // field is secret.
    for (std::size_t i = 3; i < record.size(); ++i) {
        // The bounds test keeps both address bytes inside the record; an order cut short is
        // treated as data of the current field.
        if (record[i] == ORDER_SBA && i + 2 < record.size()) {
            current = FindField(s, DecodeAddress(record[i + 1], record[i + 2]));
            i += 2;
            continue;
        }
        if (current && current->secret) hidden[i] = true;
    }
    // Each byte shown takes three characters, and hex needs a fourth for the terminating null.
    constexpr std::size_t kShown = 160;
    std::string text;
    char hex[4];
    for (std::size_t i = 0; i < record.size() && i < kShown; ++i) {
        if (hidden[i]) {
            text += "** ";
            continue;
        }
        std::snprintf(hex, sizeof hex, "%02x ", record[i]);
        text += hex;
    }
    // A cut dump gets the full length after its last blank; a complete one only loses that blank.
    // pop_back on an empty string would be undefined, hence the test.
    if (record.size() > kShown)
        text += "... (" + std::to_string(record.size()) + " bytes)";
    else if (!text.empty())
        text.pop_back();
    return text;
}

// Fields are looked up in the session, so HandleRecord calls this before a key handler can put up
// another screen. Both log lines mask secret fields, this one by giving only the character count.
void LogAid(const Session& s, const AidRecord& r, const Bytes& record, Host& host) {
    std::string line = "AID " + AidName(r.aid) + " cursor " + Position(r.cursor);
    if (!r.fields.empty()) {
        line += " fields:";
        for (const ReplyField& f : r.fields) {
            const FieldDef* def = FindField(s, f.address);
            // Data at an address without a known field is logged under that address, such as @85.
            const std::string name =
                def ? def->name : (f.address < 0 ? "screen" : "@" + std::to_string(f.address));
            if (def && def->secret)
                line += " " + name + "=(" + std::to_string(f.data.size()) + " characters)";
            else
                line += " " + name + "=\"" + PrintableText(f.data.data(), f.data.size()) + "\"";
        }
    }
    host.Log(line);
    host.Log("  bytes: " + WireDump(s, record));
}

// A test request starts with SOH, % and / in EBCDIC, then STX. The length is tested first so that
// the four reads stay inside the record.
bool IsSysReq(const Bytes& record) {
    return record.size() >= 4 && record[0] == 0x01 && record[1] == 0x6C && record[2] == 0x61 &&
           record[3] == 0x02;
}

// Puts the current screen up again, as Clear asks.
void Redraw(Session& s, Host& host, const std::string& message) {
    switch (s.screen) {
    case Screen::Logon:
        return ShowLogon(s, host, message);
    case Screen::Form:
        return ShowForm(s, host, message);
    case Screen::Browse:
        return ShowBrowse(s, host, message);
    case Screen::Orders:
        return ShowOrders(s, host, message);
    case Screen::Print:
        return ShowPrint(s, host, message);
    case Screen::National:
        return ShowNational(s, host, message);
    case Screen::Capabilities:
        return ShowCapabilities(s, host, message);
    case Screen::ColourPanel:
        return ShowColourPanel(s, host, message);
    case Screen::WideBrowse:
        return ShowWideBrowse(s, host, message);
    case Screen::Ended:
        return;
    // Menu, TextDisplay and Graphics end up here, so a redraw during either demo returns to the
    // menu.
    default:
        return ShowMenu(s, host, message);
    }
}

void TransparentReply(Session& s, const AidRecord& r, Host& host) {
    // Relies on HandleRecord branching here before it resets s.awaiting to Key.
    switch (s.awaiting) {
    case Awaiting::PrintAck:
        host.Log("print job " + std::to_string(s.printJobs) + " acknowledged by the terminal");
        return ShowPrint(
            s, host, "The terminal acknowledged print job " + std::to_string(s.printJobs) + ".");
    case Awaiting::GraphicsAck:
        host.Log("graphics acknowledged by the terminal");
        // No screen is drawn here, so the wait is ended by hand; otherwise a second transparent
        // reply would be logged as another acknowledgement.
        s.awaiting = Awaiting::Key;
        return; // the picture stays up until the next key
    case Awaiting::TextReply: {
        std::size_t bytes = 0;
        for (const ReplyField& f : r.fields)
            bytes += f.data.size();
        host.Log("text display answered with " + std::to_string(bytes) + " data bytes");
        return ShowMenu(s, host, "Back from the text display.");
    }
    default:
        host.Log("transparent reply not expected here, ignored");
        return Redraw(s, host, "The host did not expect a transparent reply.");
    }
}

} // namespace

// A dynamic terminal is asked for its size before the first screen; any
// other extended one right after it.
void StartSession(Session& s, Host& host) {
    if (s.dynamic) {
        s.awaiting = Awaiting::QueryReply;
        return SendQuery(s, host);
    }
    ShowLogon(s, host);
    // This path does not set awaiting to QueryReply, as logon need not wait for the size;
    // HandleRecord knows the replies by their first byte.
    if (s.extended) SendQuery(s, host);
}

// The order of the tests matters: replies that are not ordinary keys are taken out first, and only
// what remains reaches the handler of the current screen.
void HandleRecord(Session& s, const Bytes& record, Host& host) {
    if (s.screen == Screen::Ended) return;
    if (record.empty()) {
        host.Log("empty record ignored");
        return;
    }
    if (record[0] == AID_STRUCTURED_FIELD) return QueryReplyReceived(s, record, host);
    // The key itself is dropped, because no screen was up for it to answer.
    if (s.awaiting == Awaiting::QueryReply) {
        host.Log("key before the Query Replies: the terminal is taken as 24 x 80");
        s.awaiting = Awaiting::Key;
        return ShowLogon(s, host);
    }
    // Passed on raw, ahead of the SysReq test and ParseAidRecord, since the handler takes the
    // whole record.
    if (s.awaiting == Awaiting::ReadBuffer) return OrdersReadBufferReply(s, record, host);
    if (IsSysReq(record)) {
        host.Log("SYSREQ test request (" + std::to_string(record.size()) + " bytes)");
        return ShowMessage(s, host, "SysReq received: the host has no system request menu.");
    }
    const AidRecord r = ParseAidRecord(record);
    LogAid(s, r, record, host);
    if (r.aid == AID_TRANSPARENT) return TransparentReply(s, r, host);
    if (r.aid == AID_NONE) {
        if (s.awaiting == Awaiting::ReadModified) return FormReadModifiedReply(s, r, host);
        host.Log("Read Modified reply not expected here, ignored");
        return ShowMessage(s, host, "The host did not ask for that reply.");
    }
    // Only Enter, the short AIDs and the PF keys go further.
    if (r.aid != AID_ENTER && !IsShortAid(r.aid) && PfNumber(r.aid) == 0) {
        host.Log("unknown AID byte, screen redrawn");
        return Redraw(s, host, "The host did not recognise that key.");
    }
    // A key answers whatever the host was waiting for.
    s.awaiting = Awaiting::Key;
    // Clear has erased the terminal's display, so it is dealt with here for every screen and no
    // key handler sees it.
    if (r.aid == AID_CLEAR) return Redraw(s, host, "Screen redrawn after Clear.");
    switch (s.screen) {
    case Screen::Logon:
        return LogonKey(s, r, host);
    case Screen::Menu:
        return MenuKey(s, r, host);
    case Screen::Form:
        return FormKey(s, r, host);
    case Screen::Browse:
        return BrowseKey(s, r, host);
    case Screen::Orders:
        return OrdersKey(s, r, host);
    case Screen::Print:
        return PrintKey(s, r, host);
    case Screen::National:
        return NationalKey(s, r, host);
    case Screen::Capabilities:
        return CapabilitiesKey(s, r, host);
    case Screen::ColourPanel:
        return ColourPanelKey(s, r, host);
    case Screen::WideBrowse:
        return WideBrowseKey(s, r, host);
    // These two have no key handler: any accepted key except Clear, which is handled above, leads
    // back to the menu.
    case Screen::TextDisplay:
    case Screen::Graphics:
        return ShowMenu(s, host);
    case Screen::Ended:
        return;
    }
}

void RedrawScreen(Session& s, Host& host, const std::string& message) {
    if (s.screen == Screen::Ended) return;
    // Gives up any reply still awaited. Set before Redraw so that a wait started while drawing is
    // not overwritten.
    s.awaiting = Awaiting::Key;
    Redraw(s, host, message);
}

void HandleAttention(Session& s, Host& host) {
    host.Log("ATTN");
    // ATTN is logged even after the session has ended, but then nothing is sent.
    if (s.screen == Screen::Ended) return;
    s.awaiting = Awaiting::Key;
    Redraw(s, host, "Attention received; screen redrawn.");
}

} // namespace demohost
