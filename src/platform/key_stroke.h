// One key press as the keyboard map sees it, and the key names of the INI
// file: Qt's portable key-sequence text ("Ctrl+C", "Shift+F1", "Return")
// plus the keypad keys ("KP_Enter", "KP_Add", "KP_0") and the left and
// right modifier keys ("Control_R", "Shift_L", "Alt_R").
#pragma once

#include <optional>
#include <string>

class QKeyEvent;

namespace plat {

enum class KeySide { Either, Left, Right };

enum KeyModifierBits : unsigned {
    KeyShift = 1,
    KeyControl = 2,
    KeyAlt = 4,
    KeyMeta = 8,
};

struct KeyStroke {
    int key = 0;            // Qt's key code
    unsigned modifiers = 0; // KeyModifierBits
    bool keypad = false;
    KeySide side = KeySide::Either; // for the modifier keys themselves
};

// Whether a press matches a stroke named in the map. A modifier key alone
// matches whatever else is held, and either side unless a side is named.
bool Matches(const KeyStroke& named, const KeyStroke& pressed);

std::optional<KeyStroke> ParseKeyName(const std::string& text);
// The name ParseKeyName reads back.
std::string KeyName(const KeyStroke& stroke);

KeyStroke StrokeOf(const QKeyEvent& event);

// The keyboard map's turn at a press before the built-in routing: true when
// it took the key. 'act' false only asks whether the map would take it.
using KeyStrokeFilter = bool (*)(const KeyStroke& stroke, bool act);
void SetKeyStrokeFilter(KeyStrokeFilter filter);
KeyStrokeFilter CurrentKeyStrokeFilter();

} // namespace plat
