// TN3270E: the option's negotiation and every record with its header,
// through the Telnet reader on the protocol core. The host either runs the
// whole negotiation first (device type, LU name, the functions it grants)
// or leaves it to the input, which then may send anything, subnegotiations
// included; key actions, attention keys and read commands in between.
//
// Input: one set-up byte (bit 0 the whole negotiation first: LU FUZZ0001,
// BIND-IMAGE, RESPONSES and SYSREQ; bit 1 DO TN3270E first; bits 4-5
// model), then steps:
//   00-7F  a block of op+1 bytes          80-8F  a block of ((op&15)<<8|next)+1 bytes
//   90-9F  a key action (table below)     A0-AF  a record: a header of three
//          bytes after type 3270-DATA and request 0, then op&15 bytes
//   B0-BF  a TN3270E subnegotiation of (op&15)+1 bytes
//   C0-FF  the host reads what was sent
#include "core_harness.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "telnet/tn3270e_session.h"
#include "tn3270/type_ahead.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int Models[4] = {24, 32, 43, 24};

constexpr std::uint16_t KeyActions[16] = {
    KA_Enter, KA_Tab,  KA_PA1,    KA_Clear,  KA_Attn, KA_SysReq,  KA_F1,      KA_EraseEof,
    KA_Home,  KA_Left, KA_Delete, KA_F1 + 3, KA_PA2,  KA_Backtab, KA_NewLine, KA_EraseInput,
};

void Feed(const std::vector<std::uint8_t>& bytes) {
    fuzz::FeedBlock(bytes.data(), bytes.size());
}

// IAC SB TN3270E <body> IAC SE, 0xFF in the body doubled.
void Subnegotiation(const std::uint8_t* body, std::size_t n) {
    std::vector<std::uint8_t> framed = {0xFF, 0xFA, 0x28};
    for (std::size_t i = 0; i < n; ++i) {
        framed.push_back(body[i]);
        if (body[i] == 0xFF) framed.push_back(0xFF);
    }
    framed.push_back(0xFF);
    framed.push_back(0xF0);
    Feed(framed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    fuzz::ResetCore(Models[(setup >> 4) & 3]);
    if (setup & 1)
        fuzz::NegotiateTn3270e();
    else if (setup & 2)
        Feed({0xFF, 0xFD, 0x28});

    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t* bytes = nullptr;
        if (op < 0x90) {
            const std::size_t n = in.Block(op, bytes);
            fuzz::FeedBlock(bytes, n);
        } else if (op < 0xA0) {
            if (MainWindow.ConnectionState == Mode3270) RunOrQueueKeyAction(KeyActions[op & 15]);
        } else if (op < 0xB0) {
            // A header, then a record body as the host wrote it.
            std::vector<std::uint8_t> record = {0x00, 0x00, in.Byte(), in.Byte(), in.Byte()};
            const std::size_t n = in.Take(op & 15u, bytes);
            for (std::size_t i = 0; i < n; ++i) {
                record.push_back(bytes[i]);
                if (bytes[i] == 0xFF) record.push_back(0xFF);
            }
            record.push_back(0xFF);
            record.push_back(0xEF);
            Feed(record);
        } else if (op < 0xC0) {
            const std::size_t n = in.Take((op & 15u) + 1u, bytes);
            Subnegotiation(bytes, n);
        } else {
            fuzz::DropSent();
        }
        fuzz::CheckModelInvariants("a step of the TN3270E fuzzer");
    }
    return 0;
}
