// A panel in the style of an editor screen: the seven colours, reverse
// video, underscored input fields, a blinking message, an outlined field and
// a box of line-drawing characters, all with SFE, SA and GE.
#include "session.h"

namespace demohost {
namespace {

// The graphic escape codes of the box pieces.
constexpr std::uint8_t BoxTopLeft = 0xC5, BoxTopRight = 0xD5, BoxBottomLeft = 0xC4,
                       BoxBottomRight = 0xD4, BoxHorizontal = 0xA2, BoxVertical = 0x85;

struct ColourName {
    std::uint8_t code;
    const char* name;
};
// The order here is the order on the screen, both for the words in row 3 and for the background
// samples in row 11.
constexpr ColourName kColours[] = {
    {COLOUR_BLUE, "Blue"},           {COLOUR_RED, "Red"},
    {COLOUR_PINK, "Pink"},           {COLOUR_GREEN, "Green"},
    {COLOUR_TURQUOISE, "Turquoise"}, {COLOUR_YELLOW, "Yellow"},
    {COLOUR_WHITE, "White"},
};

// A protected text in one colour (and highlighting) at (row, col).
void Text(RecordWriter& w, int row, int col, std::string_view text, std::uint8_t colour,
          std::uint8_t highlight = 0) {
    // The field attribute takes a screen cell of its own, the one before the text. Text at column
    // 1 therefore has its attribute at column 0, and callers leave that cell free.
    w.SetAddress(RecordWriter::At(row, col) - 1);
    if (highlight)
        w.StartFieldExtended(ATTR_PROTECTED, {{XA_FOREGROUND, colour}, {XA_HIGHLIGHT, highlight}});
    else
        w.StartFieldExtended(ATTR_PROTECTED, {{XA_FOREGROUND, colour}});
    w.Text(text);
    // A highlighted field ends with its text, so the highlight does too.
    if (highlight) w.StartField(ATTR_PROTECTED);
}

// An unprotected field with extended attributes, closed by a protected one.
int Input(Session& s, RecordWriter& w, const std::string& name, int row, int col, int length,
          std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> pairs,
          const std::string& initial = {}) {
    // The first cell the operator can type in. For "command", at column 14 with length 44, the
    // typing cells are columns 14 to 57, with attributes at 13 and 58.
    const int start = RecordWriter::At(row, col);
    w.SetAddress(start - 1).StartFieldExtended(ATTR_UNPROTECTED, pairs).Text(initial);
    // A 3270 field runs until the next attribute, so without this one the operator could type
    // beyond the intended length.
    w.SetAddress(start + length).StartField(ATTR_PROTECTED);
    // The terminal names a field in its reply by the address of its first data cell. Keeping start
    // here lets FindField match that reply to a name.
    s.fields.push_back({name, start, length, false});
    return start;
}

// The sides stand in whatever field is there: SA gives them their colour.
void Box(RecordWriter& w, int top, int left, int height, int width) {
    w.SetAddress(RecordWriter::At(top, left - 1))
        .StartFieldExtended(ATTR_PROTECTED, {{XA_FOREGROUND, COLOUR_YELLOW}});
    // SA holds for the characters that follow in the stream, across address changes, so this one
    // order colours the whole frame until it is reset below.
    w.SetAttribute(XA_FOREGROUND, COLOUR_YELLOW);
    w.GraphicEscape(BoxTopLeft);
    for (int i = 0; i < width - 2; ++i)
        w.GraphicEscape(BoxHorizontal);
    w.GraphicEscape(BoxTopRight);
    // The corner rows are left out. A box at row 10 with height 5 has its sides on rows 11 to 13
    // and its bottom on row 14.
    for (int r = top + 1; r < top + height - 1; ++r) {
        w.SetAddress(RecordWriter::At(r, left)).GraphicEscape(BoxVertical);
        w.SetAddress(RecordWriter::At(r, left + width - 1)).GraphicEscape(BoxVertical);
    }
    w.SetAddress(RecordWriter::At(top + height - 1, left)).GraphicEscape(BoxBottomLeft);
    for (int i = 0; i < width - 2; ++i)
        w.GraphicEscape(BoxHorizontal);
    w.GraphicEscape(BoxBottomRight);
    // Back to the default. Otherwise the text written after the box would stay yellow whatever
    // colour its field has.
    w.SetAttribute(XA_FOREGROUND, 0x00);
}

} // namespace

void ShowColourPanel(Session& s, Host& host, const std::string& message) {
    RecordWriter w = BeginScreen(s, Screen::ColourPanel, "EDIT  DEMO.PANEL(COLOURS)",
                                 "PF3=Back  Enter=Redraw", message);
    Text(w, 1, 1, "Command ===>", COLOUR_GREEN);
    // The address is kept until the end, where the cursor is put into this field.
    const int command = Input(s, w, "command", 1, 14, 44,
                              {{XA_FOREGROUND, COLOUR_TURQUOISE}, {XA_HIGHLIGHT, HL_UNDERSCORE}});
    Text(w, 1, 60, "Scroll ===>", COLOUR_GREEN);
    Input(s, w, "scroll", 1, 72, 4,
          {{XA_FOREGROUND, COLOUR_TURQUOISE}, {XA_HIGHLIGHT, HL_UNDERSCORE}}, "CSR");
    Text(w, 2, 1, "****** ***************************** Top of Data ******************************",
         COLOUR_BLUE);
    // One line with every colour, changed within the field by SA.
    Text(w, 3, 1, "000100", COLOUR_GREEN);
    w.SetAddress(RecordWriter::At(3, 8) - 1)
        .StartFieldExtended(ATTR_PROTECTED, {{XA_FOREGROUND, COLOUR_GREEN}});
    // New fields would each cost a cell for the attribute. SA changes the colour inside the one
    // field, so the names are parted by a single space.
    for (const ColourName& c : kColours)
        w.SetAttribute(XA_FOREGROUND, c.code).Text(std::string(c.name) + " ");
    // With the character colour reset, this word takes the colour of its field, which is green.
    w.SetAttribute(XA_FOREGROUND, 0x00).Text("(default)");
    Text(w, 4, 1, "000200", COLOUR_GREEN);
    Text(w, 4, 8, "Reverse video:", COLOUR_GREEN);
    Text(w, 4, 23, " a line drawn in reverse ", COLOUR_YELLOW, HL_REVERSE);
    Text(w, 5, 1, "000300", COLOUR_GREEN);
    Text(w, 5, 8, "Intensified:", COLOUR_GREEN);
    // No colour is given, so the terminal picks its own from the protected and intensified bits.
    w.SetAddress(RecordWriter::At(5, 21) - 1)
        .StartFieldExtended(ATTR_PROTECTED | ATTR_INTENSIFIED, {})
        .Text("base colour of a protected intensified field");
    Text(w, 6, 1, "000400", COLOUR_GREEN);
    Text(w, 6, 8, "Data line:", COLOUR_GREEN);
    Input(s, w, "data", 6, 19, 50, {{XA_FOREGROUND, COLOUR_GREEN}},
          "an input field in green, type over it");
    Text(w, 8, 1, "Outlined field:", COLOUR_WHITE);
    Input(s, w, "outlined", 8, 18, 20, {{XA_OUTLINE, 0x0F}, {XA_FOREGROUND, COLOUR_PINK}});
    // The label at row 12 opens a white field that reaches the right side of the box at column 73.
    // That piece keeps its yellow because the colour was set on the character by SA.
    Box(w, 10, 50, 5, 24);
    Text(w, 12, 53, "Line-drawing box", COLOUR_WHITE);
    Text(w, 10, 1, "Backgrounds:", COLOUR_WHITE);
    w.SetAddress(RecordWriter::At(11, 1) - 1)
        .StartFieldExtended(ATTR_PROTECTED, {{XA_FOREGROUND, COLOUR_WHITE}});
    // A sample is one space with a coloured background, then one with the background reset, so
    // that neighbouring samples do not touch.
    for (const ColourName& c : kColours)
        w.SetAttribute(XA_BACKGROUND, c.code).Text(" ").SetAttribute(XA_BACKGROUND, 0x00).Text(" ");
    Text(w, 15, 1,
         "****** **************************** Bottom of Data ****************************",
         COLOUR_BLUE);
    Text(w, 17, 1, "==MSG> This message blinks about once a second.", COLOUR_RED, HL_BLINK);
    // The cursor goes where the buffer address stands, so the address must return to the command
    // field after the last text is written.
    w.SetAddress(command).InsertCursor();
    host.Send(w.bytes(), "colour panel");
}

void ColourPanelKey(Session& s, const AidRecord& r, Host& host) {
    if (PfNumber(r.aid) == 3) return ShowMenu(s, host);
    if (r.aid == AID_ENTER) {
        // The typed text goes to the log and nowhere else: the redraw below writes the initial
        // values again. The lookup comes before that redraw, while s.fields still describes the
        // screen the operator answered. An address without a field definition is skipped.
        for (const ReplyField& f : r.fields)
            if (const FieldDef* def = FindField(s, f.address))
                host.Log("colour panel field " + def->name + "=\"" + FieldText(f) + "\"");
        return ShowColourPanel(s, host, "Panel redrawn.");
    }
    ShowMessage(s, host, AidName(r.aid) + " is not used on this screen.");
}

} // namespace demohost
