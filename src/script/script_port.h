// The script protocol on a TCP port of 127.0.0.1, one client at a time: a
// second client is closed at once while the first is connected.
#pragma once

#include "script/script_channel.h"

#include <functional>
#include <memory>
#include <string>

class ScriptPort {
  public:
    explicit ScriptPort(std::function<void()> quit) : quit_(std::move(quit)) {}
    ~ScriptPort();
    ScriptPort(const ScriptPort&) = delete;
    ScriptPort& operator=(const ScriptPort&) = delete;

    // Listens and says so on standard output: "mrx3270 script listening on
    // 127.0.0.1 port N". False with the reason.
    bool Listen(int port, std::string& error);

  private:
    void OnClient();
    void EndClient();

    std::function<void()> quit_;
    int listener_ = -1;
    int client_ = -1;
    std::unique_ptr<ScriptChannel> channel_;
};
