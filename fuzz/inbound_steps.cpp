/*
 * Turns one fuzz input into a session of host records, key actions and status ticks on the
 * protocol core, and reports its progress to a watch object. The first byte picks the model,
 * settings and negotiation; each later operation byte picks one step. After a step the model is
 * checked before the watch sees it, and the replies are dropped last.
 */
#include "inbound_steps.h"

#include "core_harness.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "tn3270/type_ahead.h"

namespace fuzz {

namespace {

constexpr int Models[4] = {24, 32, 43, 24};

constexpr std::uint16_t KeyActions[16] = {
    KA_Enter, KA_Tab,    KA_Backspace, KA_Left,   KA_Right, KA_Up,    KA_Down,   KA_Home,
    KA_End,   KA_Insert, KA_Delete,    KA_F1 + 2, KA_PA1,   KA_Clear, KA_Escape, KA_EraseEof,
};

// Picked by the low three bits, so C1 and C9 send the same command.
constexpr std::uint8_t ReadCommands[8] = {0x02, 0xF2, 0x06, 0xF6, 0x6E, 0x0E, 0x6F, 0x00};

// A key reaches the protocol only in 3270 mode, as the window routes it.
void KeyAction(std::uint16_t code) {
    if (MainWindow.ConnectionState != Mode3270) return;
    // Escape passes only while the keyboard is locked.
    if (code == KA_Escape && !Screen.KeyboardLocked) return; // the window's own prefix
    RunOrQueueKeyAction(code);
}

void TypedCharacter(std::uint8_t ch) {
    if (MainWindow.ConnectionState != Mode3270 || ch < 0x20) return;
    RunOrQueueKeyAction(ch);
}

} // namespace

void RunInboundInput(const std::uint8_t* data, std::size_t size, InboundWatch& watch) {
    Input in{data, size};
    const std::uint8_t setup = in.Byte();
    ResetCore(Models[setup & 3]);
    if ((setup & 3) == 3) {
        if (setup & 64)
            UseExtendedType("IBM-DYNAMIC", 62, 160);
        else
            UseExtendedType("IBM-3279-5-E");
    }
    if (setup & 8) Settings.yaleNulls = "off";
    if (setup & 16) Settings.beep = "off";
    watch.Started();
    // Bit 7 wins over bit 2; with neither set, the input has to negotiate for itself.
    if (setup & 128)
        NegotiateTn3270e();
    else if (setup & 4)
        Negotiate3270();

    bool keysRan = false;
    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        // Blocks and read commands count as host records, all other steps as keys. AfterKeys runs
        // once before the first record after a run of keys: 90, 91, C0 calls it once, ahead of C0.
        const bool recordStep = op < 0x90 || (op >= 0xC0 && op < 0xD0);
        if (recordStep && keysRan) {
            watch.AfterKeys();
            keysRan = false;
        }
        const std::uint8_t* bytes = nullptr;
        if (op < 0x90) {
            const std::size_t n = in.Block(op, bytes);
            FeedBlock(bytes, n);
        } else if (op < 0xA0) {
            KeyAction(KeyActions[op & 0x0F]);
        } else if (op < 0xB0) {
            TypedCharacter(in.Byte());
        } else if (op < 0xC0) {
            if (MainWindow.ConnectionState == Mode3270) KeyboardReset();
        } else if (op < 0xD0) {
            const std::uint8_t record[3] = {ReadCommands[op & 7], 0xFF, 0xEF};
            FeedBlock(record, sizeof record);
        } else if (op < 0xE0) {
            const unsigned code = in.Byte() << 8 | in.Byte();
            // The remainder keeps codes within 0 to 2099; FFFF, for example, becomes 65535 - 31 *
            // 2100 = 435.
            KeyAction(static_cast<std::uint16_t>(code % 2100));
        } else if (op < 0xF0) {
            StatusTick();
        } else {
            DropSent();
        }
        CheckModelInvariants("a step of the inbound fuzzer");
        if (!recordStep) keysRan = true;
        watch.StepDone(recordStep);
        DropSent();
    }
}

} // namespace fuzz
