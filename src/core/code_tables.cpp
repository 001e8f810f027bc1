/*
 * Holds the working pair of translation tables, CodeTables, and switches it between the code page
 * in force and a language file. A language file is located, read and split into its two tables
 * before anything is changed, so a file that fails leaves the old pair working. Each switch also
 * sets the screen's characters, because the same display byte can stand for different characters
 * under different pages. Settings.languageFile records the choice, and SelectCodePage consults it
 * before replacing the pair.
 */
#include "core/code_tables.h"

#include "core/code_pages.h"
#include "core/message_log.h"
#include "core/settings.h"
#include "platform/character_set.h"
#include "platform/file_bytes.h"
#include "resources/strings.h"

#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// IBM code page 1047 (Latin-1, open systems) to ISO 8859-1, control codes
// included; a permutation of the 256 byte values.
constexpr std::array<std::uint8_t, 256> Cp1047ToLatin1 = {
    0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,
    0x20, 0xA0, 0xE2, 0xE4, 0xE0, 0xE1, 0xE3, 0xE5, 0xE7, 0xF1, 0xA2, 0x2E, 0x3C, 0x28, 0x2B, 0x7C,
    0x26, 0xE9, 0xEA, 0xEB, 0xE8, 0xED, 0xEE, 0xEF, 0xEC, 0xDF, 0x21, 0x24, 0x2A, 0x29, 0x3B, 0x5E,
    0x2D, 0x2F, 0xC2, 0xC4, 0xC0, 0xC1, 0xC3, 0xC5, 0xC7, 0xD1, 0xA6, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
    0xF8, 0xC9, 0xCA, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
    0xD8, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xAB, 0xBB, 0xF0, 0xFD, 0xFE, 0xB1,
    0xB0, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xAA, 0xBA, 0xE6, 0xB8, 0xC6, 0xA4,
    0xB5, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xA1, 0xBF, 0xD0, 0x5B, 0xDE, 0xAE,
    0xAC, 0xA3, 0xA5, 0xB7, 0xA9, 0xA7, 0xB6, 0xBC, 0xBD, 0xBE, 0xDD, 0xA8, 0xAF, 0x5D, 0xB4, 0xD7,
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xAD, 0xF4, 0xF6, 0xF2, 0xF3, 0xF5,
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xB9, 0xFB, 0xFC, 0xF9, 0xFA, 0xFF,
    0x5C, 0xF7, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xB2, 0xD4, 0xD6, 0xD2, 0xD3, 0xD5,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xB3, 0xDB, 0xDC, 0xD9, 0xDA, 0x9F,
};

