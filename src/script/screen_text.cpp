/*
 * Reads the emulated screen as text and converts between screen bytes and UTF-8. ShownPositions
 * turns the character buffer into one string with hidden and unprintable positions blanked, and
 * both the row reader and the field reader cut their result from it. In line mode the rows come
 * from the message log instead. Results stay in screen bytes until Utf8FromScreenText converts
 * them, while ScreenTextFromUtf8 goes the other way for incoming text.
 */
#include "script/screen_text.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/character_set.h"

#include <algorithm>

namespace {

constexpr std::uint8_t DupCharacter = 0x1C, FieldMarkCharacter = 0x1E;

// The display class in force before the first position: the last
// attribute's, as the screen wraps.
int ClassBeforeStart() {
    // Searches backwards from the last position, so the first attribute found is the one whose
    // field runs on past the end of the screen to position 0.
    for (int p = Screen.ScreenSize - 1; p >= 0; --p)
        if (IsAttributePosition(p)) return Screen.CharBuffer[static_cast<std::size_t>(p)];
    // Without an attribute the screen has no hidden fields; any value but 0 makes the text show.
    return 1;
}

char Shown(std::uint8_t c) {
    if (c == DupCharacter) return '*';
    if (c == FieldMarkCharacter) return ';';
    // The test is made on the character that the host code page gives, not on the byte, because
    // the code page decides which bytes are control characters.
    const char32_t character = plat::ScreenCharacter(c);
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return ' ';
    // Returns the byte itself, not the decoded character, so that each position stays one byte and
    // string indexes equal screen addresses.
    return static_cast<char>(c);
}

// Every position of the 3270 screen as it is shown.
std::string ShownPositions() {
    // Starts as all blanks, so attribute positions and hidden fields need no writing below.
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
    // Keeps only the newest lines: with 30 lines and 24 rows, first is 6.
    const std::size_t first = lines.size() > rows ? lines.size() - rows : 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string row;
        for (char c : lines[i])
            row += Shown(static_cast<std::uint8_t>(c));
        // Cuts a longer line as well as padding a shorter one, so each row has the full column
        // count.
        row.resize(columns, ' ');
        out.push_back(row);
    }
    // A short log is filled up with blank rows at the bottom.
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
    // On an attribute the cursor selects the field that begins there; elsewhere the attribute that
    // governs the cursor's position is looked up.
    const int attribute = IsAttributePosition(cursor) ? cursor : FieldAttributeOf(cursor);
    std::string text;
    // Stops at the next attribute, or on coming back to the starting one when the screen has no
    // other.
    for (int p = NextAddress(attribute); p != attribute && !IsAttributePosition(p);
         p = NextAddress(p))
        text += shown[static_cast<std::size_t>(p)];
    return text;
}

std::string Utf8FromScreenText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char byte : text) {
        const char32_t c = plat::ScreenCharacter(static_cast<std::uint8_t>(byte));
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // For example, 0x20AC becomes E2 82 AC. Three bytes reach up to 0xFFFF.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// One code point from UTF-8 at i (moved past it); false when the bytes are
// not UTF-8 (overlong forms and surrogates included).
bool DecodeUtf8(const std::string& text, std::size_t& i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        c = lead;
        return true;
    }
    // Counts the bytes that follow the lead. Leads 0x80 to 0xC1 give -1: they are continuation
    // bytes, or could only begin an overlong form.
    const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    // The length test keeps the loop below from reading beyond a sequence cut off at the end of
    // the text.
    if (length < 0 || lead > 0xF4 || i + static_cast<std::size_t>(length) > text.size())
        return false;
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. C3 A9 thus gives 3, then 3 * 64 + 0x29 = 0xE9.
    c = lead & (0x3F >> length);
    for (int k = 0; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i++]);
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3F);
    }
    // The smallest code point for each length. E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong.
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    return c >= least[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

} // namespace

// The two strings must be different objects, since bytes is cleared before text is read. On false,
// bytes holds what was converted before the failure, so callers should not use it.
bool ScreenTextFromUtf8(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!DecodeUtf8(text, i, c)) return false;
        // Line ends and tabs are keys, not screen characters.
        const int byte = c == '\n' || c == '\t' ? static_cast<int>(c) : plat::ScreenByte(c);
        if (byte < 0) return false;
        bytes += static_cast<char>(byte);
    }
    return true;
}
