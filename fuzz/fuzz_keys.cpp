// Keyboard actions against host screens, on the protocol core alone:
// queued KeyAction codes, the actions of keys and buttons, typed characters,
// the editing operations themselves, host writes, reads and unlocks in any
// order. After every step the cursor lies within the screen and the
// type-ahead indices within the queue; before every host write, after a
// Clear and at the end the screen must show that the keys left field
// attributes only where the host put them (changing no more than their MDT
// bit), protected fields and the display class bytes of the attribute
// positions untouched, and nothing written past the screen.
//
// Input: one set-up byte (bits 0-1 model, bit 2 nulls off), then steps:
//   00-3F  host write: command Erase/Write or Write (bit 5), WCC, then
//          (op&31)+1 bytes of orders and data
//   40-7F  QueueKeyAction (two bytes: a character, or an action code)
//   80-8F  KeyboardReset   90-9F  a key's action   A0-AF  a typed character
//   B0-BF  a button's action   C0-CF  an editing operation (next byte: character)
//   D0-DF  a read command  E0-EF  a host write that only restores the keyboard
//   F0-FF  the host reads what was sent
#include "core_harness.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "tn3270/editing.h"
#include "tn3270/inbound.h"
#include "tn3270/type_ahead.h"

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

// What the keys and the buttons ask for, as the window routes them.
constexpr std::uint16_t KeyActions[16] = {
    KA_Enter, KA_Tab,    KA_Backspace, KA_Left, KA_Right,   KA_Up,     KA_Down,    KA_Home,
    KA_End,   KA_Insert, KA_Delete,    KA_F1,   KA_F1 + 11, KA_F1 + 7, KA_Backtab, KA_KeypadMinus,
};
constexpr std::uint16_t ButtonActions[12] = {
    KA_Clear, KA_PA1,       KA_PA2,        KA_PA3,  KA_SysReq,  KA_EraseEof,
    KA_Dup,   KA_FieldMark, KA_EraseInput, KA_Attn, KA_NewLine, KA_Space,
};

// Sixty-four positions of a plane as one value: the sanitizer checks a
// block's first and last byte once, where words of eight cost it two checks
// each, and the harness's scans of whole screens ran mostly in those checks.
using Block = std::uint64_t __attribute__((vector_size(64)));
constexpr int BlockSize = sizeof(Block);
constexpr std::uint64_t AttributeBits = 0xC0C0C0C0C0C0C0C0ull;

void LoadBlock(Block& block, const std::uint8_t* at) {
    std::memcpy(&block, at, sizeof block);
}
void StoreBlock(std::uint8_t* at, const Block& block) {
    std::memcpy(at, &block, sizeof block);
}
bool AnyBits(const Block& block) {
    std::uint64_t bits = 0;
    for (int i = 0; i < BlockSize / 8; ++i)
        bits |= block[i];
    return bits != 0;
}

// The harness's own search, so that its scans of the screen stay out of
// the program's coverage and cost: the first attribute position in
// from..to-1, or to, a block at a time (most of a screen holds none), then
// eight positions at a time.
int NextField(int from, int to) {
    const std::uint8_t* attrs = Screen.AttrBuffer.data();
    int p = from;
    for (; p + BlockSize <= to; p += BlockSize) {
        Block block;
        LoadBlock(block, attrs + p);
        if (AnyBits(block & AttributeBits)) break;
    }
    for (; p + 8 <= to; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, attrs + p, sizeof word);
        if (word & AttributeBits) break;
    }
    for (; p < to; ++p)
        if (attrs[p] & 0xC0) return p;
    return to;
}

// What the host put on the screen, as the keys must leave it. Both masks
// are 0xFF where they hold: 'kept' where the character must stay, the
// display class byte of an attribute position and every protected position.
// Rounded up to whole blocks; past the screen all four are 0.
constexpr std::size_t SnapshotSize = (MaxScreenSize + BlockSize - 1) / BlockSize * BlockSize;
struct Snapshot {
    std::array<std::uint8_t, SnapshotSize> attributes{};
    std::array<std::uint8_t, SnapshotSize> characters{};
    std::array<std::uint8_t, SnapshotSize> protectedData{};
    std::array<std::uint8_t, SnapshotSize> kept{};
};
Snapshot hostScreen;

// The size of the screen the snapshot holds (the rest of it is 0).
std::size_t snapshotScreenSize = 0;

