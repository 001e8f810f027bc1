/*
 * Turns key presses and key names into the same KeyStroke form, so that Matches can compare the
 * two. ParseKeyName tries the tables here first and leaves other text to Qt; KeyName goes the
 * other way through the same tables, and StrokeOf reads a live event. Shift+Tab becomes Tab with
 * KeyShift on both paths, or a named stroke would not meet its press. The filter pointer is only
 * stored and handed back here.
 */
#include "platform/key_stroke.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <cctype>

namespace plat {

namespace {

// Null until SetKeyStrokeFilter is called, and a later call replaces the earlier filter, so users
// of CurrentKeyStrokeFilter must test for null.
KeyStrokeFilter filter = nullptr;

// X keysyms of the modifier keys by side, as xcb and Wayland report them in
// nativeVirtualKey.
struct SidedKey {
    const char* name;
    int key;
    KeySide side;
    unsigned keysym;
};

constexpr SidedKey SidedKeys[] = {
    {"Control_L", Qt::Key_Control, KeySide::Left, 0xFFE3},
    {"Control_R", Qt::Key_Control, KeySide::Right, 0xFFE4},
    {"Shift_L", Qt::Key_Shift, KeySide::Left, 0xFFE1},
    {"Shift_R", Qt::Key_Shift, KeySide::Right, 0xFFE2},
    {"Alt_L", Qt::Key_Alt, KeySide::Left, 0xFFE9},
    {"Alt_R", Qt::Key_Alt, KeySide::Right, 0xFFEA},
    {"Meta_L", Qt::Key_Meta, KeySide::Left, 0xFFEB}, // Super_L
    {"Meta_R", Qt::Key_Meta, KeySide::Right, 0xFFEC},
};

// Either side, and the right Alt that many layouts make AltGr.
struct PlainModifierKey {
    const char* name;
    int key;
    KeySide side;
};
constexpr PlainModifierKey PlainModifierKeys[] = {
    {"Control", Qt::Key_Control, KeySide::Either}, {"Shift", Qt::Key_Shift, KeySide::Either},
    {"Alt", Qt::Key_Alt, KeySide::Either},         {"Meta", Qt::Key_Meta, KeySide::Either},
    {"AltGr", Qt::Key_AltGr, KeySide::Either},
};

struct KeypadKey {
    const char* name;
    int key;
};

// The codes are shared with the main block, so only the keypad flag tells KP_Add from a plain '+':
// both are Qt::Key_Plus.
constexpr KeypadKey KeypadKeys[] = {
    {"KP_Enter", Qt::Key_Enter},
    {"KP_Add", Qt::Key_Plus},
    {"KP_Subtract", Qt::Key_Minus},
    {"KP_Multiply", Qt::Key_Asterisk},
    {"KP_Divide", Qt::Key_Slash},
    {"KP_Decimal", Qt::Key_Period},
    {"KP_0", Qt::Key_0},
    {"KP_1", Qt::Key_1},
    {"KP_2", Qt::Key_2},
    {"KP_3", Qt::Key_3},
    {"KP_4", Qt::Key_4},
    {"KP_5", Qt::Key_5},
    {"KP_6", Qt::Key_6},
    {"KP_7", Qt::Key_7},
    {"KP_8", Qt::Key_8},
    {"KP_9", Qt::Key_9},
    {"KP_Home", Qt::Key_Home},
    {"KP_End", Qt::Key_End},
    {"KP_Up", Qt::Key_Up},
    {"KP_Down", Qt::Key_Down},
    {"KP_Left", Qt::Key_Left},
    {"KP_Right", Qt::Key_Right},
    {"KP_Prior", Qt::Key_PageUp},
    {"KP_Next", Qt::Key_PageDown},
    {"KP_Insert", Qt::Key_Insert},
    {"KP_Delete", Qt::Key_Delete},
    {"KP_Begin", Qt::Key_Clear},
};

bool IsModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// Ignores case. The casts keep bytes above 0x7F from reaching tolower as negative values, which is
// undefined.
bool SameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together: "Alt" begins "Alt_L" but is not the same name.
    return i == a.size() && !b[i];
}

unsigned ModifierBits(Qt::KeyboardModifiers modifiers) {
    unsigned bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= KeyShift;
    if (modifiers & Qt::ControlModifier) bits |= KeyControl;
    if (modifiers & Qt::AltModifier) bits |= KeyAlt;
    if (modifiers & Qt::MetaModifier) bits |= KeyMeta;
    return bits;
}

// "Ctrl+Shift+" and the like in front of a name of our own.
std::optional<unsigned> ParsePrefix(const std::string& prefix) {
    // Each word must end in '+': "Ctrl+Shift+" gives KeyControl | KeyShift, 3. An empty prefix
    // gives 0, which is still a value; an unknown or empty word gives none.
    unsigned bits = 0;
    std::size_t start = 0;
    while (start < prefix.size()) {
        const std::size_t plus = prefix.find('+', start);
        if (plus == std::string::npos) return std::nullopt;
        const std::string word = prefix.substr(start, plus - start);
        if (SameName(word, "Ctrl") || SameName(word, "Control"))
            bits |= KeyControl;
        else if (SameName(word, "Shift"))
            bits |= KeyShift;
        else if (SameName(word, "Alt"))
            bits |= KeyAlt;
        else if (SameName(word, "Meta"))
            bits |= KeyMeta;
        else
            return std::nullopt;
        start = plus + 1;
    }
    return bits;
}

// ParsePrefix takes the words in any order, but here the order is fixed, so equal bits give equal
// text.
std::string PrefixText(unsigned bits) {
    std::string text;
    if (bits & KeyControl) text += "Ctrl+";
    if (bits & KeyAlt) text += "Alt+";
    if (bits & KeyShift) text += "Shift+";
    if (bits & KeyMeta) text += "Meta+";
    return text;
}

} // namespace

