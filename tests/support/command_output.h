// What a shell command writes on its standard output (for tools such as
// pdftotext and pdfimages that read back the program's files).
#pragma once

#include <string>

std::string CommandOutput(const std::string& command);
