// The data stream's inputs (inbound_steps.h) against a second, plainly
// written screen model (oracle_screen.h): every record the reader delivers
// also goes to it, and after each one the two must agree on characters,
// attributes, cursor, buffer address and Read Buffer reply. It is slower
// than the inbound target, which checks the same inputs' invariants alone.
#include "core_harness.h"
#include "inbound_steps.h"
#include "oracle_screen.h"

#include "core/terminal_view.h"
#include "telnet/telnet_reader.h"

#include <cstddef>
#include <cstdint>

namespace {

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

// Keys are the keys target's to check: after them the oracle takes the
// program's screen over, once, before the next step that can bring a
// record (nothing else changes the screen in between).
struct OracleWatch final : fuzz::InboundWatch {
    void Started() override { oracle.CopyFromProgram(); }
    void AfterKeys() override { oracle.CopyFromProgram(); }
    void StepDone(bool recordStep) override {
        if (recordStep) CompareRecords("the last record of a block (oracle)");
    }
};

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
    OracleWatch watch;
    fuzz::RunInboundInput(data, size, watch);
    return 0;
}
