// Tab, back tab, Home, End and New Line: cursor moves between fields.
#include "core/screen_model.h"
#include "core/terminal_view.h"
#include "tn3270/editing.h"
#include "tn3270/editing_fields.h"

namespace {

bool IsUnprotectedAttribute(int p) {
    return IsAttributePosition(p) && !FieldIsProtected(p);
}

// The first data position of the next unprotected field, searching forward
// from p itself for one full circle; 0 when the screen has none.
int NextUnprotectedFieldStart(int p) {
    for (int steps = 0; steps < Screen.ScreenSize; ++steps, p = NextAddress(p))
        if (IsUnprotectedAttribute(p)) return NextAddress(p);
    return 0;
}

bool IsBlankOrNull(int p) {
    const auto c = Screen.CharBuffer[static_cast<std::size_t>(p)];
    return c == 0x00 || c == 0x20;
}

} // namespace

void TabForward() {
    PlaceCursor(NextUnprotectedFieldStart(Screen.CursorAddress));
}

void TabBackward() {
    // Starting two back lets the first position of a field reach the field before.
    int p = PreviousAddress(PreviousAddress(Screen.CursorAddress));
    for (int steps = 0; steps < Screen.ScreenSize; ++steps, p = PreviousAddress(p)) {
        if (IsUnprotectedAttribute(p)) {
            PlaceCursor(NextAddress(p));
            return;
        }
    }
    PlaceCursor(0);
}

void CursorHome() {
    PlaceCursor(NextUnprotectedFieldStart(0));
}

void CursorFieldEnd() {
    int first = 0;
    int length = Screen.ScreenSize;
    if (IsFormatted()) {
        first = NextAddress(FieldAttributeOf(Screen.CursorAddress));
        length = 0;
        for (int p = first; length < Screen.ScreenSize && !IsAttributePosition(p);
             p = NextAddress(p))
            ++length;
    }
    int target = first;
    int p = first;
    for (int i = 0; i < length; ++i, p = NextAddress(p))
        if (!IsBlankOrNull(p)) target = NextAddress(p);
    PlaceCursor(target);
}

void NewLine() {
    View().HideCaret();
    MoveCursor(Screen.ScreenColumns - 1 - Screen.CursorAddress % Screen.ScreenColumns);
    TabForward();
    View().SetCaretPos(Screen.CaretX, Screen.CaretY);
    View().ShowCaret();
}
