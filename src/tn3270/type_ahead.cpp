#include "tn3270/type_ahead.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/terminal_view.h"
#include "tn3270/editing.h"

void QueueKeyAction(std::uint16_t code) {
    auto& queue = Screen.TypeAheadQueue;
    if (queue.writeIndex >= TypeAheadCapacity) {
        ErrorBeep();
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
    if (!Screen.KeyboardLocked) return;
    Screen.KeyboardLocked = 0;
    // The user stops waiting for the host's answer: the menus work again
    // (a replayed attention sets the flag anew). No connect can be in
    // progress in 3270 mode.
    if (MainWindow.ConnectionState == Mode3270) MainWindow.BusyFlag = 0;
    SetKeyboardIndicator(false, Screen.InsertMode);
    View().PaintStatusLine();
    UpdateCaretPosition();
    View().SetCaretPos(Screen.CaretX, Screen.CaretY);
    ReplayTypeAhead();
}
