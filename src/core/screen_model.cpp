/*
 * Maintains the screen as linear planes of characters and attributes, with a cursor and a buffer
 * address into them. SetScreenGeometry fixes ScreenSize, the bound at which addresses wrap and
 * searches for fields end. Those searches narrow down from blocks to eight-byte words to single
 * bytes, and the field functions build on them. UpdateCaretPosition derives the caret from the
 * cursor and has to follow a change of the cursor address.
 */
#include "core/screen_model.h"

#include "core/extended_attributes.h"
#include "core/settings.h"
#include "core/terminal_view.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

ScreenModel Screen;

void SetScreenGeometry(int rows, int columns) {
    Screen.ScreenRows = rows;
    Screen.ScreenColumns = columns;
    Screen.ScreenSize = std::min(rows * columns, PlaneSize);
    // A smaller screen (line mode after a large 3270 screen, a new terminal
    // type) must not leave the next store or the caret past its end.
    if (Screen.BufferAddress < 0 || Screen.BufferAddress >= Screen.ScreenSize)
        Screen.BufferAddress = 0;
    if (Screen.CursorAddress < 0 || Screen.CursorAddress >= Screen.ScreenSize) {
        Screen.CursorAddress = 0;
        UpdateCaretPosition();
    }
}

void ResetStatusLine() {
    Screen.StatusLine.fill(0);
    std::memset(Screen.StatusLine.data(), ' ', StatusLineLength);
}

void SetStatusText(int column, const char* text) {
    // Writes no terminator and leaves older text after the new one standing, so a caller pads its
    // text to cover what was there.
    for (int i = 0; text[i] && column + i < StatusLineLength; ++i)
        Screen.StatusLine[static_cast<std::size_t>(column + i)] = text[i];
}

void SetKeyboardIndicator(bool locked, bool insert) {
    // All three texts are six characters wide, so each fully replaces the last; a locked keyboard
    // hides the insert state.
    SetStatusText(50, locked ? "x SYS " : insert ? "INSERT" : "      ");
}

