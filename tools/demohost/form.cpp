// The data-entry form: alphanumeric and numeric fields, checked by the host.
// Errors come back as a Write that keeps what was typed (modified data tags
// stay on, so the next Enter sends the fields again) and restores the keyboard.
#include "session.h"

namespace demohost {
namespace {

// The input rows must stay between the name field and the message line, because Save erases the
// unprotected positions of that whole stretch with one order.
constexpr int kNameRow = 4, kAccountRow = 6, kQuantityRow = 8, kCommentRow = 10, kSavedRow = 12;
constexpr int kFieldCol = 24;

// An empty string passes, so callers test for that separately.
bool AllDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string SavedText(const FormData& f) {
    return "Records saved in this session: " + std::to_string(f.saved);
}

// Takes the modified fields of a reply into the host's copy.
int MergeFields(Session& s, const AidRecord& r) {
    int merged = 0;
    for (const ReplyField& f : r.fields) {
        const FieldDef* def = FindField(s, f.address);
        if (!def) continue;
        const std::string text = FieldText(f);
        // Only modified fields are sent, so the others keep their earlier values in s.form; an
        // emptied field arrives with empty text and overwrites the old value.
        if (def->name == "name") s.form.name = text;
        if (def->name == "account") s.form.account = text;
        if (def->name == "quantity") s.form.quantity = text;
        if (def->name == "comment") s.form.comment = text;
        ++merged;
    }
    return merged;
}

int FieldStart(const Session& s, const char* name) {
    return FindField(s, name)->start;
}

// Checks run from the top of the form down and stop at the first failure, so the count goes up and
// the fields are cleared only when all of them pass.
void Save(Session& s, Host& host) {
    const FormData& f = s.form;
    if (f.name.empty())
        return ShowMessage(s, host, "Customer name is required.", FieldStart(s, "name"), true);
    if (f.account.empty() || !AllDigits(f.account))
        return ShowMessage(s, host, "Account number: 1 to 6 digits.", FieldStart(s, "account"),
                           true);
    // std::stoi throws on an empty or non-numeric string, so those become 0 and fail the range
    // test below.
    const int quantity = AllDigits(f.quantity) && !f.quantity.empty() ? std::stoi(f.quantity) : 0;
    if (quantity < 1 || quantity > 9999)
        return ShowMessage(s, host, "Quantity must be a number from 1 to 9999.",
                           FieldStart(s, "quantity"), true);
    ++s.form.saved;
    // f refers to s.form itself, so this text has to be built before the reset below clears the
    // name and account.
    const std::string done = "Saved record " + std::to_string(s.form.saved) + ": " + f.name +
                             ", account " + f.account + ", quantity " + std::to_string(quantity) +
                             ".";
    host.Log("form record " + std::to_string(s.form.saved) + " saved");
    s.form = FormData{{}, {}, {}, {}, s.form.saved};
    // Empty the input fields in one order and reset the modified data tags.
    RecordWriter w(s.rows);
    // A plain Write leaves the labels in place. EUA empties the fields but not their modified data
    // tags, so without this reset the next read would still report them.
    w.Command(CMD_WRITE, WCC_RESTORE_RESET_MDT);
    w.SetAddress(FieldStart(s, "name")).EraseUnprotectedToAddress(MessageAddress(s));
    w.SetAddress(RecordWriter::At(kSavedRow, 1)).Text(SavedText(s.form));
    w.SetAddress(MessageAddress(s)).Text(done.substr(0, kMessageLength));
    // Blanks out the rest of a longer earlier message; std::min keeps the subtraction from
    // wrapping when done was cut.
    w.Text(std::string(kMessageLength - std::min<std::size_t>(done.size(), kMessageLength), ' '));
    w.SetAddress(FieldStart(s, "name")).InsertCursor();
    host.Send(w.bytes(), "form saved, fields erased");
}

} // namespace

void ShowForm(Session& s, Host& host, const std::string& message) {
    RecordWriter w =
        BeginScreen(s, Screen::Form, "DATA ENTRY",
                    "Enter=Save  PF3=Back  PF5=Host reads the fields  Clear=Redraw", message);
    w.Label(2, 1, "Fill in the fields and press Enter. Numeric fields take digits only.");
    w.Label(kNameRow, 1, "Customer name  . . .");
    // Prefilled from s.form, so values the host has already received survive a redraw.
    const int name = AddField(s, w, "name", kNameRow, kFieldCol, 30, ATTR_UNPROTECTED, s.form.name);
    w.Label(kAccountRow, 1, "Account number . . .");
    AddField(s, w, "account", kAccountRow, kFieldCol, 6, ATTR_NUMERIC | ATTR_INTENSIFIED,
             s.form.account);
    w.Label(kQuantityRow, 1, "Quantity . . . . . .");
    AddField(s, w, "quantity", kQuantityRow, kFieldCol, 4, ATTR_NUMERIC, s.form.quantity);
    w.Label(kQuantityRow, kFieldCol + 6, "(1 to 9999)");
    w.Label(kCommentRow, 1, "Comment  . . . . . .");
    AddField(s, w, "comment", kCommentRow, kFieldCol, 40, ATTR_UNPROTECTED, s.form.comment);
    w.Label(kSavedRow, 1, SavedText(s.form));
    w.SetAddress(name).InsertCursor();
    host.Send(w.bytes(), "data entry form");
}

void FormKey(Session& s, const AidRecord& r, Host& host) {
    // Comes before any branch, so typed values reach s.form whichever key sent them.
    MergeFields(s, r);
    const int pf = PfNumber(r.aid);
    if (pf == 3) return ShowMenu(s, host);
    if (pf == 5) {
        // Set before the send, so the state is already right when the reply comes;
        // FormReadModifiedReply puts it back to Key.
        s.awaiting = Awaiting::ReadModified;
        host.Send({CMD_READ_MODIFIED}, "Read Modified");
        return;
    }
    if (r.aid == AID_ENTER) return Save(s, host);
    ShowMessage(s, host, AidName(r.aid) + " is not used on this screen.", r.cursor);
}

void FormReadModifiedReply(Session& s, const AidRecord& r, Host& host) {
    s.awaiting = Awaiting::Key;
    std::string names;
    // Uses the same lookup as MergeFields, so list and count agree: name and quantity give "2
    // modified fields (name, quantity).", no match gives "0 modified fields."
    for (const ReplyField& f : r.fields)
        if (const FieldDef* def = FindField(s, f.address))
            names += (names.empty() ? "" : ", ") + def->name;
    const int merged = MergeFields(s, r);
    host.Log("Read Modified reply: " + std::to_string(merged) + " modified fields");
    ShowMessage(s, host,
                "Read Modified: " + std::to_string(merged) + " modified field" +
                    (merged == 1 ? "" : "s") + (names.empty() ? "." : " (" + names + ")."),
                r.cursor);
}

} // namespace demohost
