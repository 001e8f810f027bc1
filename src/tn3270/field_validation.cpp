#include "tn3270/field_validation.h"

#include "core/extended_attributes.h"
#include "core/screen_model.h"
#include "core/terminal_model.h"
#include "core/terminal_view.h"
#include "tn3270/aid.h"
#include "tn3270/aid_record.h"

namespace {

constexpr std::uint8_t TriggerAid = 0x7F;

std::uint8_t ValidationAt(int attribute) {
    return Extended.fields[static_cast<std::size_t>(attribute)].validation;
}

bool Modified(int attribute) {
    return Screen.AttrBuffer[static_cast<std::size_t>(attribute)] & 0x01;
}

// A mandatory fill field is complete when it holds no null.
bool Filled(int attribute) {
    for (int p = NextAddress(attribute); p != attribute && !IsAttributePosition(p);
         p = NextAddress(p))
        if (Screen.CharBuffer[static_cast<std::size_t>(p)] == 0x00) return false;
    return true;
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
    for (int p = 0; p < Screen.ScreenSize; ++p) {
        if (!IsAttributePosition(p)) continue;
        const std::uint8_t v = ValidationAt(p);
        if ((v & ValidationMandatoryEntry) && !Modified(p)) {
            Refuse(p, "X Entr");
            return false;
        }
        if ((v & ValidationMandatoryFill) && Modified(p) && !Filled(p)) {
            Refuse(p, "X Fill");
            return false;
        }
    }
    return true;
}

void SendTriggerIfLeft(int socket, int previousCursor) {
    if (!TakesExtendedOrders() || Screen.KeyboardLocked || !IsFormatted()) return;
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
    AppendAddress(Screen.CursorAddress);
    AppendField(left);
    SendRecord(socket);
}
