/*
 * Reads field properties from the attribute plane and moves the cursor in two steps: PlaceCursor
 * changes the model, and PlaceSystemCaret then shows it in the window.
 */
#include "tn3270/editing_fields.h"

#include "core/screen_model.h"
#include "core/terminal_view.h"

namespace {
std::uint8_t AttributeAt(int p) {
    return Screen.AttrBuffer[static_cast<std::size_t>(p)];
}
} // namespace

bool FieldIsProtected(int attribute) {
    return IsAttributePosition(attribute) && (AttributeAt(attribute) & 0x20) != 0;
}

bool FieldIsNumeric(int attribute) {
    return IsAttributePosition(attribute) && (AttributeAt(attribute) & 0x10) != 0;
}

int FieldLastPosition(int p) {
    if (!IsFormatted()) return Screen.ScreenSize - 1;
    int q = p;
    // An attribute at p itself ends the walk at once and gives p - 1; with attributes at 80 and
    // 160, p = 85 gives 159.
    for (int steps = 0; steps < Screen.ScreenSize && !IsAttributePosition(q); ++steps)
        q = NextAddress(q);
    return PreviousAddress(q);
}

void PlaceCursor(int p) {
    Screen.CursorAddress = p;
    UpdateCaretPosition();
}

void PlaceSystemCaret() {
    View().HideCaret();
    View().SetCaretPos(Screen.CaretX, Screen.CaretY);
    View().ShowCaret();
}
