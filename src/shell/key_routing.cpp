// The button bars' commands; the type-ahead queue and the Reset key are the
// protocol's (tn3270/type_ahead.h).
#include "shell/key_routing.h"

#include "core/key_refusal.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/selection.h"

KeyRoutingState KeyRouting;

namespace {

struct ButtonAction {
    int identifier;
    std::uint16_t code;
};

// IDB_RESET is absent because RouteButton handles it before the search: it calls KeyboardReset
// instead of running a key code that would be queued while locked.
constexpr ButtonAction ButtonActions[] = {
    {IDB_CLEAR, KA_Clear},
    {IDB_PA1, KA_PA1},
    {IDB_PA2, KA_PA2},
    {IDB_PA3, KA_PA3},
    {IDB_SYSREQ, KA_SysReq},
    {IDB_ERASE_EOF, KA_EraseEof},
    {IDB_DUP, KA_Dup},
    {IDB_FIELD_MARK, KA_FieldMark},
    {IDB_ERASE_INPUT, KA_EraseInput},
    {IDB_ATTN, KA_Attn},
    {IDB_NEW_LINE, KA_NewLine},
};

} // namespace

void ResetKeyRouting() {
    KeyRouting = KeyRoutingState{};
}

bool RouteButton(int identifier) {
    // Identifiers outside the button range leave before the selection is cleared, so other
    // commands, Copy among them, still find it.
    if (identifier < IDB_CLEAR || identifier > IDB_LAST) return false;
    ClearSelection();
    if (identifier == IDB_RESET) {
        // A click leaves the focus on the button; giving it back to the main window lets the next
        // keystrokes reach the 3270 screen.
        plat::SetFocus(MainWindow.window);
        KeyboardReset();
        return true;
    }
    for (const ButtonAction& button : ButtonActions) {
        if (button.identifier == identifier) {
            plat::SetFocus(MainWindow.window);
            RunOrQueueKeyAction(button.code);
            return true;
        }
    }
    return false; // no entry: the default window procedure
}