bool Matches(const KeyStroke& named, const KeyStroke& pressed) {
    if (named.key != pressed.key) return false;
    // A press whose side is unknown stays Either, so it does not match a name with a side.
    if (IsModifierKey(named.key))
        return named.side == KeySide::Either || named.side == pressed.side;
    // Enter is the keypad's own key: either flag.
    if (named.keypad != pressed.keypad && named.key != Qt::Key_Enter) return false;
    // Exact, not a subset: Ctrl+C (2) does not match a press of Ctrl+Shift+C (3).
    return named.modifiers == pressed.modifiers;
}

std::optional<KeyStroke> ParseKeyName(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // The last part after a '+' is the key, unless the key is '+' itself.
    std::size_t split = text.rfind('+', text.size() >= 2 ? text.size() - 2 : 0);
    // For "+" alone the search finds index 0 and would leave no key. In "Ctrl++" it starts at
    // index 4, so the prefix is "Ctrl+" and the key "+".
    if (text.size() == 1) split = std::string::npos;
    const std::string prefix = split == std::string::npos ? "" : text.substr(0, split + 1);
    const std::string last = split == std::string::npos ? text : text.substr(split + 1);
    // Tests for a value, not for bits: an empty prefix gives 0 and still reaches the tables. A
    // prefix that cannot be read falls through to Qt.
    if (const auto bits = ParsePrefix(prefix)) {
        for (const SidedKey& sided : SidedKeys)
            if (SameName(last, sided.name)) return KeyStroke{sided.key, *bits, false, sided.side};
        for (const PlainModifierKey& plain : PlainModifierKeys)
            if (prefix.empty() && SameName(last, plain.name))
                return KeyStroke{plain.key, 0, false, plain.side};
        for (const KeypadKey& keypad : KeypadKeys)
            if (SameName(last, keypad.name)) return KeyStroke{keypad.key, *bits, true};
    }
    const QKeySequence sequence =
        QKeySequence::fromString(QString::fromUtf8(text.c_str()), QKeySequence::PortableText);
    // A sequence of several strokes, such as "Ctrl+X, Ctrl+C", cannot be one KeyStroke and is
    // refused.
    if (sequence.count() != 1) return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    if (key == 0 || key == Qt::Key_unknown) return std::nullopt;
    // Qt reads any text it does not know as one character key: only a single
    // character may be one.
    if (key >= 0x20 && key < Qt::Key_Escape &&
        QKeySequence(combination).toString(QKeySequence::PortableText).isEmpty())
        return std::nullopt;
    const unsigned bits = ModifierBits(combination.keyboardModifiers());
    // Qt's own name for Shift+Tab, as StrokeOf reads it.
    if (key == Qt::Key_Backtab) return KeyStroke{Qt::Key_Tab, bits | KeyShift, false};
    return KeyStroke{key, bits, (combination.keyboardModifiers() & Qt::KeypadModifier) != 0};
}

std::string KeyName(const KeyStroke& stroke) {
    if (IsModifierKey(stroke.key)) {
        for (const SidedKey& sided : SidedKeys)
            if (sided.key == stroke.key && sided.side == stroke.side)
                return PrefixText(stroke.modifiers) + sided.name;
        // The side is not compared: AltGr comes here even when StrokeOf marked it Right. Modifiers
        // are dropped because ParseKeyName takes these names only without a prefix.
        for (const PlainModifierKey& plain : PlainModifierKeys)
            if (plain.key == stroke.key) return plain.name;
    }
    if (stroke.keypad)
        for (const KeypadKey& keypad : KeypadKeys)
            if (keypad.key == stroke.key) return PrefixText(stroke.modifiers) + keypad.name;
    // Reached when Enter lacks the keypad flag. The name reads back with the flag set, and Matches
    // lets the two differ for this key.
    if (stroke.key == Qt::Key_Enter) return PrefixText(stroke.modifiers) + "KP_Enter";
    return PrefixText(stroke.modifiers) +
           QKeySequence(stroke.key).toString(QKeySequence::PortableText).toStdString();
}

KeyStroke StrokeOf(const QKeyEvent& event) {
    KeyStroke stroke;
    stroke.key = event.key();
    stroke.modifiers = ModifierBits(event.modifiers());
    stroke.keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    if (stroke.key == Qt::Key_Backtab) { // Shift+Tab as the keyboard has it
        stroke.key = Qt::Key_Tab;
        stroke.modifiers |= KeyShift;
    }
    // Goes by the keysym alone; where the platform reports another value the side stays Either.
    for (const SidedKey& sided : SidedKeys)
        if (sided.keysym == event.nativeVirtualKey()) stroke.side = sided.side;
    // A modifier key's own press carries its modifier.
    if (stroke.key == Qt::Key_Control) stroke.modifiers &= ~KeyControl;
    if (stroke.key == Qt::Key_Shift) stroke.modifiers &= ~KeyShift;
    if (stroke.key == Qt::Key_Alt) stroke.modifiers &= ~KeyAlt;
    if (stroke.key == Qt::Key_Meta) stroke.modifiers &= ~KeyMeta;
    return stroke;
}

void SetKeyStrokeFilter(KeyStrokeFilter newFilter) {
    filter = newFilter;
}

KeyStrokeFilter CurrentKeyStrokeFilter() {
    return filter;
}

} // namespace plat
