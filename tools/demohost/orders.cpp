// A screen built with the orders a simple write does not need: Repeat to
// Address, Graphic Escape, Erase Unprotected to Address, Program Tab and
// Insert Cursor; Enter makes the host read the whole buffer back.
#include "session.h"

namespace demohost {

void ShowOrders(Session& s, Host& host, const std::string& message) {
    RecordWriter w = BeginScreen(s, Screen::Orders, "ORDERS AND READ BUFFER",
                                 "Enter=Read Buffer  PF3=Back  Clear=Redraw", message);
    // RA: a line of dashes across row 2.
    w.SetAddress(RecordWriter::At(1, 0)).StartField(ATTR_PROTECTED);
    w.RepeatToAddress(RecordWriter::At(2, 0), '-');
    // GE: the brackets come through Graphic Escape.
    w.Label(2, 1, "Repeat to Address drew the line above.  Graphic Escape: ");
    w.GraphicEscape(0xAD).Text("3270").GraphicEscape(0xBD);

    // EUA: three filled fields, then A and B erased up to the start of C.
    w.Label(4, 1, "Erase Unprotected to Address emptied A and B; C keeps its text:");
    w.Label(5, 1, "A");
    const int a = AddField(s, w, "A", 5, 4, 10, ATTR_UNPROTECTED, "AAAAAAAAAA");
    w.Label(5, 16, "B");
    AddField(s, w, "B", 5, 19, 10, ATTR_UNPROTECTED, "BBBBBBBBBB");
    w.Label(5, 31, "C");
    const int c = AddField(s, w, "C", 5, 34, 10, ATTR_UNPROTECTED, "CCCCCCCCCC");
    w.SetAddress(a).EraseUnprotectedToAddress(c);

    // PT: text into D, the tab nulls the rest of D and moves on to E; IC
    // leaves the cursor behind the text written into E.
    w.Label(7, 1, "Program Tab: D got \"PT\", the rest of D was nulled, E got \"next\":");
    w.Label(8, 1, "D");
    const int d = AddField(s, w, "D", 8, 4, 10, ATTR_UNPROTECTED, "DDDDDDDDDD");
    w.Label(8, 16, "E");
    AddField(s, w, "E", 8, 19, 10, ATTR_UNPROTECTED);
    w.Label(10, 1, "Insert Cursor put the cursor behind \"next\" in field E.");
    w.Label(12, 1, "Type into the fields if you like, then press Enter: the host sends");
    w.Label(13, 1, "Read Buffer and shows what the terminal reported.");
    w.SetAddress(d).Text("PT").ProgramTab().Text("next").InsertCursor();
    host.Send(w.bytes(), "orders screen");
}

void OrdersKey(Session& s, const AidRecord& r, Host& host) {
    const int pf = PfNumber(r.aid);
    if (pf == 3) return ShowMenu(s, host);
    if (r.aid == AID_ENTER) {
        s.awaiting = Awaiting::ReadBuffer;
        host.Send({CMD_READ_BUFFER}, "Read Buffer");
        return;
    }
    ShowMessage(s, host, AidName(r.aid) + " is not used on this screen.");
}

void OrdersReadBufferReply(Session& s, const Bytes& record, Host& host) {
    s.awaiting = Awaiting::Key;
    const BufferImage image = ParseReadBuffer(record, s.rows);
    const int expected = s.rows * kColumns;
    host.Log("Read Buffer reply: AID " + AidName(image.aid) + ", cursor " +
             std::to_string(image.cursor) + ", " + std::to_string(image.positions) +
             " positions, " + std::to_string(image.fields) + " fields");
    for (std::size_t row = 0; row < image.rows.size(); ++row) {
        const std::string text = Trim(image.rows[row]);
        if (!text.empty()) host.Log("  row " + std::to_string(row + 1) + ": " + image.rows[row]);
    }
    std::string contents;
    for (std::size_t i = 0; i < image.fieldStarts.size() && i < image.fieldTexts.size(); ++i) {
        const FieldDef* def = FindField(s, image.fieldStarts[i]);
        if (!def) continue;
        host.Log("  field " + def->name + "=\"" + image.fieldTexts[i] + "\"");
        if (def->name == "C" || def->name == "D" || def->name == "E")
            contents += " " + def->name + "=" + Trim(image.fieldTexts[i]);
    }
    if (image.positions != expected)
        return ShowMessage(s, host,
                           "Read Buffer: " + std::to_string(image.positions) +
                               " positions, expected " + std::to_string(expected) + ".",
                           -1, true);
    ShowMessage(s, host,
                "Read Buffer: " + std::to_string(image.positions) + " positions, " +
                    std::to_string(image.fields) + " fields;" + contents);
}

} // namespace demohost
