// Typing into fields and the erase, delete, Dup and Field Mark keys.
#include "tn3270/editing.h"

#include "core/extended_attributes.h"
#include "core/key_refusal.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "net/connection.h"
#include "tn3270/editing_fields.h"
#include "tn3270/field_validation.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr int OemCharSet = 255;
constexpr std::uint8_t DupCharacter = 0x1C;
constexpr std::uint8_t FieldMarkCharacter = 0x1E;

std::uint8_t& CharAt(int p) {
    return Screen.CharBuffer[static_cast<std::size_t>(p)];
}

bool IsBlankOrNull(std::uint8_t c) {
    return c == 0x00 || c == 0x20;
}

bool AcceptableCharacter(unsigned ch) {
    return ch == 0x00 || (ch >= 0x20 && ch <= 0xFE);
}

bool AcceptableInNumericField(unsigned ch) {
    return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

// The field that holds a typed or erased position (not an attribute
// position itself) is modified.
void MarkFieldModified(int attribute) {
    if (IsAttributePosition(attribute))
        Screen.AttrBuffer[static_cast<std::size_t>(attribute)] |= 0x01;
}

// The edits shift the cells from c up to e, which may wrap past the end of
// the screen, as whole runs of each plane.
template <typename Cell> void ShiftRight(Cell* cells, int c, int e, int size) {
    static_assert(std::is_trivially_copyable_v<Cell>);
    if (c <= e) {
        std::memmove(cells + c + 1, cells + c, static_cast<std::size_t>(e - c) * sizeof(Cell));
        return;
    }
    std::memmove(cells + 1, cells, static_cast<std::size_t>(e) * sizeof(Cell));
    cells[0] = cells[size - 1];
    std::memmove(cells + c + 1, cells + c, static_cast<std::size_t>(size - 1 - c) * sizeof(Cell));
}

template <typename Cell> void ShiftLeft(Cell* cells, int c, int e, int size) {
    static_assert(std::is_trivially_copyable_v<Cell>);
    if (c <= e) {
        std::memmove(cells + c, cells + c + 1, static_cast<std::size_t>(e - c) * sizeof(Cell));
        return;
    }
    std::memmove(cells + c, cells + c + 1, static_cast<std::size_t>(size - 1 - c) * sizeof(Cell));
    cells[size - 1] = cells[0];
    std::memmove(cells, cells + 1, static_cast<std::size_t>(e) * sizeof(Cell));
}

// Shifts the characters from the cursor up to e one to the right; e's is lost.
void OpenGapAtCursor(int e) {
    const int c = Screen.CursorAddress, size = Screen.ScreenSize;
    ShiftRight(Screen.CharBuffer.data(), c, e, size);
    if (Extended.cellsUsed) ShiftRight(Extended.cells.data(), c, e, size);
    NoteShiftedCells(c, e);
}

// Shifts the characters after the cursor up to e one to the left; e becomes a null.
void CloseGapAtCursor(int e) {
    const int c = Screen.CursorAddress, size = Screen.ScreenSize;
    ShiftLeft(Screen.CharBuffer.data(), c, e, size);
    if (Extended.cellsUsed) ShiftLeft(Extended.cells.data(), c, e, size);
    NoteShiftedCells(c, e);
    CharAt(e) = 0x00;
    ClearCellAttributes(e);
}

// Dup and Field Mark store a control character the host reads as DUP or FM.
bool StoreControlCharacter(std::uint8_t c) {
    const int a = FieldAttributeOf(Screen.CursorAddress);
    if ((Screen.AttrBuffer[static_cast<std::size_t>(a)] & 0x20) != 0 ||
        IsAttributePosition(Screen.CursorAddress)) {
        RefuseKey(KeyRefusal::Protected);
        return false;
    }
    Screen.RepaintStart = Screen.RepaintEnd = Screen.CursorAddress;
    CharAt(Screen.CursorAddress) = c;
    ClearCellAttributes(Screen.CursorAddress);
    if (IsAttributePosition(a)) Screen.AttrBuffer[static_cast<std::size_t>(a)] |= 0x01;
    return true;
}

void FinishControlCharacter() {
    View().RepaintRange();
    View().SetCaretPos(Screen.CaretX, Screen.CaretY);
}

} // namespace

