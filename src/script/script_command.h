// One line of the script protocol: a name and its arguments in
// parentheses, Name(a, "b c"); a string argument in double quotes takes the
// backslash escapes \n \t \r \" \\ and \xHH.
#pragma once

#include <string>
#include <vector>

struct ScriptCommand {
    std::string name; // as written
    std::vector<std::string> args;
};

// False with the reason in 'error' when the line is not a command.
bool ParseScriptCommand(const std::string& line, ScriptCommand& command, std::string& error);

// Whole decimal number within [low, high]; false otherwise.
bool ParseBoundedInt(const std::string& text, int low, int high, int& value);
// Whether two names are the same, letter case ignored.
bool SameName(const std::string& a, const char* b);
