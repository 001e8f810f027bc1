/*
 * Walks the command line once and packs the arguments that are not script options to the front of
 * argv, shrinking argc, so that a later parser sees its own options alone. A bad port does not
 * stop the walk; it leaves a text in error for the caller to act on.
 */
#include "script/script_options.h"

#include <cstdlib>
#include <cstring>

namespace {

bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

constexpr const char* PortOption = "--script-port";

} // namespace

ScriptOptions TakeScriptOptions(int& argc, char** argv) {
    ScriptOptions options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const std::size_t portLength = std::strlen(PortOption);
        // The -- itself is kept too.
        if (std::strcmp(arg, "--") == 0) {
            // The end of the options: the rest is a host and port.
            while (i < argc)
                argv[kept++] = argv[i++];
            break;
        }
        if (std::strcmp(arg, "--script") == 0) {
            options.headless = true;
        } else if (std::strcmp(arg, PortOption) == 0 ||
                   (std::strncmp(arg, PortOption, portLength) == 0 && arg[portLength] == '=')) {
            // With --script-port 0 the next argument is used up as well; with --script-port=0 the
            // value starts after the sign.
            const char* value = arg[portLength] == '=' ? arg + portLength + 1
                                : i + 1 < argc      ? argv[++i]
                                                    : nullptr;
            if (!value || !ParsePort(value, options.port))
                options.error = std::string(PortOption) + " needs a port number from 0 to 65535";
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return options;
}
