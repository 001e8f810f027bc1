// The type-ahead queue, the Reset key and the button bars' commands.
#include "shell/key_routing.h"

#include "core/key_refusal.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/caret.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/render.h"
#include "shell/selection.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"

KeyRoutingState KeyRouting;

namespace {

struct ButtonAction {
    int identifier;
    std::uint16_t code;
};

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

void QueueKeyAction(std::uint16_t code) {
    auto& queue = Screen.TypeAheadQueue;
    if (queue.writeIndex >= TypeAheadCapacity) {
        RefuseKey(KeyRefusal::System); // the host has not answered yet
        return;
    }
    queue.codes[static_cast<std::size_t>(queue.writeIndex++)] = code;
}

void RunOrQueueKeyAction(std::uint16_t code) {
    if (Screen.KeyboardLocked)
        QueueKeyAction(code);
    else
        CarryOutKeyFunction(code, Screen.InsertMode);
}

void KeyboardReset() {
    ClearKeyRefusal();
    UnlockKeyboard();
}

bool RouteButton(int identifier) {
    if (identifier < IDB_CLEAR || identifier > IDB_LAST) return false;
    ClearSelection();
    if (identifier == IDB_RESET) {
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
