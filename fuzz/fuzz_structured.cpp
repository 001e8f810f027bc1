// Write Structured Field records and the Query Replies they ask for, on the
// protocol core as an extended terminal: Read Partition (Query, Query List,
// the reads), Erase/Reset, Set Reply Mode, Outbound 3270DS and anything
// else, with lengths from the input or made right, between ordinary writes
// and read commands. Every reply the program sends must be a whole record;
// an inbound structured field reply (AID 0x88) must be a run of Query
// Replies whose lengths add up to the record exactly. Every record also
// goes to the harness's own screen model (oracle_screen.h): after each one
// the two must agree.
//
// Input: one set-up byte (bits 0-1 the type: IBM-3278-2-E, IBM-3279-5-E,
// IBM-DYNAMIC of 62 x 160 or of 27 x 132; bit 2 nulls off), then steps:
//   00-7F  a WSF record of op+1 bytes as they come
//   80-BF  a WSF record of one structured field of ID next byte and op&63
//          bytes of data, its length right
//   C0-CF  an ordinary write of (op&15)+1 bytes (command and WCC first)
//   D0-DF  a read command           E0-FF  the host reads what was sent
#include "core_harness.h"
#include "oracle_screen.h"

#include "core/screen_model.h"
#include "core/settings.h"
#include "net/connection.h"
#include "tn3270/inbound.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

fuzz::OracleScreen oracle;

void Record(const std::vector<std::uint8_t>& bytes) {
    oracle.Apply(bytes.data(), bytes.size());
    ProcessInboundRecord(CurrentSocket, bytes.data(), bytes.data() + bytes.size());
}

// The sent bytes as records: IAC IAC undoubled, each ended by IAC EOR.
void CheckReplies(const std::vector<std::uint8_t>& sent, const char* where) {
    static std::vector<std::uint8_t> record;
    record.clear();
    record.reserve(sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] != 0xFF) {
            record.push_back(sent[i]);
            continue;
        }
        if (i + 1 >= sent.size()) fuzz::Fail(where, "a reply ends in a lone IAC");
        const std::uint8_t next = sent[++i];
        if (next == 0xFF) {
            record.push_back(0xFF);
        } else if (next == 0xEF) {
            if (!record.empty() && record[0] == 0x88) {
                std::size_t at = 1;
                while (at < record.size()) {
                    if (record.size() - at < 4)
                        fuzz::Fail(where, "a Query Reply cut short at byte " + std::to_string(at));
                    const std::size_t length = record[at] << 8 | record[at + 1];
                    if (length < 4 || length > record.size() - at)
                        fuzz::Fail(where, "a Query Reply of length " + std::to_string(length) +
                                              " at byte " + std::to_string(at) + " of " +
                                              std::to_string(record.size()));
                    if (record[at + 2] != 0x81)
                        fuzz::Fail(where, "an inbound structured field that is no Query Reply");
                    at += length;
                }
            }
            record.clear();
        }
        // Other commands (option replies) carry no record.
    }
    if (!record.empty()) fuzz::Fail(where, "a reply without IAC EOR");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    fuzz::ResetCore(24);
    switch (setup & 3) {
    case 0:
        fuzz::UseExtendedType("IBM-3278-2-E");
        break;
    case 1:
        fuzz::UseExtendedType("IBM-3279-5-E");
        break;
    case 2:
        fuzz::UseExtendedType("IBM-DYNAMIC", 62, 160);
        break;
    default:
        fuzz::UseExtendedType("IBM-DYNAMIC", 27, 132);
        break;
    }
    if (setup & 4) Settings.yaleNulls = "off";
    fuzz::Negotiate3270();
    oracle.CopyFromProgram();

    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t* bytes = nullptr;
        if (op < 0x80) {
            std::vector<std::uint8_t> record = {0xF3};
            const std::size_t n = in.Take(op + 1u, bytes);
            record.insert(record.end(), bytes, bytes + n);
            Record(record);
        } else if (op < 0xC0) {
            const std::uint8_t id = in.Byte();
            const std::size_t n = in.Take(op & 63u, bytes);
            const std::size_t length = n + 3;
            std::vector<std::uint8_t> record = {0xF3, static_cast<std::uint8_t>(length >> 8),
                                                static_cast<std::uint8_t>(length), id};
            record.insert(record.end(), bytes, bytes + n);
            Record(record);
        } else if (op < 0xD0) {
            const std::size_t n = in.Take((op & 15u) + 1u, bytes);
            Record(std::vector<std::uint8_t>(bytes, bytes + n));
        } else if (op < 0xE0) {
            static const std::uint8_t reads[4] = {0xF2, 0xF6, 0x6E, 0x02};
            Record({reads[op & 3]});
        }
        const std::vector<std::uint8_t> sent = fuzz::TakeSent();
        oracle.CompareWithProgram(sent, "a step of the structured field fuzzer (oracle)");
        CheckReplies(sent, "a step of the structured field fuzzer");
        fuzz::CheckModelInvariants("a step of the structured field fuzzer");
    }
    return 0;
}