// Swaps index and value: 0xC1 maps to 0x41, so entry 0x41 of the result is 0xC1. This is a true
// inverse only for a permutation; with a repeated value the later index would win and some entry
// would stay 0.
constexpr std::array<std::uint8_t, 256> Inverse(const std::array<std::uint8_t, 256>& table) {
    std::array<std::uint8_t, 256> inverse{};
    for (int i = 0; i < 256; ++i)
        inverse[table[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
    return inverse;
}

// With 256 entries and 256 possible values, no repeat means that every value occurs.
constexpr bool IsPermutation(const std::array<std::uint8_t, 256>& table) {
    std::array<bool, 256> seen{};
    for (std::uint8_t b : table) {
        if (seen[b]) return false;
        seen[b] = true;
    }
    return true;
}
// A mistyped entry that repeats a value stops the build here, before Inverse can lose a byte.
static_assert(IsPermutation(Cp1047ToLatin1), "the built-in table must be a permutation");

} // namespace

// The first 256 bytes translate host to display, the next 256 display to host; anything after them
// is ignored. Input that is too short leaves 'tables' untouched.
bool LanguageTablesOf(std::string_view bytes, CodeTableSet& tables) {
    if (bytes.size() < LanguageFileBytes) return false;
    std::memcpy(tables.EbcdicToAscii.data(), bytes.data(), 256);
    std::memcpy(tables.AsciiToEbcdic.data(), bytes.data() + 256, 256);
    return true;
}

namespace {

// The first bytes of a language file, as many as the tables take; no value
// when it cannot be opened.
std::optional<std::string> ReadLanguageBytes(const std::string& name) {
    return plat::ReadFileBytes(ResolveLanguageFile(name), LanguageFileBytes);
}

// The tables in force, with the display side a language file has: the
// program's ISO 8859-1.
void UseLanguageTables(const CodeTableSet& tables) {
    // Both must change together. After a euro page, byte 0xA4 would otherwise still show as the
    // euro sign, where ISO 8859-1 has the currency sign.
    CodeTables = tables;
    plat::SetScreenCharacters(plat::Latin1Characters());
}

} // namespace

const std::array<std::uint8_t, 256> BuiltInEbcdicToAscii = Cp1047ToLatin1;
// Computed at compile time, so it is ready even for code that runs during program start.
const std::array<std::uint8_t, 256> BuiltInAsciiToEbcdic = Inverse(Cp1047ToLatin1);

// Starts as the 1047 pair, so translation works before any page or language is chosen.
CodeTableSet CodeTables{Cp1047ToLatin1, Inverse(Cp1047ToLatin1)};

// The 3270 buffer-address and attribute code: an EBCDIC graphic for each
// 6-bit value.
const std::array<std::uint8_t, 64> AddressCode = {
    0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
};

// A bare name is looked for in the current directory first, then beside the INI file: "x.lng" with
// the INI file "conf/a.ini" becomes "conf/x.lng". A name with a folder is taken as given. If
// neither place has the file, the name comes back unchanged and opening it fails later.
std::string ResolveLanguageFile(const std::string& name) {
    const std::filesystem::path path(name);
    if (name.empty() || path.has_parent_path()) return name;
    // With an error code, is_regular_file answers false instead of throwing when the path cannot
    // be examined.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return name;
    if (Settings.iniPath.empty()) return name;
    const std::filesystem::path beside =
        std::filesystem::path(Settings.iniPath).parent_path() / path;
    return std::filesystem::is_regular_file(beside, error) ? beside.string() : name;
}

// Failure is reported in the message log, with different texts for a file that cannot be opened
// and one that is too short. Settings.languageFile is not changed, unlike in SelectLanguage.
void LoadLanguageFile(const std::string& name) {
    const std::optional<std::string> bytes = ReadLanguageBytes(name);
    if (!bytes) {
        MessageLogAppendQuiet(LoadString(IDS_LANGUAGE_OPEN_FAILED));
        return;
    }
    LoadLanguageBytes(*bytes);
}

void LoadLanguageBytes(std::string_view bytes) {
    // Filled separately, so short input cannot leave CodeTables half replaced.
    CodeTableSet tables;
    if (!LanguageTablesOf(bytes, tables)) {
        MessageLogAppendQuiet(LoadString(IDS_LANGUAGE_READ_FAILED));
        return;
    }
    UseLanguageTables(tables);
}

// Returns 0 for a usable file and -1 otherwise. The tables are read into a local and dropped, so
// nothing in force changes.
int CheckLanguageFile(const std::string& name) {
    const std::optional<std::string> bytes = ReadLanguageBytes(name);
    CodeTableSet tables;
    return bytes && LanguageTablesOf(*bytes, tables) ? 0 : -1;
}

// Restores the selected code page, which need not be 1047: after 1140 was selected, its tables
// come back.
void RestoreBuiltInTables() {
    const CodePage& page = CurrentCodePage();
    CodeTables = page.tables;
    plat::SetScreenCharacters(page.screenCharacters);
}

const std::string& BuiltInLanguageName() {
    // The program's strings never change: looked up once.
    static const std::string name = LoadString(IDS_BUILTIN_LANGUAGE);
    return name;
}

// SelectCodePage and SelectLanguage both decide by this test, so they agree on whether a language
// file is in force.
bool NamesBuiltInLanguage(const std::string& name) {
    const std::string& builtIn = BuiltInLanguageName();
    // Mostly the name exactly, which needs no comparison character by character.
    return name == builtIn || MatchesWord(name, builtIn.c_str(), 13);
}

// On false, the setting and the tables are as before, and the caller has to report it: no message
// is logged here.
bool SelectLanguage(const std::string& candidate) {
    if (NamesBuiltInLanguage(candidate)) {
        Settings.languageFile = candidate;
        RestoreBuiltInTables();
        return true;
    }
    const std::optional<std::string> bytes = ReadLanguageBytes(candidate);
    return bytes && SelectLanguageBytes(candidate, *bytes);
}

bool SelectLanguageBytes(const std::string& candidate, std::string_view bytes) {
    CodeTableSet tables;
    if (!LanguageTablesOf(bytes, tables)) return false;
    // Set only once the tables are known to be complete. The name is stored as given, not as
    // resolved, so the search for the file is made anew at each load.
    Settings.languageFile = candidate;
    UseLanguageTables(tables);
    return true;
}
