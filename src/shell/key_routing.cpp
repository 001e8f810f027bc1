// Placeholder until key routing lands.
#include "shell/key_routing.h"

KeyRoutingState KeyRouting;

void QueueKeyAction(std::uint16_t) {}
void KeyboardReset() {}
bool RouteKey(unsigned, plat::WParam, plat::LParam) { return false; }
bool RouteButton(int) { return false; }
