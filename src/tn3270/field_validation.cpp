/*
 * Combines each field's validation bits with its modified bit to hold back an attention or to send
 * a trigger field. The mandatory check walks the attributes in screen order and stops at the first
 * failure, with the cursor moved there. The trigger check compares the fields before and after a
 * cursor move and sends one record with the keyboard locked. Without extended orders, neither
 * check has any effect.
 */
#include "tn3270/field_validation.h"

#include "core/extended_attributes.h"
#include "core/screen_model.h"
#include "core/terminal_model.h"
#include "core/terminal_view.h"
#include "tn3270/aid.h"
#include "tn3270/aid_record.h"

#include <cstring>

namespace {

constexpr std::uint8_t TriggerAid = 0x7F;

std::uint8_t ValidationAt(int attribute) {
    return Extended.fields[static_cast<std::size_t>(attribute)].validation;
}

bool Modified(int attribute) {
    return Screen.AttrBuffer[static_cast<std::size_t>(attribute)] & 0x01;
}

bool HoldsNull(int from, int to) {
    // An empty range holds no null, so a field without data positions counts as filled.
    return to > from && std::memchr(Screen.CharBuffer.data() + from, 0x00,
                                    static_cast<std::size_t>(to - from)) != nullptr;
}

// A mandatory fill field is complete when it holds no null. Its data runs
// up to the next attribute position, wrapping.
bool Filled(int attribute) {
    const int size = Screen.ScreenSize;
    const int first = NextAddress(attribute);
    const int end = FirstAttributeIn(first, size);
    if (end < size) return !HoldsNull(first, end);
    // With 1920 positions, an attribute at 1900 and the next at 10, this checks 1901 to 1919, then
    // 0 to 9. A lone field stops at its own attribute.
    return !HoldsNull(first, size) && !HoldsNull(0, FirstAttributeIn(0, first));
}

void Refuse(int attribute, const char* indicator) {
    Screen.CursorAddress = NextAddress(attribute);
    UpdateCaretPosition();
    View().SetCaretPos(Screen.CaretX, Screen.CaretY);
    SetStatusText(50, indicator);
    View().PaintStatusLine();
    ErrorBeep();
}

} // namespace

bool MandatoryFieldsComplete() {
    if (!TakesExtendedOrders()) return true;
    const int size = Screen.ScreenSize;
    for (int p = FirstAttributeIn(0, size); p < size; p = FirstAttributeIn(p + 1, size)) {
        const std::uint8_t v = ValidationAt(p);
        if ((v & ValidationMandatoryEntry) && !Modified(p)) {
            Refuse(p, "X Entr");
            return false;
        }
        // An untouched fill field passes even when empty; only one already modified must be full.
        if ((v & ValidationMandatoryFill) && Modified(p) && !Filled(p)) {
            Refuse(p, "X Fill");
            return false;
        }
    }
    return true;
}

void SendTriggerIfLeft(int socket, int previousCursor) {
    if (!TakesExtendedOrders() || Screen.KeyboardLocked || !IsFormatted()) return;
    // A cursor on an attribute position counts as inside the field that starts there.
    const int left =
        IsAttributePosition(previousCursor) ? previousCursor : FieldAttributeOf(previousCursor);
    if (!IsAttributePosition(left) || !(ValidationAt(left) & ValidationTrigger) || !Modified(left))
        return;
    const int now = IsAttributePosition(Screen.CursorAddress)
                        ? Screen.CursorAddress
                        : FieldAttributeOf(Screen.CursorAddress);
    if (now == left) return;
    BeginRecord();
    LockKeyboard();
    Screen.LastAid = TriggerAid;
    AppendByte(TriggerAid);
    // The address sent is where the cursor is now, while the data comes from the field it left.
    AppendAddress(Screen.CursorAddress);
    AppendField(left);
    SendRecord(socket);
}
