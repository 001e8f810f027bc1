// Received blocks through the Telnet reader into the 3270 interpreter, in
// line mode or after a 3270 negotiation, with the replies they trigger and
// key actions, typed characters, attention keys, read commands and status
// ticks in between, on the protocol core alone. Every record the reader
// delivers also goes to the harness's own screen model (oracle_screen.h):
// after each one the two must agree.
//
// Input: one set-up byte (bits 0-1 model: 24, 32, 43 rows, or with 3 an
// extended type, IBM-3279-5-E or with bit 6 IBM-DYNAMIC of 62 x 160; bit 2
// negotiate 3270, bit 3 nulls off, bit 4 beep off, bit 7 negotiate TN3270E
// instead), then steps, each an operation byte:
//   00-7F  a block of op+1 bytes          80-8F  a block of ((op&15)<<8|next)+1 bytes
//   90-9F  a key action (table below)     A0-AF  a typed character (next byte)
//   B0-BF  the Reset key                  C0-CF  a read command record
//   D0-DF  a key action code (two bytes)  E0-EF  a status tick
//   F0-FF  the host reads what was sent
#include "core_harness.h"
#include "oracle_screen.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "telnet/telnet_reader.h"
#include "tn3270/type_ahead.h"

#include <cstdint>
#include <iterator>

namespace {

constexpr int Models[4] = {24, 32, 43, 24};

constexpr std::uint16_t KeyActions[16] = {
    KA_Enter, KA_Tab,    KA_Backspace, KA_Left,   KA_Right, KA_Up,    KA_Down,   KA_Home,
    KA_End,   KA_Insert, KA_Delete,    KA_F1 + 2, KA_PA1,   KA_Clear, KA_Escape, KA_EraseEof,
};

constexpr std::uint8_t ReadCommands[8] = {0x02, 0xF2, 0x06, 0xF6, 0x6E, 0x0E, 0x6F, 0x00};

fuzz::OracleScreen oracle;

// The oracle hears of 3270 mode as the window does.
struct OracleView final : SilentView {
    void Entered3270Mode() override { oracle.Entered3270Mode(); }
};
OracleView view;

void CompareRecords(const char* where) {
    oracle.CompareWithProgram(fuzz::Sent(), where);
    fuzz::DropSent();
}

// A key reaches the protocol only in 3270 mode, as the window routes it.
void KeyAction(std::uint16_t code) {
    if (MainWindow.ConnectionState != Mode3270) return;
    if (code == KA_Escape && !Screen.KeyboardLocked) return; // the window's own prefix
    RunOrQueueKeyAction(code);
}

void TypedCharacter(std::uint8_t ch) {
    if (MainWindow.ConnectionState != Mode3270 || ch < 0x20) return;
    RunOrQueueKeyAction(ch);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    SetTerminalView(&view);
    SetInboundRecordTap([](const std::uint8_t* start, const std::uint8_t* end) {
        CompareRecords("a record (oracle)");
        oracle.Apply(start, static_cast<std::size_t>(end - start));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    fuzz::ResetCore(Models[setup & 3]);
    if ((setup & 3) == 3) {
        if (setup & 64)
            fuzz::UseExtendedType("IBM-DYNAMIC", 62, 160);
        else
            fuzz::UseExtendedType("IBM-3279-5-E");
    }
    if (setup & 8) Settings.yaleNulls = "off";
    if (setup & 16) Settings.beep = "off";
    oracle.CopyFromProgram();
    if (setup & 128)
        fuzz::NegotiateTn3270e();
    else if (setup & 4)
        fuzz::Negotiate3270();

    // Keys are the keys target's to check: after them the oracle takes the
    // program's screen over, once, before the next step that can bring a
    // record (nothing else changes the screen in between).
    bool takeOver = false;
    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        const bool recordStep = op < 0x90 || (op >= 0xC0 && op < 0xD0);
        if (recordStep && takeOver) {
            oracle.CopyFromProgram();
            takeOver = false;
        }
        const std::uint8_t* bytes = nullptr;
        if (op < 0x90) {
            const std::size_t n = in.Block(op, bytes);
            fuzz::FeedBlock(bytes, n);
        } else if (op < 0xA0) {
            KeyAction(KeyActions[op & 0x0F]);
        } else if (op < 0xB0) {
            TypedCharacter(in.Byte());
        } else if (op < 0xC0) {
            if (MainWindow.ConnectionState == Mode3270) KeyboardReset();
        } else if (op < 0xD0) {
            const std::uint8_t record[3] = {ReadCommands[op & 7], 0xFF, 0xEF};
            fuzz::FeedBlock(record, sizeof record);
        } else if (op < 0xE0) {
            const unsigned code = in.Byte() << 8 | in.Byte();
            KeyAction(static_cast<std::uint16_t>(code % 2100));
        } else if (op < 0xF0) {
            fuzz::StatusTick();
        } else {
            fuzz::DropSent();
        }
        fuzz::CheckModelInvariants("a step of the inbound fuzzer");
        if (recordStep) {
            CompareRecords("the last record of a block (oracle)");
        } else {
            takeOver = true;
            fuzz::DropSent();
        }
    }
    return 0;
}