// Eight positions at a time, in each lane of a block: the top bit of each
// byte of 'nonzero' is set where the attribute byte is not 0, and the byte
// becomes 0xFF.
void ComputeKept() {
    const std::uint8_t* attributes = hostScreen.attributes.data();
    const std::uint8_t* protectedData = hostScreen.protectedData.data();
    std::uint8_t* kept = hostScreen.kept.data();
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full, Top = 0x8080808080808080ull;
    for (std::size_t p = 0; p < SnapshotSize; p += BlockSize) {
        Block attribute, isProtected;
        LoadBlock(attribute, attributes + p);
        LoadBlock(isProtected, protectedData + p);
        const Block nonzero = (((attribute & Low7) + Low7) | attribute) & Top;
        const Block keep = (nonzero - (nonzero >> 7)) | nonzero | isProtected;
        StoreBlock(kept + p, keep);
    }
}

void TakeSnapshot() {
    const auto size = static_cast<std::size_t>(Screen.ScreenSize);
    const std::size_t rest = SnapshotSize - size;
    std::memcpy(hostScreen.characters.data(), Screen.CharBuffer.data(), size);
    // Past the screen all stays 0 while its size stays.
    if (size != snapshotScreenSize) std::memset(hostScreen.characters.data() + size, 0, rest);
    // The masks follow from the attributes alone: most writes leave them.
    if (size == snapshotScreenSize &&
        std::memcmp(hostScreen.attributes.data(), Screen.AttrBuffer.data(), size) == 0)
        return;
    snapshotScreenSize = size;
    std::memcpy(hostScreen.attributes.data(), Screen.AttrBuffer.data(), size);
    std::memset(hostScreen.attributes.data() + size, 0, rest);
    std::uint8_t* protectedData = hostScreen.protectedData.data();
    std::memset(protectedData, 0, SnapshotSize);
    // Field by field; the positions before the first attribute belong to
    // the last one, which wraps.
    const int end = Screen.ScreenSize;
    const int first = NextField(0, end);
    for (int a = first; a < end;) {
        const int next = NextField(a + 1, end);
        const bool isProtected = (Screen.AttrBuffer[static_cast<std::size_t>(a)] & 0x20) != 0;
        if (isProtected) {
            std::memset(protectedData + a + 1, 0xFF, static_cast<std::size_t>(next - a - 1));
            if (next == end) std::memset(protectedData, 0xFF, static_cast<std::size_t>(first));
        }
        a = next;
    }
    ComputeKept();
}

bool ScreenCleared() {
    static const std::array<std::uint8_t, MaxScreenSize> empty{};
    const auto size = static_cast<std::size_t>(Screen.ScreenSize);
    return std::memcmp(Screen.AttrBuffer.data(), empty.data(), size) == 0 &&
           std::memcmp(Screen.CharBuffer.data(), empty.data(), size) == 0;
}

// Whether the screen differs from the snapshot where the keys must leave
// it: an attribute other than in its MDT bit, or a kept character. A block
// at a time, the rest eight positions at a time; the caller names the
// position.
bool KeysChangedTheHostScreen() {
    const std::size_t size = static_cast<std::size_t>(Screen.ScreenSize);
    const std::uint8_t* wasAttributes = hostScreen.attributes.data();
    const std::uint8_t* wasCharacters = hostScreen.characters.data();
    const std::uint8_t* kept = hostScreen.kept.data();
    const std::uint8_t* attributes = Screen.AttrBuffer.data();
    const std::uint8_t* characters = Screen.CharBuffer.data();
    // Most keyboard steps leave the screen as the host wrote it.
    if (std::memcmp(wasAttributes, attributes, size) == 0 &&
        std::memcmp(wasCharacters, characters, size) == 0)
        return false;
    constexpr std::uint64_t NotMdt = 0xFEFEFEFEFEFEFEFEull;
    Block changedBlocks{};
    std::size_t p = 0;
    for (; p + BlockSize <= size; p += BlockSize) {
        Block was, now, wasChars, chars, keep;
        LoadBlock(was, wasAttributes + p);
        LoadBlock(now, attributes + p);
        LoadBlock(wasChars, wasCharacters + p);
        LoadBlock(chars, characters + p);
        LoadBlock(keep, kept + p);
        changedBlocks |= ((was ^ now) & NotMdt) | ((wasChars ^ chars) & keep);
    }
    std::uint64_t changed = AnyBits(changedBlocks);
    for (; p + 8 <= size; p += 8) {
        std::uint64_t was, now, wasChars, chars, keep;
        std::memcpy(&was, wasAttributes + p, 8);
        std::memcpy(&now, attributes + p, 8);
        std::memcpy(&wasChars, wasCharacters + p, 8);
        std::memcpy(&chars, characters + p, 8);
        std::memcpy(&keep, kept + p, 8);
        changed |= ((was ^ now) & NotMdt) | ((wasChars ^ chars) & keep);
    }
    for (; p < size; ++p)
        changed |= ((wasAttributes[p] ^ attributes[p]) & 0xFEu) |
                   ((wasCharacters[p] ^ characters[p]) & kept[p]);
    return changed != 0;
}

