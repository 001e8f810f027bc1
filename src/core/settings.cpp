/*
 * Fills the shared Settings record from built-in defaults, the INI file and the command line.
 * ReadAllSettings runs the steps in an order that matters: the INI path is settled first because
 * the key reads use it, and a command-line host is applied before the host keys, which it then
 * replaces. The command line's LU name, security and CA file wait in a file-level copy until
 * ReadHostSettings lays them over the INI values. Several bad values are replaced by a usable one
 * with a quiet line in the message log, so start-up goes on.
 */
#include "core/settings.h"

#include "core/code_pages.h"
#include "core/code_tables.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/terminal_type.h"
#include "platform/environment.h"
#include "platform/profile.h"

#include <cctype>

SettingsRecord Settings;
std::string WindowCaption;

namespace {

constexpr std::size_t HostNameRoom = 79;

// Whether the command line named the port (else the security chooses it).
bool commandLinePort = false;
// What the command line asks of the session (LU, security, certificates).
RunOptions commandLineSession;

std::string ReadKey(std::string_view key, std::string_view defaultValue, int size) {
    return plat::GetPrivateProfileString(ProgramName, key, defaultValue, size, Settings.iniPath);
}

int ReadInt(std::string_view key, int defaultValue) {
    return plat::GetPrivateProfileInt(ProgramName, key, defaultValue, Settings.iniPath);
}

// The program's own section, for a run of its keys.
plat::ProfileSectionReads ProgramSection() {
    return plat::ProfileSectionReads(ProgramName, Settings.iniPath);
}

// The value is the code of the first character, not a number read from the text: "1" gives 49, and
// an empty text gives 0. The cast keeps codes above 127 from turning negative.
int FirstCharacterCode(const std::string& text) {
    return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

} // namespace

// A text that ends early supplies a zero, which differs from the word's letter, so "ye" fails
// against "yes". With n equal to the word's length this is a prefix test: "yesterday" matches
// "yes" for n = 3. With a larger n the word's terminating zero has to match as well, which asks
// for the whole text to be equal.
bool MatchesWord(const std::string& text, const char* word, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const char w = word[i];
        const char t = i < text.size() ? text[i] : '\0';
        if (t != w && std::tolower(static_cast<unsigned char>(t)) !=
                          std::tolower(static_cast<unsigned char>(w)))
            return false;
        if (w == '\0') return true;
    }
    return true;
}

bool IniSwitchIsYes(const char* key) {
    return IsYes(ReadKey(key, "no", 4));
}

// The remainder by 0x40000000 leaves the low 30 bits of a long number intact, so a later cut to 16
// bits for a port or 8 bits for a colour gives the same result as the full number would: 65559
// becomes port 23. Only one sign is taken, so "+-5" gives 0.
long ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Keep the low bits only, as every caller reduces the number anyway.
        value = (value * 10 + (text[i++] - '0')) % 0x40000000L;
    }
    return negative ? -value : value;
}

// Exactly two commas are required, and the colour is left untouched when -1 is returned. The
// fields themselves are not checked: an empty one counts as 0 and each is reduced to its low 8
// bits, so "256,0,10" gives 0, 0, 10.
int ParseColourTriple(std::string_view text, plat::Colour& colour) {
    const std::size_t first = text.find(',');
    if (first == std::string_view::npos) return -1;
    const std::size_t second = text.find(',', first + 1);
    if (second == std::string_view::npos || text.find(',', second + 1) != std::string_view::npos)
        return -1;
    const long red = ParseDecimal(text.substr(0, first));
    const long green = ParseDecimal(text.substr(first + 1, second - first - 1));
    const long blue = ParseDecimal(text.substr(second + 1));
    colour =
        plat::MakeColour(static_cast<unsigned>(red) & 0xFF, static_cast<unsigned>(green) & 0xFF,
                         static_cast<unsigned>(blue) & 0xFF);
    return 0;
}

// An empty directory gives the bare file name, which is relative to the current directory;
// "/home/u" and "/home/u/" both give "/home/u/MRX3270.ini".
std::string IniFileIn(const std::string& directory) {
    constexpr std::string_view name = ProgramName, suffix = ".ini";
    std::string path;
    path.reserve(directory.size() + 1 + name.size() + suffix.size());
    path = directory;
    // POSIX has no drive roots: a separator is added only where one is missing.
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    path += suffix;
    return path;
}

