// The data stream on the protocol core alone (input: inbound_steps.h),
// checked after every step: the screen model within its bounds and what
// goes to the host well-formed Telnet. fuzz_oracle.cpp runs the same
// inputs against the harness's own screen model as well.
#include "core_harness.h"
#include "inbound_steps.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InboundWatch invariantsOnly;
    fuzz::RunInboundInput(data, size, invariantsOnly);
    return 0;
}
