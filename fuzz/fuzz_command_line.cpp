// The command line: any bytes as the program's arguments (split at NUL)
// through ParseCommandLine and the texts it leads to, then the options it
// gives through the reading of the settings (with the INI directory always
// the scratch one: a write of the remembered hosts stays there).
//
// Input: the arguments, separated by NUL bytes.
#include "core_harness.h"

#include "core/settings.h"
#include "shell/command_line.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    if (size > 0) arguments.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    fuzz::ResetCore(24);
    const CommandLine line = ParseCommandLine(arguments);
    const CommandLineOutcome asked = InformationRequest(arguments);
    if (line.outcome == CommandLineOutcome::Error) {
        if (line.error.empty()) fuzz::Fail("ParseCommandLine", "an error without a text");
        if (UsageErrorText(line).empty()) fuzz::Fail("UsageErrorText", "empty");
    } else if (!line.error.empty()) {
        fuzz::Fail("ParseCommandLine", "a text \"" + line.error + "\" without an error");
    }
    if ((asked == CommandLineOutcome::Help || asked == CommandLineOutcome::Version) &&
        line.outcome != asked && line.outcome != CommandLineOutcome::Error)
        fuzz::Fail("InformationRequest", "differs from ParseCommandLine");
    if (line.outcome == CommandLineOutcome::Run) {
        RunOptions options = line.run;
        options.iniDirectory = fuzz::ScratchDirectory();
        ReadAllSettings(options);
        fuzz::CheckModelInvariants("the settings of a command line");
    }
    return 0;
}
