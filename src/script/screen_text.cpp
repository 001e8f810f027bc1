#include "script/screen_text.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"

#include <algorithm>

namespace {

constexpr std::uint8_t DupCharacter = 0x1C, FieldMarkCharacter = 0x1E;

// The display class in force before the first position: the last
// attribute's, as the screen wraps.
int ClassBeforeStart() {
    for (int p = Screen.ScreenSize - 1; p >= 0; --p)
        if (IsAttributePosition(p)) return Screen.CharBuffer[static_cast<std::size_t>(p)];
    return 1;
}

char Shown(std::uint8_t c) {
    if (c == DupCharacter) return '*';
    if (c == FieldMarkCharacter) return ';';
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return ' ';
    return static_cast<char>(c);
}

// Every position of the 3270 screen as it is shown.
std::string ShownPositions() {
    std::string shown(static_cast<std::size_t>(Screen.ScreenSize), ' ');
    int classInForce = ClassBeforeStart();
    for (int p = 0; p < Screen.ScreenSize; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (IsAttributePosition(p))
            classInForce = Screen.CharBuffer[i]; // the display class, 0 for non-display
        else if (classInForce != 0)
            shown[i] = Shown(Screen.CharBuffer[i]);
    }
    return shown;
}

std::vector<std::string> LineModeRows() {
    const auto rows = static_cast<std::size_t>(Screen.ScreenRows);
    const auto columns = static_cast<std::size_t>(Screen.ScreenColumns);
    const auto& lines = MessageLog.lines;
    std::vector<std::string> out;
    const std::size_t first = lines.size() > rows ? lines.size() - rows : 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string row;
        for (char c : lines[i])
            row += Shown(static_cast<std::uint8_t>(c));
        row.resize(columns, ' ');
        out.push_back(row);
    }
    while (out.size() < rows)
        out.emplace_back(columns, ' ');
    return out;
}

} // namespace

std::vector<std::string> ScreenTextRows() {
    if (MainWindow.ConnectionState == LineMode) return LineModeRows();
    const std::string shown = ShownPositions();
    std::vector<std::string> rows;
    const auto columns = static_cast<std::size_t>(Screen.ScreenColumns);
    for (std::size_t start = 0; start + columns <= shown.size(); start += columns)
        rows.push_back(shown.substr(start, columns));
    return rows;
}

std::string FieldTextAtCursor() {
    const std::string shown = ShownPositions();
    if (!IsFormatted()) return shown;
    const int cursor = Screen.CursorAddress;
    const int attribute = IsAttributePosition(cursor) ? cursor : FieldAttributeOf(cursor);
    std::string text;
    for (int p = NextAddress(attribute); p != attribute && !IsAttributePosition(p);
         p = NextAddress(p))
        text += shown[static_cast<std::size_t>(p)];
    return text;
}

std::string Utf8FromLatin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool Latin1FromUtf8(const std::string& text, std::string& latin1) {
    latin1.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
            continue;
        }
        // Two-byte sequences C2..C3 hold U+0080..U+00FF; anything else is
        // beyond ISO 8859-1 or not UTF-8.
        if ((c != 0xC2 && c != 0xC3) || i + 1 >= text.size()) return false;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80) return false;
        latin1 += static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F));
        ++i;
    }
    return true;
}
