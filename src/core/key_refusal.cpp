/*
 * Keeps the current refusal in one variable and mirrors it as text in the status row, repainting
 * after each change made by RefuseKey or ClearKeyRefusal.
 */
#include "core/key_refusal.h"

#include "core/screen_model.h"
#include "core/terminal_view.h"

#include <string>

namespace {

KeyRefusal shown = KeyRefusal::None;

struct RefusalName {
    KeyRefusal reason;
    const char* text;
};

constexpr RefusalName RefusalNames[] = {
    {KeyRefusal::None, ""},
    {KeyRefusal::System, "X SYS"},
    {KeyRefusal::Protected, "X PROT"},
    {KeyRefusal::Numeric, "X NUM"},
    {KeyRefusal::Full, "X FULL"},
    {KeyRefusal::More, "X MORE"},
};

void Show(KeyRefusal reason) {
    std::string text = RefusalText(reason);
    // The padding wipes what a longer reason left behind: "X SYS" gets two blanks, and None
    // becomes seven blanks that erase the field.
    text.resize(RefusalWidth, ' ');
    SetStatusText(RefusalColumn, text.c_str());
}

} // namespace

const char* RefusalText(KeyRefusal reason) {
    for (const RefusalName& name : RefusalNames)
        if (name.reason == reason) return name.text;
    return "";
}

void RefuseKey(KeyRefusal reason) {
    ErrorBeep();
    shown = reason;
    Show(reason);
    View().PaintStatusLine();
}

void ClearKeyRefusal() {
    if (shown == KeyRefusal::None) return;
    shown = KeyRefusal::None;
    Show(KeyRefusal::None);
    View().PaintStatusLine();
}

KeyRefusal CurrentKeyRefusal() {
    return shown;
}

void ResetKeyRefusal() {
    // Only the variable goes back; text already in the status row stays there.
    shown = KeyRefusal::None;
}
