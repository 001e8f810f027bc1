/*
 * Turns the program's arguments into a CommandLine, or into the texts for help, version and
 * errors. ParseCommandLine sorts the arguments into options and plain words, has TakeValue check
 * each option value and SplitHost take the host word apart; the first error ends the reading.
 * InformationRequest is a lighter pass over the same arguments that looks only for help and
 * version and reports no errors. Both passes look options up in the same table, so they agree on
 * which options swallow the next word.
 */
#include "shell/command_line.h"

#include "core/code_pages.h"

#include <cctype>
#include <filesystem>

namespace {

constexpr const char* Usage =
    "Usage: mrx3270 [OPTIONS] [HOST [PORT]]\n"
    "A TN3270 terminal emulator. HOST may be a name, an address, HOST:PORT or\n"
    "[IPV6]:PORT; PORT defaults to 23 (992 with --tls). A host given here is\n"
    "connected at once.\n"
    "\n"
    "Options:\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --model N          terminal model 2, 3, 4 or 5 (IBM-3278-N) for this run\n"
    "  --codepage N       host code page for this run: 037, 273, 277, 278, 280,\n"
    "                     284, 285, 297, 500, 871, 1047 (the default), 1140-1149\n"
    "  --lu NAME          ask the host for the logical unit NAME (TN3270E)\n"
    "  --tls              connect over TLS\n"
    "  --starttls         connect in the clear, then switch to TLS\n"
    "  --cafile FILE      trust the certificate authorities in FILE\n"
    "  --ini DIR          the directory of MRX3270.ini (before $MRX3270)\n"
    "  --script           no window: commands on standard input, answers on\n"
    "                     standard output (see the README)\n"
    "  --script-port PORT the same commands on PORT of 127.0.0.1 (0: a free\n"
    "                     port), beside the window or with --script headless\n"
    "  --                 end of the options\n"
    "\n"
    "Qt's own options (such as -display or -platform) are also accepted.\n";

constexpr const char* UsageHint = "Try 'mrx3270 --help' for more information.";

enum class Option { Help, Version, Model, CodePage, Lu, Tls, StartTls, CaFile, Ini };

// takesValue steers both passes: it decides whether the word after the option belongs to it.
struct OptionName {
    const char* name;
    Option option;
    bool takesValue;
};

// A new option with a value also needs a case in TakeValue, whose default accepts the value
// without storing it. An option without one is handled in ParseCommandLine itself.
constexpr OptionName Options[] = {
    {"--help", Option::Help, false},
    {"--version", Option::Version, false},
    {"--model", Option::Model, true},
    {"--codepage", Option::CodePage, true},
    {"--lu", Option::Lu, true},
    {"--tls", Option::Tls, false},
    {"--starttls", Option::StartTls, false},
    {"--cafile", Option::CaFile, true},
    {"--ini", Option::Ini, true},
};

// Only the full name matches, not a shortened one. The pointer leads into the constant table, so
// nobody has to free it; it is null for an unknown name.
const OptionName* FindOption(const std::string& name) {
    for (const OptionName& option : Options)
        if (name == option.name) return &option;
    return nullptr;
}

bool AllDigits(const std::string& text) {
    // An empty text has no wrong character and would otherwise pass as a number.
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A port given with HOST:PORT must be a real one.
bool ValidPort(const std::string& text) {
    // The length test comes before std::stoi, so at most 99999 is converted and the conversion
    // cannot overflow. Leading zeros are accepted within five digits: "00080" is port 80, "000080"
    // is refused.
    return AllDigits(text) && text.size() <= 5 && std::stoi(text) >= 1 && std::stoi(text) <= 65535;
}

// HOST, HOST:PORT, [IPV6] or [IPV6]:PORT into host and port; a bare IPv6
// address (more than one colon) is a host without a port.
bool SplitHost(const std::string& text, RunOptions& run, std::string& error) {
    // Works on copies and writes to run only at the end, so a refused text leaves host and port as
    // they were.
    std::string host = text;
    std::string port;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        // A bracket closing at position 1 means "[]", an address with nothing in it.
        if (close == std::string::npos || close == 1) {
            error =
                "bad host '" + text + "': an IPv6 address is written [ADDRESS] or [ADDRESS]:PORT";
            return false;
        }
        // For "[::1]:992" the bracket closes at 4, so the host is "::1" without brackets and the
        // rest is ":992".
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                error = "bad host '" + text + "': only ':PORT' may follow ']'";
                return false;
            }
            // A colon with nothing after it gives an empty port, which ValidPort refuses.
            port = rest.substr(1);
            if (!ValidPort(port)) {
                error = "bad port '" + port + "' in '" + text + "': a number from 1 to 65535";
                return false;
            }
        }
    } else if (const std::size_t colon = text.find(':');
               colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
        // Reached only with exactly one colon, so "name:992" is split while "::1" stays whole as
        // the host.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.empty()) {
            error = "bad host '" + text + "': the host name is missing";
            return false;
        }
        if (!ValidPort(port)) {
            error = "bad port '" + port + "' in '" + text + "': a number from 1 to 65535";
            return false;
        }
    }
    // The port stays text, and an empty one means that none was given; ParseCommandLine relies on
    // this to notice a port given twice.
    run.host = host;
    run.port = port;
    return true;
}

