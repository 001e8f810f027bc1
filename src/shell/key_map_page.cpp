// Help's Keyboard Mapping page, made from the map in force.
#include "shell/key_map.h"

#include <set>
#include <vector>

namespace {

struct BuiltInKey {
    const char* key; // as the map names it
    const char* action;
};

// The keys the built-in routing gives a meaning in a 3270 session.
constexpr BuiltInKey BuiltInKeys[] = {
    {"Return", "Enter"},
    {"KP_Enter", "Enter"},
    {"F1", "PF1"},
    {"F2", "PF2"},
    {"F3", "PF3"},
    {"F4", "PF4"},
    {"F5", "PF5"},
    {"F6", "PF6"},
    {"F7", "PF7"},
    {"F8", "PF8"},
    {"F9", "PF9"},
    {"F10", "PF10"},
    {"F11", "PF11"},
    {"F12", "PF12"},
    {"Shift+F1", "PF13"},
    {"Shift+F2", "PF14"},
    {"Shift+F3", "PF15"},
    {"Shift+F4", "PF16"},
    {"Shift+F5", "PF17"},
    {"Shift+F6", "PF18"},
    {"Shift+F7", "PF19"},
    {"Shift+F8", "PF20"},
    {"Shift+F9", "PF21"},
    {"Shift+F10", "PF22"},
    {"Shift+F11", "PF23"},
    {"Shift+F12", "PF24"},
    {"PgUp", "PF7"},
    {"PgDown", "PF8"},
    {"Shift+PgUp", "PF19"},
    {"Shift+PgDown", "PF20"},
    {"Alt+F1", "PA1"},
    {"Alt+F2", "PA2"},
    {"Alt+F3", "PA3"},
    {"KP_Add", "Clear"},
    {"Ctrl+C", "Clear"},
    {"KP_Subtract", "EraseEOF"},
    {"Ctrl+E", "EraseEOF"},
    {"Ctrl+N", "NewLine"},
    {"Tab", "Tab"},
    {"Shift+Tab", "BackTab"},
    {"Backspace", "Backspace (cursor left)"},
    {"Left", "CursorLeft"},
    {"Right", "CursorRight"},
    {"Up", "CursorUp"},
    {"Down", "CursorDown"},
    {"Home", "Home"},
    {"End", "End"},
    {"Ins", "Insert"},
    {"Del", "Delete"},
    {"Ctrl+R", "Reset"},
    {"Alt+R", "Reset"},
    {"Ctrl+\\", "the cent sign"},
    {"Esc", "Esc, then z, x, c, v or ;: PA1, PA2, PA3, SysReq, FieldMark"},
    {"KP_Begin", "the 3270 screen or the message log"},
};

// Appends the text with the characters HTML gives a meaning escaped.
void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // The INI file's bytes as ISO 8859-1, whatever they are.
            if (static_cast<unsigned char>(c) >= 0x80) {
                out += "&#";
                out += std::to_string(static_cast<unsigned char>(c));
                out += ';';
            } else {
                out += c;
            }
        }
    }
}

// A row of the table: the cells escaped.
void AppendRow(std::string& page, const std::string& key, const std::string& action,
               const std::string* line = nullptr) {
    page += "<tr><td>";
    AppendEscaped(page, key);
    page += "</td><td>";
    AppendEscaped(page, action);
    if (line) {
        page += "</td><td>";
        page += *line;
    }
    page += "</td></tr>";
}

// The built-in keys by their canonical names, as KeyName gives them; the
// names do not change while the program runs, so they are found once.
const std::vector<std::string>& BuiltInKeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const BuiltInKey& key : BuiltInKeys) {
            const auto stroke = plat::ParseKeyName(key.key);
            all.push_back(stroke ? plat::KeyName(*stroke) : key.key);
        }
        return all;
    }();
    return names;
}

} // namespace

std::string KeyMappingPage() {
    std::string page = "<html><head><title>Keyboard mapping</title></head><body>"
                       "<p><a href=\"index.html\">Contents</a></p>"
                       "<h1>Keyboard mapping</h1>"
                       "<p>The keys as they are mapped now: first those of the section [keymap] "
                       "of MRX3270.ini, which come before the built-in keys, then the built-in "
                       "keys that the file leaves as they are. All the keys and buttons are "
                       "described in <a href=\"keyboard.html\">Keyboard keys</a>.</p>";
    std::set<std::string> mapped; // keys the file names, by their canonical name
    page += "<h2>From MRX3270.ini</h2>";
    if (KeyMap.entries.empty()) {
        page += "<p>The file maps no keys.</p>";
    } else {
        page += "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">"
                "<tr><th>Key</th><th>Action</th><th>Line</th></tr>";
        for (auto it = KeyMap.entries.rbegin(); it != KeyMap.entries.rend(); ++it) {
            const std::string name = plat::KeyName(it->stroke);
            if (!mapped.insert(name).second) continue; // a later line for the key wins
            const std::string line = std::to_string(it->line);
            AppendRow(page, name, it->actionText, &line);
        }
        page += "</table>";
    }
    page += "<h2>Built in</h2><table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">"
            "<tr><th>Key</th><th>Action</th></tr>";
    const std::vector<std::string>& names = BuiltInKeyNames();
    for (std::size_t i = 0; i < std::size(BuiltInKeys); ++i) {
        if (mapped.count(names[i])) continue;
        AppendRow(page, names[i], BuiltInKeys[i].action);
    }
    page +=
        "</table><p>Any other character is typed into the field at the cursor.</p></body></html>";
    return page;
}
