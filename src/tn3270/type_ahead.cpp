/*
 * Carries key actions out at once or, while the keyboard is locked, appends them to the fixed-size
 * queue kept in Screen. A code that finds the queue full is refused and lost.
 */
#include "tn3270/type_ahead.h"

#include "core/key_refusal.h"
#include "core/screen_model.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"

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
