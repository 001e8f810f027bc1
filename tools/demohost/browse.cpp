// Browsing a long text a page at a time: PF8 forward, PF7 back, PF3 out.
#include "session.h"

#include <algorithm>
#include <cstdio>

namespace demohost {
namespace {

// Rows 0 and 1 stay clear of the text; the title and the line count stand on row 0.
constexpr int kFirstTextRow = 2;

// Four rows are kept from the text, two above it and two below. A 24-row screen shows 20 lines, on
// rows 2 to 21, and a 43-row screen shows 39.
int PageLines(const Session& s) {
    return s.rows - 4;
}

const char* const kParagraphs[] = {
    "A 3270 display does not talk to the host a character at a time. The host",
    "sends a whole screen, with fields that are protected or open for typing,",
    "and the terminal keeps it while the operator works. Nothing travels until",
    "an attention key is pressed: Enter, a program function key, a program",
    "attention key or Clear. Then the terminal sends the key, the cursor",
    "position and only the fields whose modified data tag is on.",
    "",
    "This text is long on purpose. Page forward with PF8 and back with PF7;",
    "the host keeps the position and draws each page with one Erase/Write.",
    "Clear empties the terminal's screen and the host puts the page back.",
    "",
};

const char* const kJournal[] = {
    "Batch job PAYROLL ended normally, 1,204 records written.",
    "Operator console: printer PRT2 out of paper, job held.",
    "Terminal L0042 logged on from the second floor.",
    "Nightly backup of volume WORK01 completed in 41 minutes.",
    "Order file reorganised, 3 overflow blocks freed.",
    "Job INVOICE waiting for tape VOL118.",
    "Terminal L0017 logged off after 2 hours idle.",
    "Daily totals balanced against the ledger.",
};

// Builds 150 lines: 11 of introduction, a heading and a blank, 135 journal entries, then a blank
// and the closing line.
std::vector<std::string> MakeText() {
    std::vector<std::string> lines;
    for (const char* p : kParagraphs)
        lines.emplace_back(p);
    lines.emplace_back("The rest of the text is the system journal of a quiet working week.");
    lines.emplace_back("");
    constexpr int kJournalLines = 135;
    for (int i = 0; i < kJournalLines; ++i) {
        char head[32];
        std::snprintf(head, sizeof head, "Day %d %02d:%02d  ", i / 28 + 1, 8 + (i % 28) / 3,
                      (i * 20) % 60);
        // The eight messages repeat in turn, so entry 8 uses the first message again under a later
        // time.
        lines.push_back(head + std::string(kJournal[i % std::size(kJournal)]));
    }
    lines.emplace_back("");
    lines.emplace_back("End of the text. PF7 pages back, PF3 returns to the menu.");
    std::vector<std::string> numbered;
    // Numbering waits until the list is complete, so a line's printed number is its index plus one
    // and agrees with the "Lines" heading.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        char number[24];
        std::snprintf(number, sizeof number, "%04zu  ", i + 1);
        numbered.push_back(number + lines[i]);
    }
    return numbered;
}

} // namespace

// The text is built on the first call and then shared by the sessions, which get a const reference
// that stays valid until the program ends.
const std::vector<std::string>& BrowseText() {
    static const std::vector<std::string> text = MakeText();
    return text;
}

void ShowBrowse(Session& s, Host& host, const std::string& message) {
    const auto& text = BrowseText();
    const int total = static_cast<int>(text.size());
    const int last = std::min(total, s.browseTop + PageLines(s));
    RecordWriter w = BeginScreen(s, Screen::Browse, "BROWSE  DEMO.TEXT",
                                 "PF3=Back  PF7=Up  PF8=Down  Clear=Redraw", message);
    w.Label(0, 36,
            "Lines " + std::to_string(s.browseTop + 1) + "-" + std::to_string(last) + " of " +
                std::to_string(total));
    w.SetAddress(RecordWriter::At(kFirstTextRow, 0)).StartField(ATTR_PROTECTED);
    for (int i = s.browseTop; i < last; ++i) {
        w.SetAddress(RecordWriter::At(kFirstTextRow + i - s.browseTop, 1));
        // Column 0 is left out, so kColumns - 1 characters fill the row. A longer line would run
        // on into the next one.
        w.Text(text[static_cast<std::size_t>(i)].substr(0, kColumns - 1));
    }
    w.SetAddress(RecordWriter::At(0, 1)).InsertCursor();
    host.Send(w.bytes(),
              "browse lines " + std::to_string(s.browseTop + 1) + "-" + std::to_string(last));
}

void BrowseKey(Session& s, const AidRecord& r, Host& host) {
    const int pf = PfNumber(r.aid);
    const int total = static_cast<int>(BrowseText().size());
    if (pf == 3) return ShowMenu(s, host);
    // PF20 and PF19 repeat PF8 and PF7, the usual pairing on keyboards with 24 function keys.
    if (pf == 8 || pf == 20) {
        // The test comes before the move, so browseTop never passes the end. With 20-line pages,
        // 120 moves to 140, and there 160 is past 150 and the page stays.
        if (s.browseTop + PageLines(s) >= total)
            return ShowMessage(s, host, "Bottom of the text.", -1, true);
        s.browseTop += PageLines(s);
        return ShowBrowse(s, host);
    }
    if (pf == 7 || pf == 19) {
        if (s.browseTop == 0) return ShowMessage(s, host, "Top of the text.", -1, true);
        // A step of less than a full page stops at the first line: from 10, with 20-line pages,
        // the result is 0 and not -10.
        s.browseTop = std::max(0, s.browseTop - PageLines(s));
        return ShowBrowse(s, host);
    }
    if (r.aid == AID_ENTER) return ShowBrowse(s, host);
    ShowMessage(s, host, AidName(r.aid) + " is not used on this screen.");
}

} // namespace demohost
