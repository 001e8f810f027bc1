// Toggle and press state of the lock keys and modifiers.
#pragma once

namespace plat {

// Bit 0x01 toggled on, bit 0x8000 held down, as the old GetKeyState.
int GetKeyState(unsigned virtualKey);
// Tests and the key translation keep the lock states in step.
void SetLockKeyState(unsigned virtualKey, bool toggled);
// Takes Caps Lock and Num Lock from the system where it tells them (X11);
// elsewhere the states stay as the key presses left them.
void ReadLockKeyStates();
// The window notes the modifiers of each key event before it is dispatched,
// so that the state matches the message being handled.
void NoteModifiers(bool shift, bool control, bool alt);

} // namespace plat
