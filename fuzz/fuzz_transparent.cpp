// Transparent data of 3270 writes through the text display, pass-through
// printing and the vector graphics decoder, on the protocol core alone, with status ticks that end
// print jobs, attention keys that answer a pending reply and ordinary writes that end a transparent
// session.
//
// Input: one set-up byte (bits 0-1 model: 24, 32 or 43 rows of 80, or with
// 3 a dynamic screen of 24 x 682, the widest there is; bit 2 reply pending
// after each write, bit 3 print through the spooler), two bytes of buffer address,
// then steps, each an operation byte:
//   00-7F  transparent data of op+1 bytes
//   80-8F  transparent data of ((op&15)<<8|next)+1 bytes
//   90-BF  a status tick       C0-CF  Enter     D0-DF  PA1
//   E0-EF  an ordinary write   F0-FF  the host reads what was sent
#include "core_harness.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/terminal_model.h"
#include "hostprint/transparent.h"
#include "hostprint/transparent_state.h"
#include "net/connection.h"
#include "platform/profile.h"
#include "tn3270/inbound.h"
#include "tn3270/type_ahead.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Models[4] = {24, 32, 43, 24};
constexpr int WidestColumns = MaxDynamicCells / DefaultRows;

// A transparent session's screen holds only what its text brought, top
// bits cleared, and the blanks it starts with: a byte with the top bit set
// came from somewhere else. The scan reads the plane within ScreenSize,
// which the model's invariants have bounded by then, so it goes without
// the sanitizers' checks of every load and pointer step, which kept it
// from being vectorized and cost more than the rest of a step.
__attribute__((no_sanitize("address", "undefined"))) void
CheckScreenHoldsOnlyText(const char* where) {
    if (Transparent.TransparentSession == SessionNone) return;
    const std::uint8_t* chars = Screen.CharBuffer.data();
    const int size = Screen.ScreenSize;
    std::uint64_t bits = 0;
    int p = 0;
    for (; p + 8 <= size; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, chars + p, 8);
        bits |= word;
    }
    for (; p < size; ++p)
        bits |= chars[p];
    if (bits & 0x8080808080808080u)
        fuzz::Fail(where, "a byte on the transparent screen has its top bit set");
}

void FeedTransparent(const std::uint8_t* bytes, std::size_t n, bool replyPending, int address) {
    // As the inbound interpreter hands it over: top bits cleared, in SendBuffer.
    if (n > static_cast<std::size_t>(SendBufferSize)) n = SendBufferSize;
    // Eight bytes at a time, then the rest.
    constexpr std::uint64_t TopBits = 0x8080808080808080u;
    std::uint8_t* to = Screen.SendBuffer.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        word &= ~TopBits;
        std::memcpy(to + i, &word, 8);
    }
    for (; i < n; ++i)
        to[i] = bytes[i] & 0x7F;
    Screen.SendLength = static_cast<int>(n);
    if (replyPending) Screen.TransparentReplyPending = 1;
    ProcessTransparentData(CurrentSocket, address);
}

// The spooler switch lives in the system profile: one with it off and one
// with it on, written once, and the program pointed at the one an input asks for.
std::string spoolerOff, spoolerOn;

void WriteSystemProfiles() {
    spoolerOff = fuzz::ScratchDirectory() + "/WIN.INI";
    spoolerOn = fuzz::ScratchDirectory() + "/WIN-SPOOLER.INI";
    plat::WritePrivateProfileString("windows", "spooler", "no", spoolerOff);
    plat::WritePrivateProfileString("windows", "spooler", "yes", spoolerOn);
}

void SetSpooler(bool on) {
    static int current = -1;
    if (current == int(on)) return;
    current = on;
    plat::SetSystemProfilePath(on ? spoolerOn : spoolerOff);
}

// The scratch directory's modification time as last emptied: a print file
// created or removed since changes it, and only then is it listed. The
// program never looks at earlier print files, so they are cleared after a
// run of inputs, not after each one.
timespec emptied{};
constexpr int InputsBetweenClearing = 32;

timespec ScratchModified() {
    struct stat info {};
    ::stat(fuzz::ScratchDirectory().c_str(), &info);
    return info.st_mtim;
}

void RemovePrintFiles() {
    static int inputs = 0;
    if (++inputs < InputsBetweenClearing) return;
    inputs = 0;
    const timespec changed = ScratchModified();
    if (changed.tv_sec == emptied.tv_sec && changed.tv_nsec == emptied.tv_nsec) return;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(fuzz::ScratchDirectory(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name == "MRX3270.ini" || name == "WIN.INI" || name == "WIN-SPOOLER.INI") continue;
        if (entry.is_directory(ignored))
            std::filesystem::remove_all(entry, ignored);
        else
            ::unlink(entry.path().c_str());
    }
    emptied = ScratchModified();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    // Every finished job looks for the print system along PATH; one folder
    // (with no lp in it) keeps that to one look per job, on the same path.
    setenv("PATH", fuzz::ScratchDirectory().c_str(), 1);
    WriteSystemProfiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    fuzz::ResetCore(Models[setup & 3]);
    if ((setup & 3) == 3) fuzz::UseExtendedType("IBM-DYNAMIC", DefaultRows, WidestColumns);
    const bool replyPending = setup & 4;
    SetSpooler(setup & 8);
    const unsigned addressBytes = in.Byte() << 8 | in.Byte();
    fuzz::Negotiate3270();
    // Entering 3270 mode takes the default size; the host's Erase/Write
    // Alternate would bring the wide one.
    if ((setup & 3) == 3) SelectScreenSize(true);
    const int address = static_cast<int>(addressBytes % static_cast<unsigned>(Screen.ScreenSize));

    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t* bytes = nullptr;
        if (op < 0x90) {
            const std::size_t n = in.Block(op, bytes);
            FeedTransparent(bytes, n, replyPending, address);
        } else if (op < 0xC0) {
            fuzz::StatusTick();
        } else if (op < 0xD0) {
            RunOrQueueKeyAction(KA_Enter);
        } else if (op < 0xE0) {
            RunOrQueueKeyAction(KA_PA1);
        } else if (op < 0xF0) {
            static const std::uint8_t write[] = {0xF5, 0xC2, 0x1D, 0x40, 0xC1};
            ProcessInboundRecord(CurrentSocket, write, write + sizeof write);
        } else {
            fuzz::DropSent();
        }
        fuzz::CheckModelInvariants("a step of the transparent-data fuzzer");
        CheckScreenHoldsOnlyText("a step of the transparent-data fuzzer");
    }
    // Let every print job run out, so that no file stays open between inputs.
    for (int i = 0; i < 7; ++i)
        fuzz::StatusTick();
    fuzz::CheckModelInvariants("the end of a transparent-data input");
    ResetTransparent();
    RemovePrintFiles();
    return 0;
}
