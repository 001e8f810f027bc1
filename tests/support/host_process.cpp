/*
 * Runs the demo host as a child for the lifetime of a DemoHostProcess object. The constructor
 * blocks until the host has printed its port lines or a read gives up, so the ports are known when
 * it returns. After that only standard error is read, whenever Log is called, and the destructor
 * ends the child.
 */
#include "support/host_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads one line from fd, waiting at most five seconds for each byte.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 5000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        line.push_back(c);
    // At end of file or after a timeout this is the part read so far, perhaps empty.
    return line;
}

// Gives 0 for a line without the prefix, so a host that failed to start leaves its port at 0.
int PortOf(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0 ? std::atoi(line.c_str() + prefix.size())
                                                       : 0;
}

} // namespace

DemoHostProcess::DemoHostProcess(bool lineService, const std::vector<std::string>& options) {
    int out[2], err[2];
    if (pipe(out) != 0) return;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<std::string> words = {MRX_DEMOHOST_PATH, "--port", "0"};
        if (lineService) words.insert(words.end(), {"--line-port", "0"});
        words.insert(words.end(), options.begin(), options.end());
        // These pointers refer into words, which must not change from here on.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(MRX_DEMOHOST_PATH, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    stderrFd_ = err[0];
    // Lets Log stop at an empty pipe instead of waiting for the host to write more.
    fcntl(stderrFd_, F_SETFL, O_NONBLOCK);
    // One line per listener: "demohost listening on 127.0.0.1 port N".
    port_ = PortOf(ReadLine(out[0]), "demohost listening on 127.0.0.1 port ");
    if (lineService)
        linePort_ = PortOf(ReadLine(out[0]), "demohost line-mode service on 127.0.0.1 port ");
    close(out[0]);
}

DemoHostProcess::~DemoHostProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        // Waits without a time limit, so the host has to end on SIGTERM.
        waitpid(pid_, &status, 0);
    }
    if (stderrFd_ >= 0) close(stderrFd_);
}

const std::string& DemoHostProcess::Log() {
    char block[4096];
    ssize_t n;
    while (stderrFd_ >= 0 && (n = read(stderrFd_, block, sizeof block)) > 0)
        log_.append(block, static_cast<std::size_t>(n));
    return log_;
}
