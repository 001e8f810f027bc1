/*
 * Turns KEY=ACTION lines into entries held in the global KeyMap and carries out the entry that
 * matches a key press. Reading replaces the whole list: a line of the section passes through
 * ParseKeyMapLine, which settles the action kind and its code or text, so a key press needs no
 * parsing. KeyMapFilter then finds the entry, checks that it applies in the present connection
 * state and, when asked to act, runs it as a 3270 key action, a posted window message or a
 * keyboard reset. A false result leaves the key to the caller.
 */
#include "shell/key_map.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/caret.h"
#include "platform/character_set.h"
#include "platform/file_bytes.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/key_routing.h"
#include "shell/selection.h"
#include "tn3270/editing.h"

#include <cctype>

KeyMapState KeyMap;

namespace {

// The meaning of code follows action: a KeyAction code for KeyFunction, a menu command id for
// Command, and an unused 0 for the rest.
struct NamedAction {
    const char* name;
    MappedAction action;
    std::uint16_t code;
};

// PF1 to PF24 and String are not listed, because ParseKeyMapLine recognises them before it
// searches this table.
constexpr NamedAction NamedActions[] = {
    {"Enter", MappedAction::KeyFunction, KA_Enter},
    {"Clear", MappedAction::KeyFunction, KA_Clear},
    {"PA1", MappedAction::KeyFunction, KA_PA1},
    {"PA2", MappedAction::KeyFunction, KA_PA2},
    {"PA3", MappedAction::KeyFunction, KA_PA3},
    {"SysReq", MappedAction::KeyFunction, KA_SysReq},
    {"Attn", MappedAction::KeyFunction, KA_Attn},
    {"Reset", MappedAction::Reset, 0},
    {"EraseEOF", MappedAction::KeyFunction, KA_EraseEof},
    {"EraseInput", MappedAction::KeyFunction, KA_EraseInput},
    {"NewLine", MappedAction::KeyFunction, KA_NewLine},
    {"Tab", MappedAction::KeyFunction, KA_Tab},
    {"BackTab", MappedAction::KeyFunction, KA_Backtab},
    {"Home", MappedAction::KeyFunction, KA_Home},
    {"End", MappedAction::KeyFunction, KA_End},
    {"Insert", MappedAction::KeyFunction, KA_Insert},
    {"Delete", MappedAction::KeyFunction, KA_Delete},
    {"Backspace", MappedAction::KeyFunction, KA_Backspace},
    {"DeleteBackspace", MappedAction::DeleteBackspace, 0},
    {"Dup", MappedAction::KeyFunction, KA_Dup},
    {"FieldMark", MappedAction::KeyFunction, KA_FieldMark},
    {"CursorLeft", MappedAction::KeyFunction, KA_Left},
    {"CursorRight", MappedAction::KeyFunction, KA_Right},
    {"CursorUp", MappedAction::KeyFunction, KA_Up},
    {"CursorDown", MappedAction::KeyFunction, KA_Down},
    {"Copy", MappedAction::Command, IDM_COPY},
    {"Paste", MappedAction::Command, IDM_PASTE},
    {"Print", MappedAction::Command, IDM_PRINT_SCREEN},
    {"Disconnect", MappedAction::Command, IDM_CLOSE},
    {"Reconnect", MappedAction::Reconnect, 0},
    {"None", MappedAction::None, 0},
};

bool SameWord(const std::string& a, const std::string& b) {
    // Equal lengths let the loop index both strings with one counter, and make this a whole-word
    // match: "PF1" does not match "PF12".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trimmed(const std::string& text) {
    // Lines are split at '\n' alone, so '\r' is in the set to drop the other half of a CR LF
    // ending.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The characters of UTF-8 text; empty when the text is not UTF-8.
std::u32string Utf8Characters(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length: 110xxxxx shifted right by 5 is
        // 6, so two bytes. A continuation byte in this place gives 0 and rejects the whole text.
        const std::size_t length = c < 0x80         ? 1
                                   : (c >> 5) == 6  ? 2
                                   : (c >> 4) == 14 ? 3
                                   : (c >> 3) == 30 ? 4
                                                    : 0;
        if (length == 0 || i + length > text.size()) return {};
        // The mask keeps the payload bits of the lead byte. For C3 A9 it is 0x7F >> 2 = 0x1F,
        // which leaves 3; the next byte adds 0x29, and (3 << 6) | 0x29 is 0xE9.
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return {};
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(code);
        i += length;
    }
    return out;
}

// Characters of a String() text: UTF-8 when it is valid UTF-8, else the
// bytes as ISO 8859-1; each must have a byte on the screen.
bool ScreenBytesOf(const std::string& text, std::string& bytes, std::string& error) {
    std::u32string decoded = Utf8Characters(text);
    // Empty can only mean "not UTF-8" here, because ParseString has already refused an empty text.
    // A text of the single byte E9, for example, announces three bytes, fails to decode and is
    // taken as U+00E9.
    if (decoded.empty())
        for (char c : text)
            decoded.push_back(static_cast<unsigned char>(c));
    for (char32_t code : decoded) {
        // These two are kept as they are for TypeBytes to turn into keys, ahead of the range test
        // below, which refuses results under 0x20.
        if (code == '\n' || code == '\t') {
            bytes.push_back(static_cast<char>(code));
            continue;
        }
        const int b = plat::ScreenByte(code);
        // The first comparison also catches a negative result. On failure bytes keeps what was
        // appended so far, so the caller must drop the entry.
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
            error = "String() holds a character the screen cannot show";
            return false;
        }
        bytes.push_back(static_cast<char>(b));
    }
    return true;
}

