#include "shell/paste_fill.h"

#include "core/key_refusal.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "tn3270/editing.h"
#include "tn3270/editing_fields.h"

#include <vector>

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n' || c == '\t';
}

bool Typable(unsigned char c) {
    return c >= 0x20 && c <= 0xFE && c != 0x7F;
}

bool NumericCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool FieldFull(int p) {
    const std::uint8_t last = Screen.CharBuffer[static_cast<std::size_t>(FieldLastPosition(p))];
    return last != 0x00 && last != 0x20;
}

struct Filler {
    bool formatted = IsFormatted();
    int insert = Screen.InsertMode;
    std::vector<bool> written = std::vector<bool>(static_cast<std::size_t>(Screen.ScreenSize));

    bool Written(int p) const { return written[static_cast<std::size_t>(p)]; }

    // Moves on to the next input field, or the next row of a screen
    // without fields.
    void NextField() {
        if (formatted) {
            TabForward();
        } else {
            const int columns = Screen.ScreenColumns;
            PlaceCursor((Screen.CursorAddress / columns + 1) * columns % Screen.ScreenSize);
        }
    }

    // Skips cells that take no input (and, in insert mode, full fields);
    // false when the screen has no room left for this paste.
    bool FindRoom() {
        std::vector<bool> tried(written.size());
        for (;;) {
            const int p = Screen.CursorAddress;
            if (Written(p) || tried[static_cast<std::size_t>(p)]) return false;
            tried[static_cast<std::size_t>(p)] = true;
            const int a = FieldAttributeOf(p);
            const bool noInput = formatted && (FieldIsProtected(a) || IsAttributePosition(p));
            if (!noInput && !(insert && FieldFull(p))) return true;
            TabForward();
        }
    }

    // Whether the cursor left the field (or, unformatted, the row) it was in.
    bool Moved(int before) const {
        const int after = Screen.CursorAddress;
        if (formatted) return FieldAttributeOf(after) != FieldAttributeOf(before);
        return after / Screen.ScreenColumns != before / Screen.ScreenColumns;
    }
};

} // namespace

void PasteText(const std::string& text, std::size_t alreadyDropped) {
    if (MainWindow.ConnectionState != Mode3270) {
        ErrorBeep();
        return;
    }
    // Text typed while the host owns the keyboard would be lost with the
    // host's next screen, or sent half-typed with the next attention.
    if (Screen.KeyboardLocked) {
        SetStatusText(50, "x SYS ");
        RefuseKey(KeyRefusal::System);
        return;
    }
    Filler fill;
    bool moved = false; // the last character already took the cursor on
    bool numericRefused = false;
    std::size_t dropped = alreadyDropped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsLineEnd(c)) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (!moved) fill.NextField();
            moved = false;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (!Typable(byte)) continue;
        if (!fill.FindRoom()) {
            dropped += text.size() - i;
            break;
        }
        const int before = Screen.CursorAddress;
        if (FieldIsNumeric(FieldAttributeOf(before)) && !NumericCharacter(byte)) {
            numericRefused = true;
            continue;
        }
        TypeChar(byte, fill.insert);
        fill.written[static_cast<std::size_t>(before)] = true;
        moved = fill.Moved(before);
    }
    if (dropped > 0) {
        MessageLogAppend("Paste: " + std::to_string(dropped) +
                         " characters did not fit the screen and were dropped");
        RefuseKey(KeyRefusal::More);
    } else if (numericRefused) {
        RefuseKey(KeyRefusal::Numeric);
    }
}
