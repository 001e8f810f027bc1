// Transparent data of 3270 writes through the text display, pass-through
// printing and the vector graphics decoder, with status ticks that end print
// jobs, attention keys that answer a pending reply and ordinary writes that
// end a transparent session.
//
// Input: one set-up byte (bits 0-1 model, bit 2 reply pending after each
// write, bit 3 print through the spooler, bit 4 button bars), two bytes of buffer address,
// then steps, each an operation byte:
//   00-7F  transparent data of op+1 bytes
//   80-8F  transparent data of ((op&15)<<8|next)+1 bytes
//   90-BF  a status tick       C0-CF  Enter     D0-DF  PA1
//   E0-EF  an ordinary write   F0-FF  deliver posted messages and paints
#include "harness.h"

#include "net/connection.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "hostprint/transparent.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "tn3270/inbound.h"

#include <filesystem>

namespace {

constexpr int Models[4] = {24, 32, 43, 24};

void Transparent(const std::uint8_t* bytes, std::size_t n, bool replyPending, int address) {
    // As the inbound interpreter hands it over: top bits cleared, in SendBuffer.
    if (n > static_cast<std::size_t>(SendBufferSize)) n = SendBufferSize;
    for (std::size_t i = 0; i < n; ++i)
        Screen.SendBuffer[i] = bytes[i] & 0x7F;
    Screen.SendLength = static_cast<int>(n);
    if (replyPending) Screen.TransparentReplyPending = 1;
    ProcessTransparentData(CurrentSocket, address);
}

void Tick() {
    plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_STATUS_TICK, 0);
    plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_PRINT_TICK, 0);
}

void RemovePrintFiles() {
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(fuzz::ScratchDirectory(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name != "MRX3270.ini" && name != "WIN.INI") std::filesystem::remove_all(entry, ignored);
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
    fuzz::ResetProgram(Models[setup & 3], setup & 16);
    const bool replyPending = setup & 4;
    plat::WritePrivateProfileString("windows", "spooler", (setup & 8) ? "yes" : "no",
                                    plat::SystemProfilePath());
    const int address = ((in.Byte() << 8) | in.Byte()) % Screen.ScreenSize;
    fuzz::OpenSession();
    fuzz::Negotiate3270();

    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t* bytes = nullptr;
        if (op < 0x80) {
            const std::size_t n = in.Take(op + 1u, bytes);
            Transparent(bytes, n, replyPending, address);
        } else if (op < 0x90) {
            const std::size_t length = ((op & 0x0Fu) << 8 | in.Byte()) + 1u;
            const std::size_t n = in.Take(length, bytes);
            Transparent(bytes, n, replyPending, address);
        } else if (op < 0xC0) {
            Tick();
        } else if (op < 0xD0) {
            plat::SendMessage(MainWindow.window, plat::WM_KEYDOWN, plat::VK_RETURN, 0);
        } else if (op < 0xE0) {
            plat::SendMessage(MainWindow.window, plat::WM_SYSKEYDOWN, plat::VK_F1, 0);
        } else if (op < 0xF0) {
            static const std::uint8_t write[] = {0xF5, 0xC2, 0x1D, 0x40, 0xC1};
            ProcessInboundRecord(CurrentSocket, write, write + sizeof write);
        } else {
            fuzz::Settle();
        }
        fuzz::CheckModelInvariants("a step of the transparent-data fuzzer");
        fuzz::DrainHost();
    }
    // Let every print job run out, so that no file stays open between inputs.
    for (int i = 0; i < 7; ++i)
        Tick();
    fuzz::Settle();
    fuzz::CheckModelInvariants("the end of a transparent-data input");
    fuzz::CloseSession();
    ResetTransparent();
    RemovePrintFiles();
    return 0;
}
