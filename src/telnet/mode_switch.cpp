// Placeholder until the mode switch lands.
#include "telnet/mode_switch.h"

void CheckModeSwitch() {}
