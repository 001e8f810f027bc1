// Plain ASCII inside 3270 writes: a report printed between ESC [ 5 i and
// ESC [ 4 i, and a page of text that stays up until the next key answers it.
#include "session.h"

#include <cstdio>

namespace demohost {
namespace {

// Opens both print sequences that PrintKey puts around the report.
const std::string kEsc = "\x1b";

} // namespace

// Returns the bare report, without the escape sequences, ending in a form feed. The job number is
// taken from s.printJobs, so the caller has to count the job first.
std::string PrintReport(const Session& s) {
    static const struct {
        const char* item;
        const char* description;
        int quantity;
    } kItems[] = {
        {"0001", "Terminal paper, 1000 sheets", 12}, {"0002", "Ribbon cartridge, black", 30},
        {"0003", "Coax cable, 10 metres", 4},        {"0004", "Keyboard, 122 keys", 2},
        {"0005", "Display station 3278-2", 1},
    };
    std::string r;
    r += "MRX3270 DEMO HOST - PASS-THROUGH PRINT TEST\r\n";
    r += "\r\n";
    r += "Printed for " + (s.userId.empty() ? std::string("a guest") : s.userId) + " on a " +
         s.terminalType + ", job " + std::to_string(s.printJobs) + ".\r\n";
    r += "\r\n";
    r += "  Item   Description                    Quantity\r\n";
    r += "  ----   ---------------------------    --------\r\n";
    int total = 0;
    for (const auto& it : kItems) {
        char line[96];
        // The format makes 50 characters (2 + 4 + 3 + 27 + 4 + 8 and CR LF), well within the
        // buffer. The longest description fills its 27 columns exactly; a longer one would push
        // the quantity out of line.
        std::snprintf(line, sizeof line, "  %s   %-27s    %8d\r\n", it.item, it.description,
                      it.quantity);
        r += line;
        total += it.quantity;
    }
    char line[96];
    // The nine leading blanks replace the item column, so the sum, 12 + 30 + 4 + 2 + 1 = 49, lines
    // up under the quantities.
    std::snprintf(line, sizeof line, "         %-27s    %8d\r\n", "Total", total);
    r += line;
    r += "\r\nEnd of report.\r\n\f";
    return r;
}

void ShowPrint(Session& s, Host& host, const std::string& message) {
    RecordWriter w =
        BeginScreen(s, Screen::Print, "PASS-THROUGH PRINT", "Enter=Print  PF3=Back", message);
    w.Label(2, 1, "Enter sends a short report inside a transparent write. The terminal");
    w.Label(3, 1, "prints what lies between ESC [ 5 i and ESC [ 4 i, then acknowledges.");
    // Jobs are counted when PrintKey sends them, so this number does not show that the terminal
    // acknowledged them.
    w.Label(5, 1, "Print jobs sent in this session: " + std::to_string(s.printJobs));
    w.SetAddress(RecordWriter::At(5, 1)).InsertCursor();
    host.Send(w.bytes(), "print screen");
}

void PrintKey(Session& s, const AidRecord& r, Host& host) {
    const int pf = PfNumber(r.aid);
    if (pf == 3) return ShowMenu(s, host);
    if (r.aid != AID_ENTER)
        return ShowMessage(s, host, AidName(r.aid) + " is not used on this screen.");
    // Raised before PrintReport runs, so that the report and the description passed to Send carry
    // the same number.
    ++s.printJobs;
    const std::string report = PrintReport(s);
    s.awaiting = Awaiting::PrintAck;
    // report.size() leaves out the eight bytes of the two escape sequences, four on each side.
    host.Send(TransparentRecord(TRANSPARENT_ACK, kEsc + "[5i" + report + kEsc + "[4i"),
              "print job " + std::to_string(s.printJobs) + " (" + std::to_string(report.size()) +
                  " bytes of report)");
}

void StartTextDisplay(Session& s, Host& host) {
    // An empty screen with the keyboard restored first: the transparent write
    // itself leaves the keyboard as it is, and its answer needs a key.
    RecordWriter w(s.rows);
    w.Command(CMD_ERASE_WRITE, WCC_RESTORE_RESET_MDT);
    host.Send(w.bytes(), "empty screen");
    s.screen = Screen::TextDisplay;
    // The erased screen has no input fields, so those of the previous screen must not be matched
    // against what comes next.
    s.fields.clear();
    std::string text;
    text += "TEXT DISPLAY\r\n";
    text += "\r\n";
    text += "These lines reached the terminal as plain ASCII inside a 3270 write,\r\n";
    text += "not as fields. The terminal shows them line by line and, because the\r\n";
    text += "host asked for an answer, sends one when a key is pressed.\r\n";
    text += "\r\n";
    text += "Press Enter, a PF or PA key, or Clear to return to the menu.\r\n";
    s.awaiting = Awaiting::TextReply;
    // Asks for a reply, where the print job and the chart use TRANSPARENT_ACK: the text is meant
    // to stay up until a key is pressed.
    host.Send(TransparentRecord(TRANSPARENT_REPLY, text), "text display");
}

// Sends two records. The first erases the screen and puts the label on the bottom row (rows count
// from 0, hence s.rows - 1); the chart follows in a transparent record of its own, because the
// label is ordinary 3270 data.
void StartGraphics(Session& s, Host& host) {
    RecordWriter w(s.rows);
    w.Command(CMD_ERASE_WRITE, WCC_RESTORE_RESET_MDT);
    w.Label(s.rows - 1, 1, "Vector graphics demo: Enter or PF3 returns to the menu.");
    host.Send(w.bytes(), "graphics screen");
    s.screen = Screen::Graphics;
    s.fields.clear();
    // Set before the chart goes out, so the session already expects the acknowledgement when Send
    // is called.
    s.awaiting = Awaiting::GraphicsAck;
    host.Send(TransparentRecord(TRANSPARENT_ACK, ChartStream()), "graphics chart");
}

} // namespace demohost
