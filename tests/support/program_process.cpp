/*
 * Forks the program under test with its two output streams on pipes and collects what it writes
 * while waiting for it to end. One loop both empties the pipes and looks at the child, because a
 * child that fills a pipe nobody reads would block and never exit.
 */
#include "support/program_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

// Needs a non-blocking descriptor: an empty pipe then gives -1 and end of file gives 0, and both
// end the loop.
void Drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        into.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment,
                      const std::function<bool()>& stopWhen, int timeoutMs) {
    ProgramRun run;
    int out[2], err[2];
    // The pipe ends close at exec, but the copies that dup2 puts on 1 and 2 do not carry the flag
    // and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (const std::string& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        static std::string program = MRX_PROGRAM_PATH;
        argv.push_back(program.data());
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    bool ended = false;
    while (!ended) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        ::poll(fds, 2, 20);
        Drain(out[0], run.out);
        Drain(err[0], run.err);
        // WNOHANG gives 0 while the child still runs, and its pid once it is reaped.
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (ended) break;
        if ((stopWhen && stopWhen()) || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
            run.stopped = true;
            ended = true;
        }
    }
    // Picks up what the child wrote between the last round's read and its end.
    Drain(out[0], run.out);
    Drain(err[0], run.err);
    ::close(out[0]);
    ::close(err[0]);
    // A child that died of a signal of its own keeps exitCode -1 with stopped false.
    if (!run.stopped && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}
