// The host code pages on offer. Their translation tables come from the
// system's iconv conversions when a page is selected; 1047 is also built in.
#pragma once

#include "core/code_tables.h"
#include "platform/character_set.h"

#include <string>
#include <vector>

inline constexpr const char* DefaultCodePage = "1047";

// The page numbers in the order the Options dialog lists them.
const std::vector<std::string>& HostCodePages();
bool IsHostCodePage(const std::string& number);

struct CodePage {
    CodeTableSet tables;
    plat::CharacterTable screenCharacters{}; // the character each display byte stands for
};

struct CodePageBuild {
    bool built = false;
    std::string error; // why the page could not be built
    CodePage page;
};

// The page's tables as the system converts them: each host byte to its
// character, and that character to its byte of ISO 8859-1 (ISO 8859-15 for
// the euro pages); the result must be a permutation of all 256 bytes.
CodePageBuild BuildCodePage(const std::string& number);

// Makes the page the one in force (and its tables the working pair unless a
// language file overrides them). False with the reason when the page cannot
// be built; everything then stays as it was.
bool SelectCodePage(const std::string& number, std::string& error);
// Back to the built-in 1047 (for a new run and for each test).
void ResetCodePage();
// The page in force.
const CodePage& CurrentCodePage();
const std::string& CurrentCodePageNumber();
