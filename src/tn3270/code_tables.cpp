// Placeholder until the code tables land.
#include "tn3270/code_tables.h"

CodeTableSet CodeTables;
const std::array<std::uint8_t, 64> AddressCode{};

void LoadLanguageFile(const std::string&) {}
int CheckLanguageFile(const std::string&) { return -1; }
void RestoreBuiltInTables() {}
bool SelectLanguage(const std::string&) { return false; }
bool NamesBuiltInLanguage(const std::string&) { return true; }