// String("text"): \" and \\ stand for themselves, \n for Enter, \t for Tab.
bool ParseString(const std::string& action, std::string& bytes, std::string& error) {
    // Needs an action of at least six characters, which ParseKeyMapLine has checked. The bracket
    // must follow at once: a space before it fails the next test.
    const std::string body = action.substr(6); // after String
    // Four is the size of ("") and keeps the tests apart: in the three characters (") a single
    // quote would pass as both the opening and the closing one.
    if (body.size() < 4 || body.front() != '(' || body[1] != '"' || body.back() != ')' ||
        body[body.size() - 2] != '"') {
        error = "String needs its text in quotes: String(\"text\")";
        return false;
    }
    const std::string quoted = body.substr(2, body.size() - 4);
    std::string text;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '"') {
            error = "a quote inside String() must be written \\\"";
            return false;
        }
        if (c == '\\') {
            if (++i == quoted.size()) {
                error = "String() ends in a lone backslash";
                return false;
            }
            switch (quoted[i]) {
            case 'n':
                c = '\n';
                break;
            case 't':
                c = '\t';
                break;
            case '"':
            case '\\':
                c = quoted[i];
                break;
            default:
                error = std::string("unknown escape \\") + quoted[i] + " in String()";
                return false;
            }
        }
        text.push_back(c);
    }
    if (text.empty()) {
        error = "String() is empty";
        return false;
    }
    return ScreenBytesOf(text, bytes, error);
}

bool InMode3270() {
    return MainWindow.ConnectionState == Mode3270;
}

// What the map does outside a 3270 session: only what is not a 3270 key.
bool AppliesNow(const KeyMapEntry& entry) {
    // Where this is false the key keeps its ordinary handling: one mapped to PF3 is not taken in
    // line mode, while one mapped to None is swallowed in every mode.
    if (InMode3270()) return true;
    return entry.action == MappedAction::Command || entry.action == MappedAction::Reconnect ||
           entry.action == MappedAction::None;
}

void TypeBytes(const std::string& bytes) {
    for (char c : bytes) {
        if (c == '\n') {
            RunOrQueueKeyAction(KA_Enter);
            continue;
        }
        if (c == '\t') {
            RunOrQueueKeyAction(KA_Tab);
            continue;
        }
        const auto ch = static_cast<unsigned char>(c);
        // The lock is read afresh for each byte, because an Enter or Tab earlier in the same text
        // may have changed it; the remaining bytes must then join the queue behind it.
        if (Screen.KeyboardLocked)
            QueueKeyAction(ch);
        else
            TypeChar(ch, Screen.InsertMode);
    }
}

// Deletes the character left of the cursor, unless the cursor stands at
// the first position of its field.
void DeleteBackspace() {
    const int size = Screen.ScreenSize;
    // Adding size first keeps the dividend from going negative and wraps round: with 1920
    // positions, address 0 gives 1919. ScreenSize must not be zero.
    const int left = (Screen.CursorAddress + size - 1) % size;
    // A non-zero attribute entry on the left means the cursor is at the field's first position.
    // While the keyboard is locked this test is skipped and both keys go to the queue.
    if (!Screen.KeyboardLocked && Screen.AttrBuffer[static_cast<std::size_t>(left)] != 0) {
        ErrorBeep();
        return;
    }
    // The order matters: Delete works at the cursor, so the cursor has to move onto the character
    // first.
    RunOrQueueKeyAction(KA_Left);
    RunOrQueueKeyAction(KA_Delete);
}

