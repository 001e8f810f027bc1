// Carrying out the keys typed while the keyboard was locked.
#include "core/screen_model.h"
#include "core/terminal_view.h"
#include "tn3270/editing.h"
#include "tn3270/editing_fields.h"

#include <algorithm>

namespace {

// The replay's own states; both start off with every replay.
struct ReplayState {
    int insert = 0;
    bool escapePending = false;
};

void CarryOutCharacter(ReplayState& state, std::uint16_t code) {
    if (state.escapePending) {
        state.escapePending = false;
        const std::uint16_t selected = EscapeSelectionCode(code);
        if (selected == 0)
            ErrorBeep();
        else
            CarryOutKeyFunction(selected, state.insert);
        return;
    }
    TypeChar(code, state.insert);
}

void CarryOut(ReplayState& state, std::uint16_t code) {
    if (code == KA_Escape) {
        state.escapePending = true;
        return;
    }
    if (!CarryOutKeyFunction(code, state.insert)) CarryOutCharacter(state, code);
}

} // namespace

void ReplayTypeAhead() {
    auto& queue = Screen.TypeAheadQueue;
    if (queue.writeIndex == 0) return;
    ReplayState state;
    while (queue.readIndex < queue.writeIndex) {
        const std::uint16_t code = queue.codes[static_cast<std::size_t>(queue.readIndex++)];
        CarryOut(state, code);
        if (Screen.KeyboardLocked) break;
    }
    if (queue.readIndex < queue.writeIndex) {
        // The rest waits for the next unlock at the front of the queue, so
        // that all of its slots stay free for keys typed meanwhile.
        std::copy(queue.codes.begin() + queue.readIndex, queue.codes.begin() + queue.writeIndex,
                  queue.codes.begin());
        queue.writeIndex -= queue.readIndex;
        queue.readIndex = 0;
        return;
    }
    // A queue that ended with an attention leaves insert off, as the lock
    // set it, so that the status row never hides an insert mode.
    if (!Screen.KeyboardLocked) Screen.InsertMode = state.insert;
    queue.readIndex = queue.writeIndex = 0;
    SetKeyboardIndicator(Screen.KeyboardLocked, Screen.InsertMode);
    View().PaintStatusLine();
    PlaceSystemCaret();
}
