// The event loop without a window: work handed over from other threads,
// readable descriptors, repeating timers and waits that keep the loop
// running. A program without widgets runs on these alone.
#pragma once

#include <functional>

namespace plat {

// Creates a Qt Core application object once (no widgets, no display);
// later calls, and calls after StartApplication, do nothing.
void StartCoreApplication(int& argc, char** argv);

// Runs 'work' on the main thread from the event loop; callable from any
// thread.
void PostToMainLoop(std::function<void()> work);

// Calls 'readable' whenever the descriptor has data or an end to read,
// until StopWatchingDescriptor. One watch per descriptor.
void WatchDescriptor(int fd, std::function<void()> readable);
void StopWatchingDescriptor(int fd);

// Calls 'work' once after 'milliseconds', from the event loop.
void RunLater(int milliseconds, std::function<void()> work);

// Calls 'tick' every 'milliseconds' until StopRepeating(id); returns the id.
int RepeatEvery(int milliseconds, std::function<void()> tick);
void StopRepeating(int id);

// Keeps the event loop running until ready() holds (true) or the time is
// up, or the program is quitting (false). 0 or less: no time limit.
bool DispatchUntil(const std::function<bool()>& ready, int timeLimitMs);

} // namespace plat
