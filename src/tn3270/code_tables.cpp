// Placeholder until the code tables land.
#include "tn3270/code_tables.h"

#include "shell/settings.h"

// Defines the shared code tables and accepts a language choice only when MatchesWord matches it to
// the built-in name; a refused choice leaves Settings.languageFile as it was.
CodeTableSet CodeTables;
const std::array<std::uint8_t, 64> AddressCode{};

void LoadLanguageFile(const std::string&) {}
int CheckLanguageFile(const std::string&) { return -1; }
void RestoreBuiltInTables() {}
bool NamesBuiltInLanguage(const std::string& name) { return MatchesWord(name, "English(U.S.)", 13); }
bool SelectLanguage(const std::string& candidate) {
    if (!NamesBuiltInLanguage(candidate)) return false;
    Settings.languageFile = candidate;
    return true;
}
