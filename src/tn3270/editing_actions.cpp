// What each KeyAction code does, shared by the live keyboard and the replay.
#include "core/screen_model.h"
#include "core/terminal_view.h"
#include "net/connection.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"
#include "tn3270/field_validation.h"

#include <array>

namespace {

using Operation = void (*)();

// Pairs one key code with a parameterless operation, so actions that need the insert state are
// handled in CarryOutKeyOperation's switch instead.
struct CodeOperation {
    std::uint16_t code;
    Operation run;
};

// EraseInput moves the cursor home and repaints the whole screen, so the caret stays hidden until
// both are done.
void EraseInputWithCaretHidden() {
    View().HideCaret();
    EraseInput();
    View().ShowCaret();
}

// The operations that need neither the insert state nor the character.
constexpr CodeOperation Operations[] = {
    {KA_Backspace, [] { MoveCursor(-1); }},
    {KA_Left, [] { MoveCursor(-1); }},
    {KA_Right, [] { MoveCursor(1); }},
    {KA_Up, [] { MoveCursor(-Screen.ScreenColumns); }},
    {KA_Down, [] { MoveCursor(Screen.ScreenColumns); }},
    {KA_Tab, TabForward},
    {KA_Backtab, TabBackward},
    {KA_End, CursorFieldEnd},
    {KA_Home, CursorHome},
    {KA_NewLine, NewLine},
    {KA_Delete, DeleteChar},
    {KA_KeypadMinus, EraseEof},
    {KA_EraseEof, EraseEof},
    {KA_EraseInput, EraseInputWithCaretHidden},
    {KA_Dup, DupKey},
    {KA_FieldMark, FieldMarkKey},
    {KA_Enter, [] { SendAid(CurrentSocket, EnterKey); }},
    {KA_PageUp, [] { SendAid(CurrentSocket, 0x70 + 6); }},   // PF7
    {KA_PageDown, [] { SendAid(CurrentSocket, 0x70 + 7); }}, // PF8
    {KA_KeypadPlus, [] { SendShortAid(CurrentSocket, ShortAidClear); }},
    {KA_Clear, [] { SendShortAid(CurrentSocket, ShortAidClear); }},
    {KA_PA1, [] { SendShortAid(CurrentSocket, ShortAidPA1); }},
    {KA_PA2, [] { SendShortAid(CurrentSocket, ShortAidPA2); }},
    {KA_PA3, [] { SendShortAid(CurrentSocket, ShortAidPA3); }},
    {KA_Attn, [] { SendAttn(CurrentSocket); }},
    {KA_SysReq, [] { SendSysReq(CurrentSocket); }},
};

struct EscapeChoice {
    char ch;
    std::uint16_t code;
};

// Letters appear in both cases because the lookup compares exact character values.
constexpr std::array<EscapeChoice, 9> EscapeChoices{{
    {'z', KA_PA1},
    {'Z', KA_PA1},
    {'x', KA_PA2},
    {'X', KA_PA2},
    {'c', KA_PA3},
    {'C', KA_PA3},
    {'v', KA_SysReq},
    {'V', KA_SysReq},
    {';', KA_FieldMark},
}};

} // namespace

namespace {

// Returns true once the code is recognised, even if the operation then refuses the key, as
// DeleteChar does in a protected field. Function keys are tested first as a range; F7 gives 0x76,
// the same value the PageUp entry sends.
bool CarryOutKeyOperation(std::uint16_t code, int& insertState) {
    if (code >= KA_F1 && code <= KA_F24) {
        SendAid(CurrentSocket, code - 1000); // the F key's virtual-key code
        return true;
    }
    switch (code) {
    case KA_Space:
        TypeChar(0x20, insertState);
        return true;
    case KA_Cent:
        TypeChar(0xA2, insertState);
        return true;
    case KA_Insert:
        ToggleInsert(insertState);
        return true;
    default:
        break;
    }
    // Space and the cent sign are handled in the switch above, ahead of this test, so they still
    // reach TypeChar whatever their codes are.
    if (code < 1000) return false; // a character: none of the operations
    for (const CodeOperation& operation : Operations) {
        if (operation.code == code) {
            operation.run();
            return true;
        }
    }
    return false;
}

} // namespace

// The cursor is saved before the operation runs because the trigger check needs the position that
// was left, not the new one. Moving right from 100 to 101 passes 100. An operation that ends where
// it began, such as a refused edit, makes no check here.
bool CarryOutKeyFunction(std::uint16_t code, int& insertState) {
    const int cursor = Screen.CursorAddress;
    const bool done = CarryOutKeyOperation(code, insertState);
    if (done && Screen.CursorAddress != cursor) SendTriggerIfLeft(CurrentSocket, cursor);
    return done;
}

// Only translates the character; the caller has to carry out the returned code. Zero means that
// the character selects nothing.
std::uint16_t EscapeSelectionCode(unsigned ch) {
    for (const EscapeChoice& choice : EscapeChoices)
        if (static_cast<unsigned char>(choice.ch) == ch) return choice.code;
    return 0;
}
