// Pieces every application screen shares: the title and key rows, the
// message row, and the table of input fields used to read replies.
#include "session.h"

namespace demohost {

// Must be the place of the message label in BeginScreen, or ShowMessage would write beside it; on
// 24 rows that is row 22, counted from 0.
int MessageAddress(const Session& s) {
    return RecordWriter::At(s.rows - 2, 1);
}

namespace {

std::string Padded(const std::string& text, std::size_t length) {
    std::string t = text.substr(0, length);
    t.resize(length, ' ');
    return t;
}

} // namespace

// Starts a new field table, so AddField calls must follow it; a field from the last screen could
// otherwise match a reply by address.
RecordWriter BeginScreen(Session& s, Screen screen, const std::string& title,
                         const std::string& keys, const std::string& message) {
    s.screen = screen;
    s.awaiting = Awaiting::Key;
    s.fields.clear();
    RecordWriter w(s.rows);
    // A terminal with a default and an alternate size gets more than 24
    // rows only with Erase/Write Alternate.
    const bool alternate = s.sizeChoice && s.rows != 24;
    w.Command(alternate ? CMD_ERASE_WRITE_ALTERNATE : CMD_ERASE_WRITE, WCC_RESTORE_RESET_MDT);
    w.Label(0, 1, "DEMOHOST", ATTR_INTENSIFIED);
    w.Label(0, 11, title, ATTR_INTENSIFIED);
    if (!s.userId.empty()) w.Label(0, 60, Padded("User " + s.userId, 19));
    w.Label(s.rows - 2, 1, message.substr(0, kMessageLength), ATTR_INTENSIFIED);
    w.Label(s.rows - 1, 1, keys);
    return w;
}

// The start address is the key by which replies are matched to the name, so it is stored and also
// returned for placing the cursor.
int AddField(Session& s, RecordWriter& w, const std::string& name, int row, int col, int length,
             std::uint8_t attribute, const std::string& initial, bool secret) {
    const int start = w.Field(row, col, length, attribute, initial);
    s.fields.push_back({name, start, length, secret});
    return start;
}

// Writes without erasing, so the input fields and s.fields stay as they are. The padding blanks
// out the rest of a longer earlier message; a negative cursor leaves the cursor where it is.
void ShowMessage(Session& s, Host& host, const std::string& text, int cursor, bool alarm) {
    RecordWriter w(s.rows);
    w.Command(CMD_WRITE, alarm ? WCC_RESTORE_ALARM : WCC_RESTORE);
    w.SetAddress(MessageAddress(s)).Text(Padded(text, kMessageLength));
    if (cursor >= 0) w.SetAddress(cursor).InsertCursor();
    host.Send(w.bytes(), "message \"" + text + "\"");
}

const FieldDef* FindField(const Session& s, int start) {
    for (const FieldDef& f : s.fields)
        if (f.start == start) return &f;
    return nullptr;
}

const FieldDef* FindField(const Session& s, const std::string& name) {
    for (const FieldDef& f : s.fields)
        if (f.name == name) return &f;
    return nullptr;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // A character other than a blank exists here, so the last search succeeds: "  ab " gives 2 and
    // 3, a length of 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string FieldText(const ReplyField& f) {
    return Trim(PrintableText(f.data.data(), f.data.size()));
}

} // namespace demohost
