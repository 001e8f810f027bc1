// The program's string table, texts 1 to 20, loaded by number.
#pragma once

#include <string>

// Returns at most size - 1 characters; an unknown number gives "".
std::string LoadString(int id, int size = 256);

enum StringId : int {
    IDS_VERSION = 1,
    IDS_WINDOW_CREATION_FAILED = 2,
    IDS_REGISTER_CLASS_FAILED = 3,
    IDS_HELP_FILE = 4,
    IDS_CLOSE_SESSION = 6,
    IDS_LANGUAGE_NOT_FOUND = 7,
    IDS_BUILTIN_LANGUAGE = 8,
    IDS_CLIPBOARD_FAILED = 9,
    IDS_LANGUAGE_OPEN_FAILED = 10,
    IDS_LANGUAGE_READ_FAILED = 11,
    IDS_SHORT_TITLE = 12,
    IDS_NEGOTIATION_SUCCESSFUL = 13,
    IDS_ATTEMPTING_NEGOTIATION = 14,
    IDS_UNEXPECTED_EOR = 15,
    IDS_FORCE_TO_A = 20,
};
