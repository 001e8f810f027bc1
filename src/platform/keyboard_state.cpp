/*
 * Answers key queries from variables shared by the whole process. Until NoteModifiers is first
 * called, GetKeyState takes Shift, Control and Alt from a live Qt query; from then on the noted
 * values replace it, since nothing here clears the flag. The lock toggles come from
 * ReadLockKeyStates or SetLockKeyState, and the later call wins.
 */
#include "platform/keyboard_state.h"

#include "platform/win_types.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace plat {

namespace {
bool capsToggled = false;
bool numToggled = false;
bool noted = false;
bool shiftDown = false, controlDown = false, altDown = false;
} // namespace

void NoteModifiers(bool shift, bool control, bool alt) {
    noted = true;
    shiftDown = shift;
    controlDown = control;
    altDown = alt;
}

int GetKeyState(unsigned virtualKey) {
    Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    if (noted) {
        mods = {};
        if (shiftDown) mods |= Qt::ShiftModifier;
        if (controlDown) mods |= Qt::ControlModifier;
        if (altDown) mods |= Qt::AltModifier;
    }
    switch (virtualKey) {
    case VK_CAPITAL:
        // The lock keys answer with the toggle bit alone; whether they are held down is not
        // tracked.
        return capsToggled ? 1 : 0;
    case VK_NUMLOCK:
        return numToggled ? 1 : 0;
    case VK_SHIFT:
        return mods & Qt::ShiftModifier ? 0x8000 : 0;
    case VK_CONTROL:
        return mods & Qt::ControlModifier ? 0x8000 : 0;
    case VK_MENU:
        return mods & Qt::AltModifier ? 0x8000 : 0;
    default:
        return 0;
    }
}

void ReadLockKeyStates() {
    // Without an application object, or on a platform other than X11, the connection ends up null
    // and the toggles keep their values.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    // The pointer query reports the modifier state, the lock modifiers with it.
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr),
        &std::free);
    if (!reply) return;
    constexpr unsigned NumLockMask = XCB_MOD_MASK_2; // where X servers put Num Lock
    // A mask of 0x12 holds Lock (0x02) and Mod2 (0x10), so both toggles become true.
    capsToggled = (reply->mask & XCB_MOD_MASK_LOCK) != 0;
    numToggled = (reply->mask & NumLockMask) != 0;
}

void SetLockKeyState(unsigned virtualKey, bool toggled) {
    if (virtualKey == VK_CAPITAL) capsToggled = toggled;
    if (virtualKey == VK_NUMLOCK) numToggled = toggled;
}

} // namespace plat
