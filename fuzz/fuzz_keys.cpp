// Keyboard actions against host screens: queued KeyAction codes, keys and
// buttons through the window, the editing operations themselves, host
// writes, reads and unlocks in any order. After every step the model must
// hold: the cursor within the screen, the type-ahead indices within the
// queue, field attributes only where the host put them (keys change no more
// than their MDT bit), protected fields and the display class bytes of the
// attribute positions untouched, nothing written past the screen.
//
// Input: one set-up byte (bits 0-1 model, bit 2 nulls off, bit 3 button bars), then steps:
//   00-3F  host write: command Erase/Write or Write (bit 5), WCC, then
//          (op&31)+1 bytes of orders and data
//   40-7F  QueueKeyAction (two bytes: a character, or an action code)
//   80-8F  KeyboardReset   90-9F  a key   A0-AF  a typed character
//   B0-BF  a button        C0-CF  an editing operation (next byte: character)
//   D0-DF  a read command  E0-EF  a host write that only restores the keyboard
//   F0-FF  deliver posted messages
#include "harness.h"

#include "net/connection.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/keyboard_state.h"
#include "platform/window.h"
#include "shell/key_routing.h"
#include "tn3270/editing.h"
#include "tn3270/inbound.h"

#include <array>
#include <cstring>

namespace {

constexpr int Models[4] = {24, 32, 43, 24};

constexpr std::uint16_t ActionCodes[] = {
    KA_Backspace, KA_Tab,        KA_Enter,       KA_Escape,    KA_Space,  KA_PageUp, KA_PageDown,
    KA_End,       KA_Home,       KA_Left,        KA_Up,        KA_Right,  KA_Down,   KA_Insert,
    KA_Delete,    KA_KeypadPlus, KA_KeypadMinus, KA_F1,        KA_F1 + 5, KA_F24,    KA_Backtab,
    KA_Cent,      KA_Clear,      KA_EraseEof,    KA_NewLine,   KA_PA1,    KA_PA2,    KA_PA3,
    KA_Attn,      KA_Dup,        KA_EraseInput,  KA_FieldMark, KA_SysReq, 999,       1000,
    2013,         0xFFFF,
};

constexpr unsigned Keys[16] = {
    plat::VK_RETURN, plat::VK_TAB,    plat::VK_BACK,   plat::VK_LEFT,
    plat::VK_RIGHT,  plat::VK_UP,     plat::VK_DOWN,   plat::VK_HOME,
    plat::VK_END,    plat::VK_INSERT, plat::VK_DELETE, plat::VK_F1,
    plat::VK_F12,    plat::VK_NEXT,   plat::VK_ESCAPE, plat::VK_SUBTRACT,
};

// What the host put on the screen, as the keys must leave it.
struct Snapshot {
    std::array<std::uint8_t, MaxScreenSize> attributes{};
    std::array<std::uint8_t, MaxScreenSize> characters{};
    std::array<bool, MaxScreenSize> protectedData{};
};
Snapshot hostScreen;

void TakeSnapshot() {
    const int size = Screen.ScreenSize;
    hostScreen = Snapshot{};
    int governing = -1;
    // The field before the first attribute wraps from the last one.
    for (int p = size - 1; p >= 0 && governing < 0; --p)
        if (IsAttributePosition(p)) governing = p;
    for (int p = 0; p < size; ++p) {
        hostScreen.attributes[p] = Screen.AttrBuffer[p];
        hostScreen.characters[p] = Screen.CharBuffer[p];
        if (IsAttributePosition(p)) {
            governing = p;
        } else if (governing >= 0) {
            hostScreen.protectedData[p] = (Screen.AttrBuffer[governing] & 0x20) != 0;
        }
    }
}

bool ScreenCleared() {
    for (int p = 0; p < Screen.ScreenSize; ++p)
        if (Screen.AttrBuffer[p] != 0 || Screen.CharBuffer[p] != 0) return false;
    return true;
}

void CheckKeysKeptTheHostScreen(const char* where) {
    fuzz::CheckModelInvariants(where);
    for (int p = Screen.ScreenSize; p < MaxScreenSize; ++p)
        if (Screen.AttrBuffer[p] != 0 || Screen.CharBuffer[p] != 0)
            fuzz::Fail(where, "a byte written past the screen at " + std::to_string(p));
    if (Screen.LastAid == 0x6D && ScreenCleared()) {
        TakeSnapshot(); // the Clear key empties the screen, fields and all
        return;
    }
    for (int p = 0; p < Screen.ScreenSize; ++p) {
        const std::uint8_t was = hostScreen.attributes[p], now = Screen.AttrBuffer[p];
        if ((was & ~1u) != (now & ~1u))
            fuzz::Fail(where, "attribute at " + std::to_string(p) + " changed from " +
                                  std::to_string(was) + " to " + std::to_string(now));
        if (was != 0 && Screen.CharBuffer[p] != hostScreen.characters[p])
            fuzz::Fail(where, "display class byte of the attribute at " + std::to_string(p) +
                                  " overwritten");
        if (hostScreen.protectedData[p] && Screen.CharBuffer[p] != hostScreen.characters[p])
            fuzz::Fail(where, "protected position " + std::to_string(p) + " changed");
    }
}

void HostRecord(const std::uint8_t* bytes, std::size_t n) {
    ProcessInboundRecord(CurrentSocket, bytes, bytes + n);
    fuzz::DrainHost();
    fuzz::CheckModelInvariants("a host record");
    TakeSnapshot();
}

void EditingOperation(unsigned which, std::uint8_t character) {
    if (Screen.KeyboardLocked) return; // the routing queues instead
    switch (which) {
    case 0:
        TypeChar(character, 0);
        break;
    case 1:
        TypeChar(character, 1);
        break;
    case 2:
        TabForward();
        break;
    case 3:
        TabBackward();
        break;
    case 4:
        CursorHome();
        break;
    case 5:
        CursorFieldEnd();
        break;
    case 6:
        NewLine();
        break;
    case 7:
        EraseEof();
        break;
    case 8:
        EraseInput();
        break;
    case 9:
        DeleteChar();
        break;
    case 10:
        DupKey();
        break;
    case 11:
        FieldMarkKey();
        break;
    default:
        MoveCursor(static_cast<std::int8_t>(character));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::StartProgramOnce(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    fuzz::ResetProgram(Models[setup & 3], setup & 8);
    if (setup & 4) Settings.yaleNulls = "off";
    Settings.beep = "off";
    fuzz::OpenSession();
    fuzz::Negotiate3270();
    TakeSnapshot();

    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        if (op < 0x40) {
            std::uint8_t record[2 + 32];
            record[0] = (op & 0x20) ? 0xF1 : 0xF5;
            record[1] = in.Byte();
            const std::uint8_t* bytes = nullptr;
            const std::size_t n = in.Take((op & 0x1Fu) + 1u, bytes);
            std::memcpy(record + 2, bytes, n);
            HostRecord(record, n + 2);
            continue;
        }
        if (op < 0x80) {
            const unsigned value = in.Byte() << 8 | in.Byte();
            const std::uint16_t code = value < 0x8000 ? static_cast<std::uint16_t>(value & 0xFF)
                                                      : ActionCodes[value % std::size(ActionCodes)];
            QueueKeyAction(code);
        } else if (op < 0x90) {
            KeyboardReset();
        } else if (op < 0xA0) {
            const std::uint8_t modifiers = in.Byte();
            plat::NoteModifiers(modifiers & 1, modifiers & 2, false);
            plat::SendMessage(MainWindow.window, plat::WM_KEYDOWN, Keys[op & 0x0F], 0);
            plat::NoteModifiers(false, false, false);
        } else if (op < 0xB0) {
            plat::SendMessage(MainWindow.window, plat::WM_CHAR, in.Byte(), 0);
        } else if (op < 0xC0) {
            plat::SendMessage(MainWindow.window, plat::WM_COMMAND,
                              static_cast<plat::WParam>(1801 + (op & 0x0F) % 12), 0);
        } else if (op < 0xD0) {
            EditingOperation(op & 0x0F, in.Byte());
        } else if (op < 0xE0) {
            static const std::uint8_t reads[4] = {0x02, 0xF6, 0x6E, 0x06};
            ProcessInboundRecord(CurrentSocket, &reads[op & 3], &reads[op & 3] + 1);
        } else if (op < 0xF0) {
            // A Write without orders only renews the display class bytes (they
            // may hold transparent text); anything else is the replay's doing.
            for (int p = 0; p < Screen.ScreenSize; ++p)
                if (IsAttributePosition(p))
                    hostScreen.characters[p] =
                        static_cast<std::uint8_t>(DisplayClassOf(Screen.AttrBuffer[p]));
            static const std::uint8_t restore[2] = {0xF1, 0x02};
            ProcessInboundRecord(CurrentSocket, restore, restore + sizeof restore);
        } else {
            fuzz::Settle();
        }
        fuzz::DrainHost();
        CheckKeysKeptTheHostScreen("a keyboard step");
    }
    fuzz::CloseSession();
    return 0;
}
