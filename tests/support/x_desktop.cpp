/*
 * Starts a private X server and window manager, runs this same test binary on them with a filter,
 * and hands back its output. Each stage waits for the one before: the server reports its display
 * number through a pipe, and the window manager is polled until it has announced itself. Both
 * helpers are stopped before the result is returned.
 */
#include "support/x_desktop.h"

#include "support/command_output.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with its output thrown away; keepFd stays open in it.
pid_t Spawn(const std::vector<std::string>& args, const std::string& display, int keepFd = -1) {
    const pid_t pid = fork();
    // The parent leaves here, with the child's pid or with -1 when fork failed; Stop ignores the
    // latter.
    if (pid != 0) return pid;
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    // The child would otherwise inherit the test program's open files and sockets and hold them
    // open as long as it runs.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid) {
    // Needed for more than tidiness: kill with -1 would signal every process this user may signal,
    // and with 0 the test's own group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// The display number Xvfb writes once it accepts clients.
std::string ReadDisplay(int fd) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    // Reads single bytes up to the newline, waiting at most ten seconds for each. "99" and a
    // newline give ":99"; a timeout or end of file before any digit gives an empty string.
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    return number.empty() ? std::string() : ":" + number;
}

bool WaitForWindowManager(const std::string& display) {
    // Up to 100 tries with 100 ms between them, so about ten seconds and the time xprop takes. The
    // property names a window only once a window manager has taken over the root window.
    for (int i = 0; i < 100; ++i) {
        const std::string out = CommandOutput("DISPLAY=" + display +
                                              " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        if (out.find("window id") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string ThisProgram() {
    std::array<char, 4096> path{};
    // readlink adds no terminating NUL, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

// The keymap reader of the X platform bounds its strndup calls by length, not
// by a terminating NUL, which the sanitizer's strict string checks take for
// an overrun: the X run keeps every other check.
std::string SanitizerOptions() {
    const char* options = std::getenv("ASAN_OPTIONS");
    if (!options) return {};
    // Ends with a space because it is pasted directly in front of the command.
    return "ASAN_OPTIONS='" + std::string(options) + ":strict_string_checks=0' ";
}

} // namespace

void ExpectPassOnXDesktop(const std::string& filter) {
    // Keeps the run on the desktop from starting a further desktop of its own.
    if (OnXServer()) GTEST_SKIP() << "already on an X server";
    const XDesktopRun run = RunTestsOnXDesktop(filter);
    if (!run.ran) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Skipped tests leave the exit code at 0, so they have to be looked for in the output. A
    // filter that also matches the calling test fails here, as that test skips itself on the X
    // server.
    EXPECT_EQ(run.output.find("SKIPPED"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ]"), std::string::npos) << run.output;
}

bool OnXServer() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

XDesktopRun RunTestsOnXDesktop(const std::string& filter) {
    XDesktopRun run;
    if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xprop"))
        return run;
    run.ran = true; // from here on, a desktop that does not come up is a failure
    int fds[2];
    if (pipe(fds) != 0) return run;
    // The server is told the pipe's descriptor by number, so that one must stay open in it.
    const pid_t server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                "1280x1024x24", "-nolisten", "tcp"},
                               "", fds[1]);
    // With the parent's copy closed, a server that exits early gives end of file at once instead
    // of the full wait in ReadDisplay.
    close(fds[1]);
    const std::string display = ReadDisplay(fds[0]);
    close(fds[0]);
    pid_t manager = -1;
    if (!display.empty()) {
        manager = Spawn({"openbox", "--sm-disable"}, display);
        if (WaitForWindowManager(display)) {
            // The single quotes keep the shell from expanding a '*' in the filter.
            run.output =
                CommandOutput("DISPLAY=" + display + " QT_QPA_PLATFORM=xcb " + SanitizerOptions() +
                                  "'" + ThisProgram() + "' --gtest_filter='" + filter + "' 2>&1",
                              run.exitCode);
        } else {
            run.output = "the window manager did not start";
        }
    } else {
        run.output = "Xvfb did not start";
    }
    // The manager goes first, while its server still runs. Without a display it is still -1 and
    // nothing is done.
    Stop(manager);
    Stop(server);
    return run;
}