void CheckKeysKeptTheHostScreen(const char* where) {
    fuzz::CheckModelInvariants(where);
    static const std::array<std::uint8_t, MaxScreenSize> empty{};
    const auto past = static_cast<std::size_t>(MaxScreenSize - Screen.ScreenSize);
    if (std::memcmp(Screen.AttrBuffer.data() + Screen.ScreenSize, empty.data(), past) != 0 ||
        std::memcmp(Screen.CharBuffer.data() + Screen.ScreenSize, empty.data(), past) != 0)
        for (int p = Screen.ScreenSize; p < MaxScreenSize; ++p)
            if (Screen.AttrBuffer[p] != 0 || Screen.CharBuffer[p] != 0)
                fuzz::Fail(where, "a byte written past the screen at " + std::to_string(p));
    if (Screen.LastAid == 0x6D && ScreenCleared()) {
        TakeSnapshot(); // the Clear key empties the screen, fields and all
        return;
    }
    if (!KeysChangedTheHostScreen()) return;
    for (int p = 0; p < Screen.ScreenSize; ++p) {
        const std::uint8_t was = hostScreen.attributes[p], now = Screen.AttrBuffer[p];
        if ((was & ~1u) != (now & ~1u))
            fuzz::Fail(where, "attribute at " + std::to_string(p) + " changed from " +
                                  std::to_string(was) + " to " + std::to_string(now));
        if (was != 0 && Screen.CharBuffer[p] != hostScreen.characters[p])
            fuzz::Fail(where, "display class byte of the attribute at " + std::to_string(p) +
                                  " overwritten");
        if (hostScreen.protectedData[p] != 0 && Screen.CharBuffer[p] != hostScreen.characters[p])
            fuzz::Fail(where, "protected position " + std::to_string(p) + " changed");
    }
}

// The screen check is a scan of the whole screen: it runs before the host
// changes the screen and at the end of the input, and at once when the Clear
// key may have emptied it.
bool keysUnchecked = false;

void CheckKeysSoFar() {
    if (keysUnchecked) CheckKeysKeptTheHostScreen("the keyboard steps before it");
    keysUnchecked = false;
}

void HostRecord(const std::uint8_t* bytes, std::size_t n) {
    CheckKeysSoFar();
    ProcessInboundRecord(CurrentSocket, bytes, bytes + n);
    fuzz::DropSent();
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    fuzz::ResetCore(Models[setup & 3]);
    if (setup & 4) Settings.yaleNulls = "off";
    Settings.beep = "off";
    fuzz::Negotiate3270();
    TakeSnapshot();
    keysUnchecked = false;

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
            RunOrQueueKeyAction(KeyActions[op & 0x0F]);
        } else if (op < 0xB0) {
            const std::uint8_t ch = in.Byte();
            if (ch >= 0x20) RunOrQueueKeyAction(ch);
        } else if (op < 0xC0) {
            RunOrQueueKeyAction(ButtonActions[(op & 0x0F) % 12]);
        } else if (op < 0xD0) {
            EditingOperation(op & 0x0F, in.Byte());
        } else if (op < 0xE0) {
            static const std::uint8_t reads[4] = {0x02, 0xF6, 0x6E, 0x06};
            ProcessInboundRecord(CurrentSocket, &reads[op & 3], &reads[op & 3] + 1);
        } else if (op < 0xF0) {
            // A Write without orders only renews the display class bytes (they
            // may hold transparent text); anything else is the replay's doing.
            CheckKeysSoFar();
            for (int p = NextField(0, Screen.ScreenSize); p < Screen.ScreenSize;
                 p = NextField(p + 1, Screen.ScreenSize))
                hostScreen.characters[p] =
                    static_cast<std::uint8_t>(DisplayClassOf(Screen.AttrBuffer[p]));
            static const std::uint8_t restore[2] = {0xF1, 0x02};
            ProcessInboundRecord(CurrentSocket, restore, restore + sizeof restore);
        }
        fuzz::DropSent();
        fuzz::CheckModelInvariants("a keyboard step");
        keysUnchecked = true;
        if (Screen.LastAid == 0x6D && ScreenCleared()) CheckKeysSoFar();
    }
    CheckKeysSoFar();
    return 0;
}
