// A virtual X desktop for the tests that need a real X server and window
// manager (activation by a click, the focus, the lock keys): Xvfb with
// openbox, on which this test program runs again with the xcb platform.
#pragma once

#include <string>

struct XDesktopRun {
    bool ran = false;   // false: Xvfb, openbox or xdotool is missing
    int exitCode = -1;  // of the test program run on the desktop
    std::string output; // what it printed
};

// Runs the tests matching the gtest filter on a new virtual desktop and
// returns once the desktop is gone again.
XDesktopRun RunTestsOnXDesktop(const std::string& filter);

// True inside such a run (or any other run on an X server).
bool OnXServer();

// The body of the offscreen test that stands for the X tests: runs them on a
// new desktop and expects them all to run and pass; skips where they are run
// directly on an X server or no desktop can be made.
void ExpectPassOnXDesktop(const std::string& filter);
