// The logon screen and the main menu.
#include "session.h"

#include <cctype>

namespace demohost {
namespace {

// Each char goes through unsigned char first, because std::toupper is undefined for negative
// values and a plain char above 0x7F may be negative.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Holds for empty text too, which is what lets LogonKey accept a blank group number.
bool AllDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string KeyNotUsed(const AidRecord& r) {
    return AidName(r.aid) + " is not used on this screen.";
}

void ShowLogon(Session& s, Host& host, const std::string& message) {
    // Cleared before BeginScreen, which would otherwise still put the last user's name in the
    // title row after a sign-off.
    s.userId.clear();
    RecordWriter w =
        BeginScreen(s, Screen::Logon, "LOGON", "Enter=Log on  PF3=Disconnect", message);
    w.Label(2, 1, "Welcome to the MRX3270 demonstration host.");
    w.Label(3, 1, "Any user id and password are accepted; neither is stored.");
    w.Label(6, 10, "User id  . . . . .");
    const int user = AddField(s, w, "userid", 6, 30, 8, ATTR_INTENSIFIED);
    w.Label(8, 10, "Password . . . . .");
    AddField(s, w, "password", 8, 30, 8, ATTR_NONDISPLAY, {}, true);
    w.Label(10, 10, "Group number . . .");
    AddField(s, w, "group", 10, 30, 4, ATTR_NUMERIC);
    w.Label(10, 36, "(optional, digits)");
    w.Label(12, 10, "Terminal . . . . .");
    w.Label(12, 30,
            s.terminalType + ", " + std::to_string(s.rows) + " x " + std::to_string(kColumns),
            ATTR_INTENSIFIED);
    // The labels and fields written since have moved the buffer address, so the cursor needs the
    // start address AddField returned.
    w.SetAddress(user).InsertCursor();
    host.Send(w.bytes(), "logon screen");
}

// Matches each returned field to the table ShowLogon filled, by buffer address. A field the
// terminal did not return leaves its string empty and is treated as left blank.
void LogonKey(Session& s, const AidRecord& r, Host& host) {
    if (PfNumber(r.aid) == 3) return EndSession(s, host);
    if (r.aid != AID_ENTER) return ShowMessage(s, host, KeyNotUsed(r));
    std::string user, group;
    for (const ReplyField& f : r.fields) {
        const FieldDef* def = FindField(s, f.address);
        if (!def) continue;
        if (def->name == "userid") user = FieldText(f);
        if (def->name == "group") group = FieldText(f);
    }
    // The lookup by name needs s.fields to be the logon screen's table still; ShowMessage leaves
    // that table alone, so this holds after repeated errors too.
    if (user.empty())
        return ShowMessage(s, host, "Please type a user id.", FindField(s, "userid")->start, true);
    if (!AllDigits(group))
        return ShowMessage(s, host, "The group number takes digits only.",
                           FindField(s, "group")->start, true);
    // Cut to 8, so that "User " and the id take at most 13 of the 19 columns BeginScreen gives
    // them.
    s.userId = Upper(user).substr(0, 8);
    host.Log("logged on as " + s.userId);
    ShowMenu(s, host, "Logged on. Choose an application.");
}

void ShowMenu(Session& s, Host& host, const std::string& message) {
    RecordWriter w =
        BeginScreen(s, Screen::Menu, "MAIN MENU", "Enter=Select  PF3=Sign off", message);
    static const char* const kItems[] = {
        "1  Data entry form",
        "2  Browse a long text",
        "3  Orders and Read Buffer",
        "4  Pass-through print",
        "5  Text display",
        "6  Vector graphics",
        "N  National characters of the code page",
        "X  Log off",
    };
    // Rows follow from the counter: the eight fixed items take rows 3 to 10, and the option line
    // lands on row 12, or on 14 with items 7 and 8, or 15 with item 9 as well.
    int row = 3;
    for (const char* item : kItems)
        w.Label(row++, 10, item);
    // The extended data stream's demos, for the terminals that take it.
    if (s.sizeChoice) {
        w.Label(row++, 10, "7  Terminal capabilities (Query Replies)");
        w.Label(row++, 10, "8  Colour panel");
        if (HasWideScreen(s))
            w.Label(row++, 10,
                    "9  Wide browse (" + std::to_string(s.alternateColumns) + " columns)");
    }
    w.Label(row + 1, 10, "Option ===>");
    const int option = AddField(s, w, "option", row + 1, 22, 2, ATTR_INTENSIFIED);
    w.SetAddress(option).InsertCursor();
    host.Send(w.bytes(), "main menu");
}

void MenuKey(Session& s, const AidRecord& r, Host& host) {
    if (PfNumber(r.aid) == 3) {
        host.Log("signed off");
        return ShowLogon(s, host, "Signed off.");
    }
    if (r.aid != AID_ENTER) return ShowMessage(s, host, KeyNotUsed(r));
    std::string option;
    for (const ReplyField& f : r.fields)
        if (const FieldDef* def = FindField(s, f.address); def && def->name == "option")
            option = Upper(FieldText(f));
    const int cursor = FindField(s, "option")->start;
    if (option.empty()) return ShowMessage(s, host, "Type an option and press Enter.", cursor);
    if (option == "1") return ShowForm(s, host);
    if (option == "2") {
        s.browseTop = 0;
        return ShowBrowse(s, host);
    }
    if (option == "3") return ShowOrders(s, host);
    if (option == "4") return ShowPrint(s, host);
    if (option == "5") return StartTextDisplay(s, host);
    if (option == "6") return StartGraphics(s, host);
    if (option == "N") return ShowNational(s, host);
    if (option == "X") return EndSession(s, host);
    // The sizeChoice test repeats the one in ShowMenu, since a user can type 7 or 8 though the
    // menu did not list it; it then falls through to the message below.
    if (s.sizeChoice && option == "7") return ShowCapabilities(s, host);
    if (s.sizeChoice && option == "8") return ShowColourPanel(s, host);
    if (HasWideScreen(s) && option == "9") {
        s.wideTop = 0;
        return ShowWideBrowse(s, host);
    }
    ShowMessage(s, host, "Option " + option + " is not on the menu.", cursor, true);
}

// Builds the screen itself instead of through BeginScreen, so it has no key or message row and
// uses the plain Erase/Write at any size. The record is sent before Close, and the emptied field
// table makes later lookups return nullptr.
void EndSession(Session& s, Host& host) {
    RecordWriter w(s.rows);
    w.Command(CMD_ERASE_WRITE, WCC_RESTORE_RESET_MDT);
    w.Label(1, 1,
            "DEMOHOST  Session ended. Goodbye" + (s.userId.empty() ? "" : ", " + s.userId) + ".");
    host.Send(w.bytes(), "goodbye screen");
    host.Log("logged off");
    s.screen = Screen::Ended;
    s.fields.clear();
    host.Close();
}

} // namespace demohost