std::string LocateIniFile() {
    std::string directory;
    const std::string name = ProgramName;
    for (const std::string& entry : plat::EnvironmentEntries()) {
        // MatchesWord tests only a prefix here, so the '=' must follow directly; otherwise a
        // variable such as MRX3270X would be taken too. The name is matched without regard to
        // case, and the first match ends the search even if its value is empty, in which case the
        // current directory is used.
        if (MatchesWord(entry, name.c_str(), name.size()) && entry.size() > name.size() &&
            entry[name.size()] == '=') {
            directory = entry.substr(name.size() + 1);
            break;
        }
    }
    if (directory.empty()) directory = plat::CurrentDirectory();
    return IniFileIn(directory);
}

// Only the first space splits the text. "host  992" leaves " 992" as the port, whose blank
// ParseDecimal skips; "host " leaves an empty port, the same as none. A leading space gives an
// empty host, and ReadAllSettings then ignores the port as well.
RunOptions RunOptionsFromText(const std::string& commandLine) {
    RunOptions options;
    const std::size_t space = commandLine.find(' ');
    options.host = space == std::string::npos ? commandLine : commandLine.substr(0, space);
    if (space != std::string::npos) options.port = commandLine.substr(space + 1);
    return options;
}

void ApplyCommandLineHost(const RunOptions& options) {
    // This is a marker for ReadHostSettings, which turns it into "yes" and skips the INI file's
    // HOSTNAME, PORT and AUTOCONNECT keys.
    Settings.autoConnect = "auto";
    std::string host = options.host;
    if (host.size() > HostNameRoom) {
        host.resize(HostNameRoom);
        MessageLogAppendQuiet("Host name on the command line cut to 79 characters");
    }
    Settings.hostName = host;
    commandLinePort = !options.port.empty();
    if (options.port.empty()) {
        // Provisional: commandLinePort is false here, so ReadHostSettings sets the port again once
        // the security is known, 992 for tls and 23 otherwise.
        Settings.port = 23;
        return;
    }
    const long number = ParseDecimal(options.port);
    // The low 16 bits are kept, so 65559 is port 23, while 65536 becomes 0 and falls back to the
    // PORT key. That read needs Settings.iniPath to be set already.
    const auto port = static_cast<std::uint16_t>(static_cast<unsigned long>(number) & 0xFFFF);
    Settings.port = port != 0 ? port : static_cast<std::uint16_t>(ReadInt("PORT", 23));
}

void ReadFontSection() {
    plat::LogFont& f = Settings.font;
    f = plat::LogFont{};
    const plat::ProfileSectionReads font("fontdata", Settings.iniPath);
    f.lfHeight = font.Int("height", -12);
    f.lfWidth = font.Int("width", 0);
    f.lfWeight = font.Int("weight", 400);
    f.lfEscapement = f.lfOrientation = 0;
    // "9", also the default, means not italic; any other text turns italic on.
    f.lfItalic = font.String("italic", "9", 2) == "9" ? 0 : 1;
    f.lfUnderline = f.lfStrikeOut = 0;
    f.lfCharSet = FirstCharacterCode(font.String("charset", "", 2));
    f.lfOutPrecision = FirstCharacterCode(font.String("outprec", "", 2));
    f.lfClipPrecision = FirstCharacterCode(font.String("clipprec", "", 2));
    f.lfQuality = FirstCharacterCode(font.String("quality", "", 2));
    f.lfPitchAndFamily = FirstCharacterCode(font.String("pitch", "", 2));
    f.lfFaceName = font.String("fontname", "Fixedsys", 32);
}

void ReadTermType() {
    const plat::ProfileSectionReads program = ProgramSection();
    Settings.termType = program.String("termtype", "IBM-3278-2", 13);
    // The size is read before the model is chosen, because ModelOfTermType checks these two fields
    // when the type is IBM-DYNAMIC.
    Settings.dynamicRows = program.Int("rows", DefaultRows);
    Settings.dynamicColumns = program.Int("columns", DefaultColumns);
    UseTerminalModel(ModelOfTermType(Settings.termType));
}

