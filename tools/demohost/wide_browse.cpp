// The browse at the alternate size of a wide screen (model 5, or a dynamic
// size wider than 80 columns), drawn with Erase/Write Alternate.
#include "session.h"

#include <algorithm>

namespace demohost {
namespace {

// Row 0 holds the title, row 1 the ruler, and row 2 stays blank.
constexpr int kFirstTextRow = 3;

// Five rows are not text: the three above kFirstTextRow, the message row and the key row. With 27
// rows, 22 lines fill rows 3 to 24.
int PageLines(const Session& s) {
    return s.alternateRows - 5;
}

int At(const Session& s, int row, int col) {
    return row * s.alternateColumns + col;
}

// The attribute byte takes the cell before the text, so col must be at least 1: column 11 puts the
// attribute at 10. ATTR_PROTECTED is always added, so passing only ATTR_INTENSIFIED still gives a
// protected field.
void Protected(RecordWriter& w, const Session& s, int row, int col, std::string_view text,
               std::uint8_t attribute = ATTR_PROTECTED) {
    w.SetAddress(At(s, row, col) - 1).StartField(attribute | ATTR_PROTECTED).Text(text);
}

// "----+----1----+----2..." across the width.
std::string Ruler(int columns) {
    std::string ruler;
    // Tens show one digit and wrap after 90: column 100 shows 0 and column 130 shows 3.
    for (int c = 1; c <= columns; ++c)
        ruler += c % 10 == 0 ? static_cast<char>('0' + (c / 10) % 10) : (c % 5 == 0 ? '+' : '-');
    return ruler;
}

// A line of the text, widened with a second column so the width shows.
std::string WideLine(const std::string& line, int number, int columns) {
    // Cutting to kColumns - 1 and padding to kColumns + 1 leaves at least two blanks before the
    // divider. The second resize cuts or pads to the final width, whose last character becomes the
    // right edge.
    std::string wide = line.substr(0, kColumns - 1);
    wide.resize(kColumns + 1, ' ');
    wide += "| wide column, line " + std::to_string(number + 1);
    wide.resize(static_cast<std::size_t>(columns - 2), ' ');
    wide.back() = '|';
    return wide;
}

} // namespace

// The width decides; a screen that only has more rows does not qualify.
bool HasWideScreen(const Session& s) {
    return s.sizeChoice && s.alternateColumns > kColumns;
}

void ShowWideBrowse(Session& s, Host& host, const std::string& message) {
    s.screen = Screen::WideBrowse;
    s.awaiting = Awaiting::Key;
    s.fields.clear();
    const auto& text = BrowseText();
    const int total = static_cast<int>(text.size());
    const int last = std::min(total, s.wideTop + PageLines(s));
    const int columns = s.alternateColumns, rows = s.alternateRows;
    RecordWriter w(rows);
    w.Command(CMD_ERASE_WRITE_ALTERNATE, WCC_RESTORE_RESET_MDT);
    Protected(w, s, 0, 1, "DEMOHOST", ATTR_INTENSIFIED);
    Protected(w, s, 0, 11,
              "BROWSE  DEMO.TEXT  " + std::to_string(columns) + " x " + std::to_string(rows) +
                  "  Lines " + std::to_string(s.wideTop + 1) + "-" + std::to_string(last) + " of " +
                  std::to_string(total));
    Protected(w, s, 1, 1, Ruler(columns - 2));
    for (int i = s.wideTop; i < last; ++i) {
        const int row = kFirstTextRow + i - s.wideTop;
        // Text lines start no field of their own; they lie in the protected field opened by the
        // ruler, which runs on to the message row.
        w.SetAddress(At(s, row, 1)).Text(WideLine(text[static_cast<std::size_t>(i)], i, columns));
    }
    // Cut so that a long message cannot run into the attribute byte of the key row.
    Protected(w, s, rows - 2, 1, message.substr(0, static_cast<std::size_t>(columns - 2)),
              ATTR_INTENSIFIED);
    Protected(w, s, rows - 1, 1, "PF3=Back  PF7=Up  PF8=Down  Clear=Redraw");
    w.SetAddress(At(s, 0, 1)).InsertCursor();
    host.Send(w.bytes(), "wide browse " + std::to_string(columns) + " x " + std::to_string(rows) +
                             " lines " + std::to_string(s.wideTop + 1) + "-" +
                             std::to_string(last));
}

void WideBrowseKey(Session& s, const AidRecord& r, Host& host) {
    const int pf = PfNumber(r.aid);
    const int total = static_cast<int>(BrowseText().size());
    if (pf == 3) return ShowMenu(s, host);
    if (pf == 8 || pf == 20) {
        // Refuses when this page already reaches the end. With 50 lines and 22 a page, the tops
        // are 0, 22 and 44, and 44 + 22 >= 50 stops there.
        if (s.wideTop + PageLines(s) >= total)
            return ShowWideBrowse(s, host, "Bottom of the text.");
        s.wideTop += PageLines(s);
        return ShowWideBrowse(s, host);
    }
    if (pf == 7 || pf == 19) {
        if (s.wideTop == 0) return ShowWideBrowse(s, host, "Top of the text.");
        s.wideTop = std::max(0, s.wideTop - PageLines(s));
        return ShowWideBrowse(s, host);
    }
    ShowWideBrowse(s, host, AidName(r.aid) + " is not used on this screen.");
}

} // namespace demohost
