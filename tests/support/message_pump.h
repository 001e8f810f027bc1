// Runs the program's message loop from a test.
#pragma once

#include <functional>

// Delivers messages, timers and socket events until the condition holds;
// false when it still does not hold after the time limit.
bool PumpMessagesUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Delivers messages for the given time.
void PumpMessagesFor(int milliseconds);
