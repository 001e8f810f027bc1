// The painting: the real main window on Qt's offscreen platform, fed
// received blocks through the Telnet reader and the 3270 interpreter, in
// line mode or after a 3270 negotiation, with the replies they trigger and
// keys, buttons, read commands, status ticks and paints in between.
//
// Input: one set-up byte (bits 0-1 model: 24, 32, 43 rows, or with 3 an
// extended type, IBM-3279-5-E or with bit 6 IBM-DYNAMIC of 62 x 160; bit 2
// negotiate 3270, bit 3 nulls off, bit 4 beep off, bit 5 button bars, bit 7
// negotiate TN3270E instead), then steps, each an operation byte:
//   00-7F  a block of op+1 bytes          80-8F  a block of ((op&15)<<8|next)+1 bytes
//   90-9F  a key (table below, next byte: shift/ctrl/system)
//   A0-AF  a typed character (next byte)  B0-BF  a button (1801 + op&15)
//   C0-CF  a read command record          D0-DF  drain the host end
//   E0-EF  a status tick                  F0-FF  deliver posted messages
#include "window_harness.h"

#include "core/session.h"
#include "core/settings.h"
#include "platform/keyboard_state.h"
#include "platform/window.h"

#include <cstdint>

namespace {

constexpr int Models[4] = {24, 32, 43, 24};

constexpr unsigned Keys[16] = {
    plat::VK_RETURN, plat::VK_TAB,    plat::VK_BACK,   plat::VK_LEFT,
    plat::VK_RIGHT,  plat::VK_UP,     plat::VK_DOWN,   plat::VK_HOME,
    plat::VK_END,    plat::VK_INSERT, plat::VK_DELETE, plat::VK_F1 + 2,
    plat::VK_F12,    plat::VK_PRIOR,  plat::VK_ESCAPE, plat::VK_ADD,
};

constexpr std::uint8_t ReadCommands[8] = {0x02, 0xF2, 0x06, 0xF6, 0x6E, 0x0E, 0x6F, 0x00};

void PressKey(unsigned vk, std::uint8_t modifiers) {
    const bool shift = modifiers & 1, control = modifiers & 2, system = modifiers & 4;
    plat::NoteModifiers(shift, control, system);
    // Only the system keys the program itself handles: no menu navigation.
    if (system &&
        (vk == plat::VK_F1 || vk == plat::VK_F1 + 1 || vk == plat::VK_F1 + 2 || vk == plat::VK_F10))
        plat::SendMessage(MainWindow.window, plat::WM_SYSKEYDOWN, vk, 0);
    else
        plat::SendMessage(MainWindow.window, plat::WM_KEYDOWN, vk, 0);
    plat::NoteModifiers(false, false, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::StartProgramOnce(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    fuzz::ResetProgram(Models[setup & 3], setup & 32);
    if ((setup & 3) == 3) {
        if (setup & 64)
            fuzz::UseExtendedType("IBM-DYNAMIC", 62, 160);
        else
            fuzz::UseExtendedType("IBM-3279-5-E");
    }
    if (setup & 8) Settings.yaleNulls = "off";
    if (setup & 16) Settings.beep = "off";
    fuzz::OpenSession();
    if (setup & 128)
        fuzz::NegotiateTn3270e();
    else if (setup & 4)
        fuzz::Negotiate3270();

    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t* bytes = nullptr;
        if (op < 0x90) {
            const std::size_t n = in.Block(op, bytes);
            fuzz::FeedBlock(bytes, n);
        } else if (op < 0xA0) {
            PressKey(Keys[op & 0x0F], in.Byte());
        } else if (op < 0xB0) {
            plat::SendMessage(MainWindow.window, plat::WM_CHAR, in.Byte(), 0);
        } else if (op < 0xC0) {
            plat::SendMessage(MainWindow.window, plat::WM_COMMAND,
                              static_cast<plat::WParam>(1801 + (op & 0x0F) % 12), 0);
        } else if (op < 0xD0) {
            const std::uint8_t record[3] = {ReadCommands[op & 7], 0xFF, 0xEF};
            fuzz::FeedBlock(record, sizeof record);
        } else if (op < 0xE0) {
            fuzz::DrainHost();
        } else if (op < 0xF0) {
            plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_STATUS_TICK, 0);
            plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_PRINT_TICK, 0);
        } else {
            fuzz::Settle();
        }
        fuzz::CheckModelInvariants("a step of the inbound fuzzer");
        fuzz::DrainHost();
    }
    fuzz::Settle();
    fuzz::CheckModelInvariants("the end of an inbound input");
    fuzz::CloseSession();
    return 0;
}
