// The real program run with argument lists: what it prints and its exit code.
#include "support/program_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* Hint = "Try 'mrx3270 --help' for more information.\n";

TEST(CommandLineRun, OutcomesAndExitCodes) {
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out; // the start of standard output
        const char* err; // all of standard error, hint aside
    } cases[] = {
        {{"--help"}, 0, "Usage: mrx3270 [OPTIONS] [HOST [PORT]]\n", ""},
        {{"--version"}, 0, "mrx3270 1.0\n", ""},
        {{"hostA", "--help"}, 0, "Usage: mrx3270", ""},
        {{"--bogus"}, 2, "", "mrx3270: unknown option '--bogus'\n"},
        {{"-x", "hostA"}, 2, "", "mrx3270: unknown option '-x'\n"},
        {{"--model", "6"},
         2,
         "",
         "mrx3270: bad value '6' for --model: the model is 2, 3, 4 or 5\n"},
        {{"--model"}, 2, "", "mrx3270: option --model needs a value\n"},
        {{"--tls=yes"}, 2, "", "mrx3270: option --tls takes no value\n"},
        {{"--codepage", "1250"},
         2,
         "",
         "mrx3270: unknown code page '1250' for --codepage: one of 037, 273, 277, 278, 280, 284, "
         "285, 297, 500, 871, 1047, 1140 to 1149\n"},
        {{"--ini", "/nonexistent/dir"},
         2,
         "",
         "mrx3270: bad value '/nonexistent/dir' for --ini: not a directory\n"},
        {{"--tls", "--starttls"}, 2, "", "mrx3270: --tls and --starttls exclude each other\n"},
        {{"hostA", "23", "extra"},
         2,
         "",
         "mrx3270: too many arguments: 'extra' after HOST and PORT\n"},
        {{"hostA:0"}, 2, "", "mrx3270: bad port '0' in 'hostA:0': a number from 1 to 65535\n"},
        {{"hostA:23", "24"},
         2,
         "",
         "mrx3270: the port is given twice: in 'hostA:23' and as '24'\n"},
        {{"[::1"},
         2,
         "",
         "mrx3270: bad host '[::1': an IPv6 address is written [ADDRESS] or [ADDRESS]:PORT\n"},
        // Qt takes its own options first: the program sees only what is left.
        {{"-platform", "offscreen", "--model", "6"},
         2,
         "",
         "mrx3270: bad value '6' for --model: the model is 2, 3, 4 or 5\n"},
    };
    for (const auto& c : cases) {
        const std::string label = testing::PrintToString(c.arguments);
        const ProgramRun run = RunProgram(c.arguments, {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(run.exitCode, c.exitCode) << label << run.err;
        EXPECT_EQ(run.out.substr(0, std::string(c.out).size()), c.out) << label;
        if (c.exitCode == 0) {
            EXPECT_EQ(run.err, "") << label;
        } else {
            EXPECT_EQ(run.out, "") << label;
            // Qt may warn about its runtime directory before the program speaks.
            const std::size_t at = run.err.find("mrx3270: ");
            ASSERT_NE(at, std::string::npos) << label << run.err;
            EXPECT_EQ(run.err.substr(at), std::string(c.err) + Hint) << label;
        }
    }
}

// An X server of its own, for the options only the X platform knows.
class XServer {
  public:
    XServer() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(CommandLineRun, DisplayOptionIsQtsNotTheHost) {
    XServer server;
    if (server.Display().empty()) GTEST_SKIP() << "needs Xvfb";
    // Before, "-display" was taken as the host; now Qt takes it and its value.
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=xcb", "DISPLAY="};
    // The X platform's keymap reader bounds its strndup calls by length, which
    // the sanitizer's strict string checks take for an overrun.
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        environment.push_back("ASAN_OPTIONS=" + std::string(options) + ":strict_string_checks=0");
    const ProgramRun run =
        RunProgram({"-display", server.Display(), "--model", "6"}, environment);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("mrx3270: bad value '6' for --model"), std::string::npos) << run.err;
}

} // namespace
