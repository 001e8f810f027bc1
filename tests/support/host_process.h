// The demo host as a child process: its port and its log.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class DemoHostProcess {
  public:
    // With lineService, a line-mode port as well; 'options' are passed on.
    explicit DemoHostProcess(bool lineService = false,
                             const std::vector<std::string>& options = {});
    ~DemoHostProcess();
    DemoHostProcess(const DemoHostProcess&) = delete;
    DemoHostProcess& operator=(const DemoHostProcess&) = delete;

    int Port() const { return port_; }
    int LinePort() const { return linePort_; }
    // Everything the host has logged so far on standard error.
    const std::string& Log();
    bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }
    // Lines logged after 'from' (a size of Log() taken earlier).
    std::string LogSince(std::size_t from) { return Log().substr(from); }

  private:
    pid_t pid_ = -1;
    int stderrFd_ = -1;
    int port_ = 0;
    int linePort_ = 0;
    std::string log_;
};