TerminalModel ModelOfTermType(std::string& termType) {
    if (MatchesWord(termType, "IBM-DYNAMIC", 11)) {
        const std::string problem =
            DynamicSizeProblem(Settings.dynamicRows, Settings.dynamicColumns);
        if (!problem.empty()) {
            MessageLogAppendQuiet(("rows=" + std::to_string(Settings.dynamicRows) +
                                   " columns=" + std::to_string(Settings.dynamicColumns) + ": " +
                                   problem + "; 24 x 80 is used")
                                      .c_str());
            // Putting the default size back lets the same check inside ParseTerminalType pass, so
            // the type stays IBM-DYNAMIC instead of ending as IBM-3278-2.
            Settings.dynamicRows = DefaultRows;
            Settings.dynamicColumns = DefaultColumns;
        }
    }
    const auto model = ParseTerminalType(termType, Settings.dynamicRows, Settings.dynamicColumns);
    // A model that can change its size is returned as parsed, and the caller's text takes the
    // parser's spelling. Fixed-size models go on below and, apart from IBM-3278-2, keep the name
    // as typed: "ibm-3278-4" stays in lower case with 43 rows.
    if (model && !model->fixedSize) {
        termType = model->name;
        return *model;
    }
    // Any other name that begins like a basic model is that model, as typed.
    TerminalModel basic;
    if (model) {
        // A basic model by its whole name: its size, and IBM-3278-2 as the program spells it.
        basic.alternateRows = model->alternateRows;
        if (basic.alternateRows == DefaultRows) termType = "IBM-3278-2";
    } else if (MatchesWord(termType, "IBM-3278-3", 10))
        basic.alternateRows = 32;
    else if (MatchesWord(termType, "IBM-3278-4", 10))
        basic.alternateRows = 43;
    else
        termType = "IBM-3278-2";
    basic.name = termType;
    return basic;
}

void ReadColours() {
    Settings.colours = ColourSet{};
    const struct {
        std::string_view key;
        plat::Colour ColourSet::*member;
    } keys[] = {
        {"BACKGROUND", &ColourSet::background},
        {"PROTDIM", &ColourSet::protectedDim},
        {"PROTBRT", &ColourSet::protectedBright},
        {"UNPROTDIM", &ColourSet::unprotectedDim},
        {"UNPROTBRT", &ColourSet::unprotectedBright},
        {"BLUE", &ColourSet::blue},
        {"RED", &ColourSet::red},
        {"PINK", &ColourSet::pink},
        {"GREEN", &ColourSet::green},
        {"TURQUOISE", &ColourSet::turquoise},
        {"YELLOW", &ColourSet::yellow},
        {"WHITE", &ColourSet::white},
    };
    const plat::ProfileSectionReads program = ProgramSection();
    for (const auto& k : keys) {
        plat::Colour colour = 0;
        // The fallback text "bad" has no comma, so a missing key fails to parse just like a
        // malformed one, and both leave the built-in colour in place.
        if (ParseColourTriple(program.String(k.key, "bad", 12), colour) == 0)
            Settings.colours.*k.member = colour;
    }
}

void ReadSwitches() {
    const plat::ProfileSectionReads program = ProgramSection();
    // The button lines are numbers, but the other switches stay as text, for IsYes and IsOn to
    // test by their first letters.
    Settings.buttonLine1 = program.Int("BUTTON LINE 1", 1);
    Settings.buttonLine2 = program.Int("BUTTON LINE 2", 0);
    Settings.beep = program.String("BEEP", "on", 4);
    Settings.exitOnClose = program.String("EXITONCLOSE", "no", 4);
    Settings.yaleNulls = program.String("YALENULLS", "on", 4);
    Settings.underlineInput = program.String("UNDERLINEINPUT", "yes", 4);
    Settings.autoReconnect = program.String("AUTORECONNECT", "no", 4);
}

void ReadCodePageSetting(const std::string& chosen) {
    const std::string number = chosen.empty() ? ReadKey("CODEPAGE", DefaultCodePage, 16) : chosen;
    std::string error;
    // A chosen page that is refused does not fall back to the CODEPAGE key: Settings.codePage
    // keeps its earlier value, "1047" in a fresh record.
    if (SelectCodePage(number, error)) {
        Settings.codePage = number;
        return;
    }
    MessageLogAppendQuiet(error + " - using code page " + Settings.codePage);
}