// Checks one value and stores it in line.run. On a refusal it sets only line.error; the caller
// marks the outcome through Failed.
bool TakeValue(CommandLine& line, Option option, const std::string& name,
               const std::string& value) {
    switch (option) {
    case Option::Model:
        // Whole strings are compared, so "02" or "4x" is refused and the single digit can be
        // converted directly: "4" becomes 4.
        if (value != "2" && value != "3" && value != "4" && value != "5") {
            line.error = "bad value '" + value + "' for " + name + ": the model is 2, 3, 4 or 5";
            return false;
        }
        line.run.model = value[0] - '0';
        return true;
    case Option::CodePage:
        if (!IsHostCodePage(value)) {
            line.error = "unknown code page '" + value + "' for " + name +
                         ": one of 037, 273, 277, 278, 280, 284, 285, 297, 500, 871, 1047, "
                         "1140 to 1149";
            return false;
        }
        line.run.codePage = value;
        return true;
    case Option::Lu: {
        // The name is raised to upper case before it is checked and stored, while the error quotes
        // it as typed.
        std::string lu = value;
        for (char& c : lu)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!IsValidLuName(lu)) {
            line.error = "bad value '" + value + "' for " + name + ": 1 to 8 letters or digits";
            return false;
        }
        line.run.luName = lu;
        return true;
    }
    case Option::CaFile:
        if (value.empty()) {
            line.error = "empty value for " + name;
            return false;
        }
        line.run.caFile = value;
        return true;
    case Option::Ini: {
        std::error_code failure;
        // With the error code passed in, a path that cannot be examined counts as no directory
        // instead of throwing an exception.
        if (value.empty() || !std::filesystem::is_directory(value, failure)) {
            line.error = "bad value '" + value + "' for " + name + ": not a directory";
            return false;
        }
        line.run.iniDirectory = value;
        return true;
    }
    default:
        return true;
    }
}

CommandLine Failed(CommandLine line) {
    line.outcome = CommandLineOutcome::Error;
    return line;
}

} // namespace

// Reads to the end even after --help, so a later mistake still turns the outcome into Error. An
// option with a value that is given twice keeps its last value.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument and a lone hyphen are plain words. After "--" everything is, which
        // lets a word begin with a hyphen.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first equals sign separates: "--ini=a=b" has the name "--ini" and the value
        // "a=b". Without one the whole argument is the name.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionName* option = FindOption(name);
        if (!option) {
            line.error = "unknown option '" + argument + "'";
            return Failed(line);
        }
        if (!option->takesValue) {
            // The position is tested, not the value, so "--tls=" is refused too.
            if (equals != std::string::npos) {
                line.error = "option " + name + " takes no value";
                return Failed(line);
            }
            if (option->option == Option::Help) line.outcome = CommandLineOutcome::Help;
            // Help wins over the version in either order.
            if (option->option == Option::Version && line.outcome != CommandLineOutcome::Help)
                line.outcome = CommandLineOutcome::Version;
            if (option->option == Option::Tls || option->option == Option::StartTls) {
                const Security chosen =
                    option->option == Option::Tls ? Security::Tls : Security::StartTls;
                // Repeating the same option is harmless; only the two different ones conflict.
                if (line.run.security && *line.run.security != chosen) {
                    line.error = "--tls and --starttls exclude each other";
                    return Failed(line);
                }
                line.run.security = chosen;
            }
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next word is taken even if it begins with a hyphen, and the step keeps the loop
            // from reading it again as an option.
            value = arguments[++i];
        } else {
            line.error = "option " + name + " needs a value";
            return Failed(line);
        }
        if (!TakeValue(line, option->option, name, value)) return Failed(line);
    }
    if (words.size() > 2) {
        line.error = "too many arguments: '" + words[2] + "' after HOST and PORT";
        return Failed(line);
    }
    if (!words.empty()) {
        // An empty argument is counted as a word above, so an empty host is caught here.
        if (words[0].empty()) {
            line.error = "the host name is empty";
            return Failed(line);
        }
        if (!SplitHost(words[0], line.run, line.error)) return Failed(line);
        if (words.size() == 2) {
            // SplitHost has to run first, as only then does run.port tell whether the host word
            // brought a port: "name:23 992" is refused.
            if (!line.run.port.empty()) {
                line.error =
                    "the port is given twice: in '" + words[0] + "' and as '" + words[1] + "'";
                return Failed(line);
            }
            // As before: a decimal number modulo 65536, 0 or none taking the INI file's port.
            line.run.port = words[1];
        }
    }
    return line;
}

// Ignores what it does not know, as Qt's own options are still among the arguments this early.
// Help returns at once, while the version is only remembered so that a later --help can win.
CommandLineOutcome InformationRequest(const std::vector<std::string>& arguments) {
    CommandLineOutcome outcome = CommandLineOutcome::Run;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") break;
        if (argument == "--help") return CommandLineOutcome::Help;
        if (argument == "--version") outcome = CommandLineOutcome::Version;
        // As the full reading: the word after an option of ours that takes a
        // value is that value ("--cafile --help" names a file), not an option.
        if (argument.size() > 1 && argument[0] == '-' && argument.find('=') == std::string::npos)
            if (const OptionName* option = FindOption(argument); option && option->takesValue) ++i;
    }
    return outcome;
}

std::string UsageText() {
    return Usage;
}

std::string VersionText() {
    return std::string("mrx3270 ") + MRX_VERSION + "\n";
}

// Gives two lines: the program's name with the error, then the hint.
std::string UsageErrorText(const CommandLine& line) {
    return "mrx3270: " + line.error + "\n" + UsageHint + "\n";
}