void Carry(const KeyMapEntry& entry) {
    if (InMode3270()) {
        // A mapped key press ends a started Esc sequence, so the next character is not taken as
        // its selection, and drops a reset mark left by Ctrl+R.
        KeyRouting.ResetCharPending = 0;
        KeyRouting.EscapePrefix = 0;
    }
    switch (entry.action) {
    case MappedAction::KeyFunction:
        ClearSelection();
        RunOrQueueKeyAction(entry.code);
        break;
    case MappedAction::Reset:
        ClearSelection();
        KeyboardReset();
        break;
    case MappedAction::DeleteBackspace:
        ClearSelection();
        DeleteBackspace();
        break;
    case MappedAction::String:
        ClearSelection();
        TypeBytes(entry.text);
        break;
    case MappedAction::Command:
        // As the menu: a greyed command (Copy without a selection, a Print
        // Screen the INI file forbids) does nothing.
        if (plat::IsMenuCommandEnabled(MainWindow.window, entry.code))
            plat::PostMessage(MainWindow.window, plat::WM_COMMAND, entry.code);
        else
            ErrorBeep();
        return;
    case MappedAction::Reconnect:
        // In any other state nothing happens, without a beep, yet the key still counts as taken.
        if (MainWindow.ConnectionState == NotConnected && !MainWindow.BusyFlag)
            plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
        return;
    case MappedAction::None:
        return;
    }
    // Only the cases that break come here, since they can move the cursor; commands, Reconnect and
    // None return earlier. The mode is tested again because the action may have changed it.
    if (InMode3270()) plat::SetCaretPos(Screen.CaretX, Screen.CaretY);
}

// The pointer leads into KeyMap.entries, so it holds only until that list is next changed; null
// means the key is not mapped.
const KeyMapEntry* Find(const plat::KeyStroke& stroke) {
    // The last line for a key is the one in force.
    for (auto it = KeyMap.entries.rbegin(); it != KeyMap.entries.rend(); ++it)
        if (plat::Matches(it->stroke, stroke)) return &*it;
    return nullptr;
}

} // namespace

// Fills all of the entry but its line number, which the caller sets. After a false result the
// entry may be partly filled and must not be used.
bool ParseKeyMapLine(const std::string& key, const std::string& action, KeyMapEntry& entry,
                     std::string& error) {
    const auto stroke = plat::ParseKeyName(key);
    if (!stroke) {
        error = "unknown key \"" + key + "\"";
        return false;
    }
    entry.stroke = *stroke;
    entry.keyText = key;
    entry.actionText = action;
    // Only the first six characters are compared, so whatever begins with String gets the messages
    // about quoting rather than "unknown action".
    if (action.size() >= 6 && SameWord(action.substr(0, 6), "String")) {
        entry.action = MappedAction::String;
        return ParseString(action, entry.text, error);
    }
    for (int n = 1; n <= 24; ++n) {
        if (SameWord(action, "PF" + std::to_string(n))) {
            entry.action = MappedAction::KeyFunction;
            // The PF codes run on without a gap from KA_F1, so PF5 is KA_F1 + 4.
            entry.code = static_cast<std::uint16_t>(KA_F1 + n - 1);
            return true;
        }
    }
    for (const NamedAction& named : NamedActions) {
        if (SameWord(action, named.name)) {
            entry.action = named.action;
            entry.code = named.code;
            return true;
        }
    }
    error = "unknown action \"" + action + "\"";
    return false;
}

void ReadKeyMap(const std::string& iniPath) {
    // A file that gives no bytes is read as empty text, which clears the map instead of leaving
    // the former entries in force.
    ReadKeyMapBytes(plat::ReadFileBytes(iniPath).value_or(std::string()));
}

void ReadKeyMapBytes(std::string_view bytes) {
    KeyMap.entries.clear();
    bool inSection = false;
    std::size_t start = 0;
    // The number rises for blank lines, comments and other sections too, so that it is the line's
    // place in the file as the messages and the help page show it.
    for (int number = 1; start < bytes.size(); ++number) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string text = Trimmed(std::string(bytes.substr(start, end - start)));
        // Moved on before any continue, so no path reads the same line twice. After a last line
        // without '\n' it becomes size + 1 and ends the loop.
        start = end + 1;
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            const std::size_t close = text.find(']');
            // In "[keymap]" the bracket closes at 7, so six characters are taken from 1. A header
            // without "]" ends the section, and a later [keymap] header opens it again, adding to
            // the same list.
            inSection = close != std::string::npos &&
                        SameWord(Trimmed(text.substr(1, close - 1)), "keymap");
            continue;
        }
        if (!inSection) continue;
        // "=" itself may be the key: "==Enter".
        const std::size_t equals = text.find('=', text[0] == '=' ? 1 : 0);
        std::string error;
        KeyMapEntry entry;
        entry.line = number;
        if (equals == std::string::npos) {
            error = "not KEY=ACTION";
        } else {
            const std::string key = Trimmed(text.substr(0, equals));
            const std::string action = Trimmed(text.substr(equals + 1));
            if (ParseKeyMapLine(key, action, entry, error)) {
                KeyMap.entries.push_back(entry);
                continue;
            }
        }
        MessageLogAppendQuiet("Keyboard map, line " + std::to_string(number) + ": " + error +
                              "; the line is ignored");
    }
}

bool KeyMapFilter(const plat::KeyStroke& stroke, bool act) {
    const KeyMapEntry* entry = Find(stroke);
    // True means the key is taken, even if its action is None or a disabled command. With act
    // false this is a mere query and changes nothing.
    if (!entry || !AppliesNow(*entry)) return false;
    if (act) Carry(*entry);
    return true;
}

void ResetKeyMap() {
    KeyMap = KeyMapState{};
}