void ReadLanguageSetting() {
    Settings.languageFile = ReadKey("LANGUAGEFILE", BuiltInLanguageName(), 128);
    if (!NamesBuiltInLanguage(Settings.languageFile)) LoadLanguageFile(Settings.languageFile);
}

bool IsValidLuName(const std::string& name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '@' && c != '#' && c != '$')
            return false;
    return true;
}

void ReadSessionSettings() {
    const plat::ProfileSectionReads program = ProgramSection();
    const std::string tn3270e = program.String("TN3270E", "yes", 8);
    // Only a text beginning with "no" switches TN3270E off; anything else, a misspelling included,
    // leaves it on.
    Settings.tn3270e = !MatchesWord(tn3270e, "no", 2);
    // Read with room for more than 8 characters, so that an overlong name is refused below rather
    // than cut to a different name that would pass.
    std::string lu = program.String("LUNAME", "", 64);
    for (char& c : lu)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!lu.empty() && !IsValidLuName(lu)) {
        MessageLogAppendQuiet("LUNAME=" + lu +
                              " is not an LU name (1 to 8 letters or digits); "
                              "any LU is asked for");
        lu.clear();
    }
    Settings.luName = lu;
    const std::string security = program.String("SECURITY", "none", 16);
    if (!ParseSecurity(security, Settings.security)) {
        // A mistyped wish for security must not end in a session in the clear.
        MessageLogAppendQuiet("SECURITY=" + security +
                              " is not none, tls or starttls; tls is used");
        Settings.security = Security::Tls;
    }
    Settings.caFile = program.String("CAFILE", "", 1024);
    Settings.certFile = program.String("CERTFILE", "", 1024);
    Settings.keyFile = program.String("KEYFILE", "", 1024);
}

void ReadHostSettings() {
    ReadSessionSettings();
    if (!commandLineSession.luName.empty()) Settings.luName = commandLineSession.luName;
    // The security has to be final before the port is chosen below, since DefaultPort depends on
    // it.
    if (commandLineSession.security) Settings.security = *commandLineSession.security;
    if (!commandLineSession.caFile.empty()) Settings.caFile = commandLineSession.caFile;
    if (MatchesWord(Settings.autoConnect, "auto", 4)) {
        Settings.autoConnect = "yes";
        if (!commandLinePort) Settings.port = DefaultPort(Settings.security);
        return;
    }
    const plat::ProfileSectionReads program = ProgramSection();
    Settings.hostName = program.String("HOSTNAME", PlaceholderHostName, 79);
    // A PORT in the file wins over the default for the security; only its low 16 bits are kept.
    Settings.port = static_cast<std::uint16_t>(program.Int("PORT", DefaultPort(Settings.security)));
    Settings.autoConnect = program.String("AUTOCONNECT", "no", 4);
}

void ReadAllSettings(const RunOptions& options) {
    // Kept before any step runs, because ReadHostSettings takes no argument and finds the options
    // here.
    commandLineSession = options;
    Settings.iniPath =
        options.iniDirectory.empty() ? LocateIniFile() : IniFileIn(options.iniDirectory);
    // Every key below comes from one reading of the file.
    const plat::ProfileReadScope oneReading;
    if (!options.host.empty()) ApplyCommandLineHost(options);
    ReadFontSection();
    ReadTermType();
    // The option replaces the INI file's type after ReadTermType has applied it, so the model and
    // geometry are set a second time. The 0 of an unset option leaves the file's type in force.
    if (options.model >= 2 && options.model <= 5) {
        Settings.termType = "IBM-3278-" + std::to_string(options.model);
        UseTerminalModel(ModelOfTermType(Settings.termType));
    }
    ReadColours();
    ReadSwitches();
    ReadCodePageSetting(options.codePage);
    ReadLanguageSetting();
    ReadHostSettings();
}

void ReadAllSettings(const std::string& commandLine) {
    ReadAllSettings(RunOptionsFromText(commandLine));
}

void ResetSettings() {
    // Copied from defaults kept for it: the strings keep their room instead
    // of a fresh record's allocations being moved in.
    static const SettingsRecord defaults;
    Settings = defaults;
    commandLinePort = false;
    // Without this, ReadHostSettings called on its own would still lay the previous run's LU name,
    // security or CA file over the INI values.
    commandLineSession = RunOptions{};
    WindowCaption.clear();
}
