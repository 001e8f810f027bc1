/*
 * Holds the program's texts in a map that is built on first use, and hands out copies cut to a
 * size the caller gives. Texts 5 and 16 to 19 have no name in StringId, so a search for names
 * alone does not show whether they are used.
 */
#include "resources/strings.h"

#include <map>

namespace {

// Trailing blanks are part of the texts.
const std::map<int, std::string>& Table() {
    static const std::map<int, std::string> table = {
        {1, "Version 1.0 2026-12-22"},
        {2, "Window creation failed!                   "},
        {3, "Error registering window class            "},
        {4, "mrx3270.hlp"},
        {5, "Transparent print in progress - please wait      "},
        {6, "Do you really want to close your Telnet session?            "},
        {7, "Language file not found.                    "},
        {8, "English(U.S.)"},
        {9, "Clipboard could not be opened.              "},
        {10, "Unable to open language file - using default table"},
        {11, "Error reading language file - using default table"},
        {12, "MRX3270"},
        {13, "3270 terminal type negotiation successful"},
        {14, "Attempting 3270 terminal type negotiation"},
        {15, "Protocol error: unexpected EOR"},
        {16, "this is a sample of unprotected dim"},
        {17, "unprotected bright data will appear in this colour"},
        {18, "this text is a sample of protected dim"},
        {19, "protected bright fields will appear this way"},
        {20, "Sorry! Files must be written to the A: drive."},
    };
    return table;
}

} // namespace

std::string LoadString(int id, int size) {
    auto it = Table().find(id);
    // The size test must come before the subtraction below: with size 0, size - 1 would turn into
    // a huge unsigned count and return the whole text.
    if (it == Table().end() || size <= 0) return {};
    // The size counts a terminator, as for a C buffer: text 12, "MRX3270", with size 4 gives
    // "MRX", and size 1 gives "".
    return it->second.substr(0, static_cast<std::size_t>(size - 1));
}
