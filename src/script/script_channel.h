// One script client: command lines read from a descriptor, answers written
// to another, one command at a time. Lines that arrive while a command
// waits for the host are kept in order for after it.
#pragma once

#include <deque>
#include <functional>
#include <string>

class ScriptChannel {
  public:
    // 'ended' runs once the input has ended and every line is answered,
    // 'quit' after Quit() was answered; both from the event loop, never
    // while a command is running.
    ScriptChannel(int input, int output, std::function<void()> ended, std::function<void()> quit);
    ~ScriptChannel();
    ScriptChannel(const ScriptChannel&) = delete;
    ScriptChannel& operator=(const ScriptChannel&) = delete;

  private:
    struct Line {
        std::string text;
        bool tooLong = false;
    };
    void OnReadable();
    void TakeLines(bool atEnd);
    void Drain();

    int input_, output_;
    std::function<void()> ended_, quit_;
    std::string partial_;
    bool partialTooLong_ = false;
    std::deque<Line> lines_;
    bool running_ = false, inputEnded_ = false, finished_ = false, retryPending_ = false;
};
