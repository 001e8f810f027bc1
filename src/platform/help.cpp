// Placeholder until the help viewer lands.
#include "platform/help.h"

bool WinHelp(plat::WindowHandle, const std::string&, unsigned, unsigned) { return false; }
