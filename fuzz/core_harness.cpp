#include "core_harness.h"

#include "core/host_link.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "hostprint/transparent.h"
#include "net/connection.h"
#include "platform/profile.h"
#include "telnet/telnet_reader.h"
#include "tn3270/protocol_state.h"

#include <cstdlib>
#include <cstring>

// The sanitizer's manual poisoning, when it is linked in (the fuzz build);
// without it there is nothing to check a read against.
extern "C" void __asan_poison_memory_region(const volatile void* addr, std::size_t size)
    __attribute__((weak));
extern "C" void __asan_unpoison_memory_region(const volatile void* addr, std::size_t size)
    __attribute__((weak));

namespace fuzz {

namespace {

void PoisonMemory(const void* at, std::size_t size) {
    if (__asan_poison_memory_region) __asan_poison_memory_region(at, size);
}
void UnpoisonMemory(const void* at, std::size_t size) {
    if (__asan_unpoison_memory_region) __asan_unpoison_memory_region(at, size);
}

// The session's socket as the protocol code sees it; nothing is opened:
// every send goes to the link below.
constexpr int SessionSocket = 3270;

class MemoryLink final : public HostLink {
  public:
    int Send(int socket, const std::uint8_t* bytes, int count) override {
        if (socket != SessionSocket)
            Fail("a send to the host", "on socket " + std::to_string(socket));
        if (count < 0) Fail("a send to the host", "of " + std::to_string(count) + " bytes");
        wire.Check(bytes, static_cast<std::size_t>(count));
        sent.insert(sent.end(), bytes, bytes + count);
        return count;
    }
    void Restart() {
        wire.Restart();
        sent.clear();
    }
    std::vector<std::uint8_t> sent;

  private:
    WireCheck wire;
};

MemoryLink link;
SilentView view;
std::string scratch;
std::string iniPath;

const char* TermTypeFor(int rows) {
    return rows == 43 ? "IBM-3278-4" : rows == 32 ? "IBM-3278-3" : "IBM-3278-2";
}

} // namespace

void StartCoreOnce() {
    if (!scratch.empty()) return;
    scratch = EnterScratchDirectory();
    setenv("TMPDIR", scratch.c_str(), 1);
    plat::SetSystemProfilePath(scratch + "/WIN.INI");
    iniPath = scratch + "/MRX3270.ini";
    SetHostLink(&link);
    SetTerminalView(&view);
}

const std::string& ScratchDirectory() {
    return scratch;
}

void ResetCore(int rows) {
    ResetProtocolState();
    Settings.iniPath = iniPath;
    Settings.termType = TermTypeFor(rows);
    SetScreenGeometry(rows);
    ResetStatusLine();
    link.Restart();
    // What opening a connection does to the session state.
    CurrentSocket = SessionSocket;
    MainWindow.ConnectionState = LineMode;
    MessageLog.LinePendingLength = 0;
    MessageLog.LineInputLength = -1;
}

void Negotiate3270() {
    static const std::uint8_t negotiation[] = {
        0xFF, 0xFD, 0x18,                   // DO TERMINAL-TYPE
        0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0, // SB TERMINAL-TYPE SEND SE
        0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x19, // DO EOR, WILL EOR
        0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, // DO BINARY, WILL BINARY
    };
    FeedBlock(negotiation, sizeof negotiation);
    DropSent();
}

void NegotiateTn3270e() {
    static const std::uint8_t negotiation[] = {
        0xFF, 0xFD, 0x28,                         // DO TN3270E
        0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0, // SEND DEVICE-TYPE
        0xFF, 0xFA, 0x28, 0x02, 0x04, 'I',  'B',  'M',  '-',  '3',  '2',  '7',  '8', '-',
        '2',  0x01, 'F',  'U',  'Z',  'Z',  '0',  '0',  '0',  '1',  0xFF, 0xF0, // IS ... CONNECT
                                                                                // FUZZ0001
        0xFF, 0xFA, 0x28, 0x03, 0x04, 0x00, 0x02, 0x04, 0xFF, 0xF0,             // FUNCTIONS IS
    };
    FeedBlock(negotiation, sizeof negotiation);
    DropSent();
}

void FeedBlock(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(ReceiveBlockSize)) size = ReceiveBlockSize;
    // Exactly the block and the 0 behind it may be read, so that the
    // sanitizer sees any read past the end (the program's own receive buffer
    // is larger): the rest of a buffer kept for all blocks is poisoned, as
    // the room around an allocation of that size would be, and all of it
    // once the block is read, as if freed.
    constexpr std::size_t guard = 64;
    alignas(guard) static std::uint8_t room[guard + ReceiveBlockSize + 1 + guard];
    std::uint8_t* const block = room + guard;
    PoisonMemory(room, sizeof room);
    UnpoisonMemory(block, size + 1);
    if (size > 0) std::memcpy(block, data, size);
    block[size] = 0;
    TelnetReader(CurrentSocket, block, static_cast<int>(size));
    // Afterwards the block is gone, as if freed.
    PoisonMemory(block, size + 1);
}

std::vector<std::uint8_t> TakeSent() {
    std::vector<std::uint8_t> out;
    out.swap(link.sent);
    return out;
}

const std::vector<std::uint8_t>& Sent() {
    return link.sent;
}

void DropSent() {
    link.sent.clear();
}

void StatusTick() {
    FinishPrintJob();
}

} // namespace fuzz
