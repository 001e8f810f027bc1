// The process-wide platform: the application object and the program's
// command line as one text.
#pragma once

#include <string>

namespace plat {

// Creates the application object once; later calls do nothing.
void StartApplication(int& argc, char** argv);
// The arguments after the program name, joined by single blanks.
std::string CommandLineText(int argc, char** argv);

} // namespace plat