void TypeChar(unsigned ch, int insert) {
    if (Settings.font.lfCharSet == OemCharSet && ch <= 0xFF)
        ch = AnsiToOem(static_cast<std::uint8_t>(ch));
    const int a = FieldAttributeOf(Screen.CursorAddress);
    if (!AcceptableCharacter(ch)) {
        ErrorBeep();
        return;
    }
    if (FieldIsProtected(a) || IsAttributePosition(Screen.CursorAddress)) {
        RefuseKey(KeyRefusal::Protected);
        return;
    }
    if (FieldIsNumeric(a) && !AcceptableInNumericField(ch)) {
        RefuseKey(KeyRefusal::Numeric);
        return;
    }
    Screen.RepaintStart = Screen.RepaintEnd = Screen.CursorAddress;
    if (insert) {
        const int e = FieldLastPosition(Screen.CursorAddress);
        if (!IsBlankOrNull(CharAt(e))) {
            RefuseKey(KeyRefusal::Full);
            return;
        }
        Screen.RepaintEnd = e;
        OpenGapAtCursor(e);
    }
    const int typedAt = Screen.CursorAddress;
    CharAt(typedAt) = static_cast<std::uint8_t>(ch);
    ClearCellAttributes(typedAt);
    MarkFieldModified(a);
    MoveCursor(1);
    if (IsAttributePosition(Screen.CursorAddress)) TabForward(); // auto-skip
    View().RepaintRange();
    SendTriggerIfLeft(CurrentSocket, typedAt); // the last position of a trigger field
}

void EraseEof() {
    const int a = FieldAttributeOf(Screen.CursorAddress);
    // On an attribute position there is no field data to erase, and the
    // character plane holds the field's display class there.
    if (FieldIsProtected(a) || IsAttributePosition(Screen.CursorAddress)) {
        RefuseKey(KeyRefusal::Protected);
        return;
    }
    MarkFieldModified(a);
    const int c = Screen.CursorAddress;
    Screen.RepaintStart = c;
    const int e = FieldLastPosition(c);
    std::uint8_t* chars = Screen.CharBuffer.data();
    if (c <= e) {
        std::memset(chars + c, 0, static_cast<std::size_t>(e - c + 1));
    } else {
        std::memset(chars + c, 0, static_cast<std::size_t>(Screen.ScreenSize - c));
        std::memset(chars, 0, static_cast<std::size_t>(e + 1));
    }
    Screen.RepaintEnd = e;
    View().RepaintRange();
}

void EraseInput() {
    const int size = Screen.ScreenSize;
    std::uint8_t* chars = Screen.CharBuffer.data();
    auto null = [chars](int from, int to) {
        if (to > from) std::memset(chars + from, 0, static_cast<std::size_t>(to - from));
    };
    const int first = FirstAttributeIn(0, size);
    if (first == size) {
        null(0, size);
    } else {
        // Field by field from the first attribute; the positions before it
        // belong to the last field, which wraps.
        for (int a = first;;) {
            auto& attribute = Screen.AttrBuffer[static_cast<std::size_t>(a)];
            const bool isProtected = (attribute & 0x20) != 0;
            if (!isProtected) attribute &= static_cast<std::uint8_t>(~0x01);
            const int next = FirstAttributeIn(a + 1, size);
            if (!isProtected) null(a + 1, next);
            if (next == size) {
                if (!isProtected) null(0, first);
                break;
            }
            a = next;
        }
    }
    CursorHome();
    View().RepaintScreen();
}

void DeleteChar() {
    int e = Screen.ScreenSize - 1;
    if (IsFormatted()) {
        const int a = FieldAttributeOf(Screen.CursorAddress);
        if (FieldIsProtected(a) || IsAttributePosition(Screen.CursorAddress)) {
            RefuseKey(KeyRefusal::Protected);
            return;
        }
        MarkFieldModified(a);
        e = FieldLastPosition(Screen.CursorAddress);
    }
    Screen.RepaintStart = Screen.CursorAddress;
    Screen.RepaintEnd = e;
    CloseGapAtCursor(e);
    View().RepaintRange();
}

void DupKey() {
    if (!StoreControlCharacter(DupCharacter)) return;
    TabForward();
    FinishControlCharacter();
}

void FieldMarkKey() {
    if (!StoreControlCharacter(FieldMarkCharacter)) return;
    MoveCursor(1);
    if (FieldIsProtected(Screen.CursorAddress)) TabForward();
    FinishControlCharacter();
}

void ToggleInsert(int& insertState) {
    insertState = insertState ? 0 : 1;
    SetStatusText(50, insertState ? "INSERT" : "      ");
    View().PaintStatusLine();
}
