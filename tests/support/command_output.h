// What a shell command writes on its standard output (for tools such as
// pdftotext and pdfimages that read back the program's files).
#pragma once

#include <string>

std::string CommandOutput(const std::string& command);
// The same, with the command's exit code (-1 when it did not exit).
std::string CommandOutput(const std::string& command, int& exitCode);
