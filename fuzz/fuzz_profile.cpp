// Any bytes as the INI file, and a command line, through the reading of
// the settings on the protocol core alone: the profile reader, the parsing
// of colours, numbers, switches, the font section and the terminal type, the
// language file it names. Then a key written into the same file must read
// back and leave every other key as it was. The file's bytes go in and come
// out as its reading and its atomic write hand them on, from memory.
//
// Input: one byte n (n % 64 bytes of command line follow; bit 6: also the
// write check), then the INI file.
#include "core_harness.h"

#include "core/code_pages.h"
#include "core/code_tables.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "platform/profile.h"

#include <optional>
#include <strings.h>
#include <vector>

namespace {

struct KeyRef {
    std::string_view section;
    std::string_view key;
};
// Grouped by section: the reading remembers the section asked for last.
constexpr KeyRef Keys[] = {
    {"MRX3270", "HOSTNAME"},   {"MRX3270", "PORT"},     {"MRX3270", "termtype"},
    {"MRX3270", "BACKGROUND"}, {"MRX3270", "BEEP"},     {"MRX3270", "LANGUAGEFILE"},
    {"MRX3270", "windowleft"}, {"MRX3270", "device"},   {"MRX3270", "rows"},
    {"MRX3270", "columns"},    {"fontdata", "height"},  {"fontdata", "fontname"},
    {"fontdata", "italic"},    {"windows", "spooler"},
};

// Outside 3270 mode a basic IBM-3278-3 or -4 (kept as typed when it begins
// so) shows its one size and every other type 24 x 80; each type but the
// basic ones keeps its alternate size, IBM-DYNAMIC the one of rows and
// columns within the limits.
void CheckTerminalType() {
    const SettingsRecord& s = Settings;
    const TerminalModel& m = Terminal.model;
    if (s.termType.size() > 12) fuzz::Fail("start-up", "termType longer than 12");
    int rows = 24, alternateRows = 24, alternateColumns = 80;
    bool known = false;
    for (const char* name : TerminalTypeNames)
        known = known || s.termType == name;
    if (s.termType == "IBM-DYNAMIC") {
        if (s.dynamicRows < 24 || s.dynamicColumns < 80 ||
            static_cast<long>(s.dynamicRows) * s.dynamicColumns > 16383)
            fuzz::Fail("start-up", "dynamic size " + std::to_string(s.dynamicRows) + " x " +
                                       std::to_string(s.dynamicColumns) + " kept");
        alternateRows = s.dynamicRows;
        alternateColumns = s.dynamicColumns;
    } else if (known && s.termType != "IBM-3278-2" && s.termType != "IBM-3278-3" &&
               s.termType != "IBM-3278-4") {
        constexpr int Sizes[4][2] = {{24, 80}, {32, 80}, {43, 80}, {27, 132}};
        const int model = s.termType[9] - '2';
        alternateRows = Sizes[model][0];
        alternateColumns = Sizes[model][1];
    } else {
        const bool model3 = ::strncasecmp(s.termType.c_str(), "IBM-3278-3", 10) == 0;
        const bool model4 = ::strncasecmp(s.termType.c_str(), "IBM-3278-4", 10) == 0;
        if (!model3 && !model4 && s.termType != "IBM-3278-2")
            fuzz::Fail("start-up", "termType \"" + s.termType + "\" kept");
        rows = alternateRows = model3 ? 32 : model4 ? 43 : 24;
        if (!m.fixedSize) fuzz::Fail("start-up", "a basic type that changes its size");
    }
    if (Screen.ScreenRows != rows || Screen.ScreenColumns != 80)
        fuzz::Fail("start-up", "rows do not follow termType");
    if (m.alternateRows != alternateRows || m.alternateColumns != alternateColumns)
        fuzz::Fail("start-up", "alternate size does not follow termType");
}

void CheckSettings() {
    const SettingsRecord& s = Settings;
    if (s.hostName.size() > 79) fuzz::Fail("start-up", "hostName longer than 79");
    if (s.languageFile.size() > 127) fuzz::Fail("start-up", "languageFile longer than 127");
    if (s.font.lfFaceName.size() > 31) fuzz::Fail("start-up", "face name longer than 31");
    if (s.beep.size() > 3 || s.exitOnClose.size() > 3 || s.yaleNulls.size() > 3)
        fuzz::Fail("start-up", "a switch longer than 3");
    CheckTerminalType();
    if (s.font.lfItalic != 0 && s.font.lfItalic != 1) fuzz::Fail("start-up", "lfItalic not 0/1");
}

// The keys as the reading in force gives them, into values (their buffers
// reused): each section's run of keys through one lookup of the section, as
// the settings read theirs.
void ReadKeys(const std::string& ini, std::vector<std::string>& values) {
    values.resize(std::size(Keys));
    for (std::size_t i = 0; i < std::size(Keys);) {
        const plat::ProfileSectionReads reads(Keys[i].section, ini);
        const std::string_view section = Keys[i].section;
        for (; i < std::size(Keys) && Keys[i].section == section; ++i)
            values[i] = reads.String(Keys[i].key, "\x01", 256);
    }
}

// The write on the file's bytes as a write of the file makes them, then read
// as the file would be read. Called while the reading of the text is in
// force, and each edit is made while the reading of its bytes is, so that no
// bytes are parsed twice.
void CheckWriteLeavesOthers(const std::string& ini, std::string_view text,
                            const std::vector<std::string>& before) {
    static std::vector<std::string> after;
    static const std::vector<plat::ProfileEntry> probe = {{"FUZZPROBE", "value 17"}};
    static const std::vector<plat::ProfileEntry> removal = {{"FUZZPROBE", std::nullopt}};
    static const std::string section = "MRX3270";
    // The probe as the text itself reads (its reading is in force here).
    const std::string probeBefore =
        plat::GetPrivateProfileString("MRX3270", "FUZZPROBE", "gone", 64, ini);
    const std::optional<std::string> written = plat::EditedProfileBytes(text, section, probe);
    if (!written) fuzz::Fail("a profile write", "setting a new key changed nothing");
    std::optional<std::string> removed;
    {
        const plat::ProfileReadScope fromMemory(ini, *written);
        if (plat::GetPrivateProfileString("MRX3270", "FUZZPROBE", "", 64, ini) != "value 17")
            fuzz::Fail("a profile write", "the written key does not read back");
        ReadKeys(ini, after);
        for (std::size_t i = 0; i < std::size(Keys); ++i)
            if (after[i] != before[i])
                fuzz::Fail("a profile write", "key " + std::string(Keys[i].key) +
                                                  " changed from \"" + before[i] + "\" to \"" +
                                                  after[i] + "\"");
        removed = plat::EditedProfileBytes(*written, section, removal);
    }
    if (!removed) fuzz::Fail("a profile write", "removing the key changed nothing");
    // The reading is a function of the bytes alone: when the removal gives
    // back the text's own bytes, the text's reading is theirs.
    if (*removed == text) {
        if (probeBefore != "gone") fuzz::Fail("a profile write", "the removed key is still there");
        return;
    }
    const plat::ProfileReadScope fromMemory(ini, *removed);
    if (plat::GetPrivateProfileString("MRX3270", "FUZZPROBE", "gone", 64, ini) != "gone")
        fuzz::Fail("a profile write", "the removed key is still there");
}

// What the reading of the settings can change, fresh for each input: the
// settings, the message log, the terminal model and the screen's size, the
// code page and the tables a language file loads. It reaches no other state
// (screen contents, telnet, TN3270E, printing), so the whole core is reset
// only once, before the first input.
void ResetSettingsState() {
    static bool coreReset = false;
    if (!coreReset) {
        fuzz::ResetCore(24);
        coreReset = true;
    }
    static const std::string iniPath = fuzz::ScratchDirectory() + "/MRX3270.ini";
    ResetSettings();
    ResetMessageLog();
    ResetTerminalState();
    ResetCodePage();
    RestoreBuiltInTables();
    Settings.iniPath = iniPath;
    Settings.termType = "IBM-3278-2";
    SetScreenGeometry(24);
    MessageLog.LinePendingLength = 0;
    MessageLog.LineInputLength = -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t first = in.Byte();
    const std::size_t commandLength = first % 64u;
    const bool writeCheck = first & 64; // a write and a removal: half the inputs
    const std::uint8_t* bytes = nullptr;
    const std::size_t n = in.Take(commandLength, bytes);
    std::string commandLine(reinterpret_cast<const char*>(bytes), n);
    for (char& c : commandLine)
        if (c == '\0') c = ' ';
    in.Take(size, bytes);
    const std::string_view iniText(reinterpret_cast<const char*>(bytes),
                                   static_cast<std::size_t>(data + size - bytes));

    static const std::string ini = fuzz::ScratchDirectory() + "/MRX3270.ini";
    ResetSettingsState();
    static std::vector<std::string> keys;
    // The INI file as its reading hands it on; the directory as the
    // environment or the current directory gives it (the scratch one).
    const plat::ProfileReadScope fromMemory(ini, iniText);
    RunOptions options = RunOptionsFromText(commandLine);
    options.iniDirectory = fuzz::ScratchDirectory();
    ReadAllSettings(options);
    if (writeCheck) ReadKeys(ini, keys);
    CheckSettings();
    fuzz::CheckModelInvariants("start-up");
    if (writeCheck) CheckWriteLeavesOthers(ini, iniText, keys);

    plat::Colour colour = 0;
    const std::string_view sample = iniText.substr(0, 40);
    int commas = 0;
    for (char c : sample)
        commas += c == ',';
    if ((ParseColourTriple(sample, colour) == 0) != (commas == 2))
        fuzz::Fail("ParseColourTriple", "accepted a text without exactly two commas");
    (void)ParseDecimal(sample);
    return 0;
}
