// EBCDIC (code page 1047) to ISO 8859-1 and back, the buffer-address code
// table, and language files that replace the translation pair.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct CodeTableSet {
    std::array<std::uint8_t, 256> EbcdicToAscii{};
    std::array<std::uint8_t, 256> AsciiToEbcdic{};
};
extern CodeTableSet CodeTables;
extern const std::array<std::uint8_t, 256> BuiltInEbcdicToAscii;
extern const std::array<std::uint8_t, 256> BuiltInAsciiToEbcdic;
extern const std::array<std::uint8_t, 64> AddressCode;

// A language file holds the two tables back to back; more bytes are ignored.
inline constexpr int LanguageFileBytes = 512;

void LoadLanguageFile(const std::string& name);
int CheckLanguageFile(const std::string& name);
// The same on a file's bytes already read: the tables they hold (false when
// they are too few), a load with the same messages, a selection by that name.
bool LanguageTablesOf(std::string_view bytes, CodeTableSet& tables);
void LoadLanguageBytes(std::string_view bytes);
// The host code page's pair (1047 unless another page is selected).
void RestoreBuiltInTables();
bool SelectLanguage(const std::string& candidate);
bool SelectLanguageBytes(const std::string& candidate, std::string_view bytes);
// The name of the built-in tables ("English(U.S.)"), and whether a name is it.
const std::string& BuiltInLanguageName();
bool NamesBuiltInLanguage(const std::string& name);
// Where a language file name is opened: a name with a directory as it is,
// a bare name in the current directory, else beside the INI file.
std::string ResolveLanguageFile(const std::string& name);
