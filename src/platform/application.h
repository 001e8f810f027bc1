// The process-wide platform: the application object and the program's
// command line as one text.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Creates the application object once; later calls do nothing.
void StartApplication(int& argc, char** argv);
// The arguments after the program name, joined by single blanks.
std::string CommandLineText(int argc, char** argv);
// The arguments after the program name, each on its own.
std::vector<std::string> Arguments(int argc, char** argv);

} // namespace plat
