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

// Shifts the characters from the cursor up to e one to the right; e's is lost.
void OpenGapAtCursor(int e) {
    for (int p = e; p != Screen.CursorAddress; p = PreviousAddress(p)) {
        CharAt(p) = CharAt(PreviousAddress(p));
        MoveCellAttributes(p, PreviousAddress(p));
    }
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
    SetFieldModified(typedAt);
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
    SetFieldModified(Screen.CursorAddress);
    Screen.RepaintStart = Screen.CursorAddress;
    const int e = FieldLastPosition(Screen.CursorAddress);
    for (int p = Screen.CursorAddress;; p = NextAddress(p)) {
        CharAt(p) = 0x00;
        if (p == e) break;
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
        SetFieldModified(Screen.CursorAddress);
        e = FieldLastPosition(Screen.CursorAddress);
    }
    Screen.RepaintStart = Screen.CursorAddress;
    Screen.RepaintEnd = e;
    for (int p = Screen.CursorAddress; p != e; p = NextAddress(p)) {
        CharAt(p) = CharAt(NextAddress(p));
        MoveCellAttributes(p, NextAddress(p));
    }
    CharAt(e) = 0x00;
    ClearCellAttributes(e);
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
