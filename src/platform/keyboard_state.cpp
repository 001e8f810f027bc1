#include "platform/keyboard_state.h"

#include "platform/win_types.h"

#include <QGuiApplication>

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

void SetLockKeyState(unsigned virtualKey, bool toggled) {
    if (virtualKey == VK_CAPITAL) capsToggled = toggled;
    if (virtualKey == VK_NUMLOCK) numToggled = toggled;
}

} // namespace plat
