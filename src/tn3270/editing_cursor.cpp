// Tab, back tab, Home, End and New Line: cursor moves between fields.
#include "core/screen_model.h"
#include "core/terminal_view.h"
#include "tn3270/editing.h"
#include "tn3270/editing_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The first data position of the next unprotected field, searching forward
// from p itself for one full circle; 0 when the screen has none.
int NextUnprotectedFieldStart(int p) {
    const int size = Screen.ScreenSize;
    for (int a = FirstAttributeIn(p, size); a < size; a = FirstAttributeIn(a + 1, size))
        if (!FieldIsProtected(a)) return NextAddress(a);
    for (int a = FirstAttributeIn(0, p); a < p; a = FirstAttributeIn(a + 1, p))
        if (!FieldIsProtected(a)) return NextAddress(a);
    return 0;
}

// The last unprotected attribute position in from..to-1, or -1.
int LastUnprotectedAttributeIn(int from, int to) {
    for (int a = LastAttributeIn(from, to); a >= 0; a = LastAttributeIn(from, a))
        if (!FieldIsProtected(a)) return a;
    return -1;
}

// The last position in from..to-1 that holds neither a blank nor a null,
// or -1: a byte is one of them when no bit but 0x20 is set. Blank fields
// are searched 64 positions, then eight, at a time.
int LastNonBlankIn(int from, int to) {
    constexpr std::uint64_t NonBlankBits = 0xDFDFDFDFDFDFDFDFull;
    const std::uint8_t* chars = Screen.CharBuffer.data();
    int p = to;
    for (; p - 64 >= from; p -= 64) {
        std::uint64_t bits = 0;
        for (int i = 8; i <= 64; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, chars + p - i, sizeof word);
            bits |= word;
        }
        if (bits & NonBlankBits) break;
    }
    for (; p - 8 >= from; p -= 8) {
        std::uint64_t word;
        std::memcpy(&word, chars + p - 8, sizeof word);
        if (word & NonBlankBits) break;
    }
    for (; p > from; --p)
        if (chars[p - 1] & 0xDF) return p - 1;
    return -1;
}

} // namespace

void TabForward() {
    PlaceCursor(NextUnprotectedFieldStart(Screen.CursorAddress));
}

void TabBackward() {
    // Starting two back lets the first position of a field reach the field
    // before; the search goes back once around the screen.
    const int start = PreviousAddress(PreviousAddress(Screen.CursorAddress));
    int a = LastUnprotectedAttributeIn(0, start + 1);
    if (a < 0) a = LastUnprotectedAttributeIn(start + 1, Screen.ScreenSize);
    PlaceCursor(a < 0 ? 0 : NextAddress(a));
}

void CursorHome() {
    PlaceCursor(NextUnprotectedFieldStart(0));
}

void CursorFieldEnd() {
    const int size = Screen.ScreenSize;
    // The field's data runs from 'first' up to the next attribute position,
    // wrapping; the whole screen when unformatted.
    int first = 0;
    int end = size;
    if (IsFormatted()) {
        first = NextAddress(FieldAttributeOf(Screen.CursorAddress));
        end = FirstAttributeIn(first, size);
        if (end == size) {
            const int wrapped = FirstAttributeIn(0, first);
            end = wrapped < first ? size + wrapped : first + size;
        }
    }
    // Behind the last character that is neither blank nor null.
    int last = end > size ? LastNonBlankIn(0, end - size) : -1;
    if (last < 0) last = LastNonBlankIn(first, std::min(end, size));
    PlaceCursor(last < 0 ? first : NextAddress(last));
}

void NewLine() {
    View().HideCaret();
    MoveCursor(Screen.ScreenColumns - 1 - Screen.CursorAddress % Screen.ScreenColumns);
    TabForward();
    View().SetCaretPos(Screen.CaretX, Screen.CaretY);
    View().ShowCaret();
}