namespace {

// The top two bits of each of eight bytes: either one set marks an attribute position.
constexpr std::uint64_t AttributeBits = 0xC0C0C0C0C0C0C0C0ull;
constexpr int BlockSize = PlaneBlockSize;

// Eight positions of a plane as one word, the first position lowest.
std::uint64_t WordAt(const std::uint8_t* plane, int p) {
    std::uint64_t word;
    std::memcpy(&word, plane + p, sizeof word);
    // The searches below count from the lowest byte, so a big-endian word is swapped to put
    // position p there.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Of a word with some bits set, the first and the last position that has
// any: no byte-by-byte search after the word that holds it.
int FirstByteWithBits(std::uint64_t bits) {
    // The word must not be 0, which would give 8. Lowest set bit 22 gives byte 2.
    return std::countr_zero(bits) / 8;
}
int LastByteWithBits(std::uint64_t bits) {
    return 7 - std::countl_zero(bits) / 8;
}

} // namespace

// Searches from..to-1 backwards, -1 when there is none. The block loop only stops above a block
// with a hit; the word loop then finds the position. A remainder of 20 positions from 0 is tried
// as 12 to 19, 4 to 11, then 3 down to 0.
int LastAttributeIn(int from, int to) {
    const std::uint8_t* attrs = Screen.AttrBuffer.data();
    int p = to;
    for (; p - BlockSize >= from; p -= BlockSize)
        if (PlaneBlockBits(attrs, p - BlockSize) & AttributeBits) break;
    for (; p - 8 >= from; p -= 8)
        if (const std::uint64_t bits = WordAt(attrs, p - 8) & AttributeBits)
            return p - 8 + LastByteWithBits(bits);
    for (; p > from; --p)
        if (attrs[p - 1] & 0xC0) return p - 1;
    return -1;
}

// The forward search returns 'to' when nothing is found, so an empty range gives 'to' as well.
int FirstAttributeIn(int from, int to) {
    const std::uint8_t* attrs = Screen.AttrBuffer.data();
    int p = from;
    for (; p + BlockSize <= to; p += BlockSize)
        if (PlaneBlockBits(attrs, p) & AttributeBits) break;
    for (; p + 8 <= to; p += 8)
        if (const std::uint64_t bits = WordAt(attrs, p) & AttributeBits)
            return p + FirstByteWithBits(bits);
    for (; p < to; ++p)
        if (attrs[p] & 0xC0) return p;
    return to;
}

// Any nonzero byte counts here, so the words are tested without the attribute mask.
int FirstCharacterIn(int from, int to) {
    const std::uint8_t* chars = Screen.CharBuffer.data();
    int p = from;
    for (; p + BlockSize <= to; p += BlockSize)
        if (PlaneBlockBits(chars, p) != 0) break;
    for (; p + 8 <= to; p += 8)
        if (const std::uint64_t bits = WordAt(chars, p)) return p + FirstByteWithBits(bits);
    for (; p < to; ++p)
        if (chars[p] != 0) return p;
    return to;
}

bool IsFormatted() {
    const int size = std::clamp(Screen.ScreenSize, 0, PlaneSize);
    return FirstAttributeIn(0, size) != size;
}

int NextAddress(int p) {
    return p + 1 >= Screen.ScreenSize ? 0 : p + 1;
}

int PreviousAddress(int p) {
    return p <= 0 ? Screen.ScreenSize - 1 : p - 1;
}

int FieldAttributeOf(int p) {
    const int size = std::clamp(Screen.ScreenSize, 0, PlaneSize);
    if (p < 0 || p >= size) return p;
    // Back from p, wrapping from 0 to the end; p itself when no other position is one.
    int q = LastAttributeIn(0, p);
    // Nothing lies before p, so the field began before the wrap: with p at 5 and the only
    // attribute at 1900, the result is 1900.
    if (q < 0) q = LastAttributeIn(p + 1, size);
    return q < 0 ? p : q;
}

void SetFieldModified(int p) {
    if (!IsAttributePosition(p)) p = FieldAttributeOf(p);
    // FieldAttributeOf hands p back when it finds no attribute, so this second test keeps the bit
    // out of an unformatted screen.
    if (IsAttributePosition(p)) Screen.AttrBuffer[static_cast<std::size_t>(p)] |= 0x01;
}

void UpdateCaretPosition() {
    // Address 85 on 80 columns is column 5, row 1; with cells 8 wide, CaretX is 41.
    Screen.CaretX = (Screen.CursorAddress % Screen.ScreenColumns) * Screen.CellWidth + 1;
    Screen.CaretY = (Screen.CursorAddress / Screen.ScreenColumns) * Screen.CellHeight;
}

// ScreenSize must be positive, as it is both the modulus and the wrap step.
void MoveCursor(int n) {
    if (n > 0) {
        // Whole turns around the screen change nothing.
        const int steps = n % Screen.ScreenSize;
        if (Screen.CursorAddress >= 0 && Screen.CursorAddress < Screen.ScreenSize)
            Screen.CursorAddress = (Screen.CursorAddress + steps) % Screen.ScreenSize;
        else
            for (int i = steps; i > 0; --i)
                Screen.CursorAddress = NextAddress(Screen.CursorAddress);
    } else {
        // Cursor 3 moved by -5 on 1920 positions gives -2, then 1918. With n at 0 a valid cursor
        // stays and only the caret is recomputed.
        int address = Screen.CursorAddress + n;
        while (address < 0)
            address += Screen.ScreenSize;
        Screen.CursorAddress = address;
    }
    UpdateCaretPosition();
}

// Clears only the current screen's positions; characters and attributes past ScreenSize, the
// geometry and the status line stay.
void ClearScreenModel() {
    const auto size = static_cast<std::size_t>(std::clamp(Screen.ScreenSize, 0, PlaneSize));
    std::fill_n(Screen.CharBuffer.begin(), size, std::uint8_t{0});
    std::fill_n(Screen.AttrBuffer.begin(), size, std::uint8_t{0});
    Screen.CursorAddress = 0;
    Screen.BufferAddress = 0;
    Screen.CaretX = 0;
    Screen.CaretY = 0;
    ResetExtendedAttributes(false);
}

namespace {
unsigned long errorBeeps = 0;
} // namespace

void ErrorBeep() {
    // Counted before the setting is looked at, so a silent beep counts too.
    ++errorBeeps;
    if (IsOn(Settings.beep)) View().Beep();
}

unsigned long ErrorBeepCount() {
    return errorBeeps;
}

// The beep count lives outside Screen and survives this.
void ResetScreenModel() {
    // In place: no fresh model of some 64 KB built beside it and copied over.
    std::construct_at(&Screen);
}
