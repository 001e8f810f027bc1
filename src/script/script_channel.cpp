#include "script/script_channel.h"

#include "net/connection.h"
#include "platform/descriptor_io.h"
#include "platform/event_loop.h"
#include "script/script_session.h"

namespace {

// A longer line is answered as an error, not kept.
constexpr std::size_t LineLimit = 1 << 20;
// A client that takes no answer for this long is given up.
constexpr int WriteStallLimitMs = 30000;
constexpr int BlockedRetryMs = 20;

} // namespace

ScriptChannel::ScriptChannel(int input, int output, std::function<void()> ended,
                             std::function<void()> quit)
    : input_(input), output_(output), ended_(std::move(ended)), quit_(std::move(quit)) {
    plat::WatchDescriptor(input_, [this] { OnReadable(); });
}

ScriptChannel::~ScriptChannel() {
    if (!inputEnded_) plat::StopWatchingDescriptor(input_);
}

void ScriptChannel::OnReadable() {
    char block[65536];
    const long n = plat::ReadSome(input_, block, sizeof block);
    if (n == -2) return;
    if (n > 0) {
        partial_.append(block, static_cast<std::size_t>(n));
        TakeLines(false);
    } else {
        inputEnded_ = true;
        plat::StopWatchingDescriptor(input_);
        TakeLines(true);
    }
    Drain();
}

void ScriptChannel::TakeLines(bool atEnd) {
    std::size_t start = 0;
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
        Line line{partial_.substr(start, end - start), partialTooLong_};
        line.tooLong = line.tooLong || line.text.size() > LineLimit;
        if (line.tooLong) line.text.clear();
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        lines_.push_back(std::move(line));
        partialTooLong_ = false;
    }
    partial_.erase(0, start);
    if (partial_.size() > LineLimit) {
        partialTooLong_ = true;
        partial_.clear();
    }
    if (atEnd && (!partial_.empty() || partialTooLong_)) {
        lines_.push_back({partial_, partialTooLong_});
        partial_.clear();
        partialTooLong_ = false;
    }
}

void ScriptChannel::Drain() {
    // A line that arrives while a command waits is answered after it.
    if (running_ || finished_) return;
    // Nor does a command start inside the window's own lookup or connect
    // (its message loop runs while they wait): it is looked at again soon.
    if (SocketCallBlocking()) {
        if (!retryPending_) {
            retryPending_ = true;
            plat::RunLater(BlockedRetryMs, [this] {
                retryPending_ = false;
                Drain();
            });
        }
        return;
    }
    running_ = true;
    bool quit = false;
    while (!lines_.empty() && !quit) {
        const Line line = std::move(lines_.front());
        lines_.pop_front();
        ScriptAnswer answer;
        if (line.tooLong)
            answer = RunScriptLine("");
        else
            answer = RunScriptLine(line.text);
        if (line.tooLong) {
            answer.ok = false;
            answer.data.insert(answer.data.begin(), "Bad command: the line is longer than " +
                                                        std::to_string(LineLimit) + " bytes");
        }
        quit = answer.quit;
        if (!plat::WriteAll(output_, FormatAnswer(answer), WriteStallLimitMs)) {
            // Nobody reads the answers: this client is done.
            lines_.clear();
            if (!inputEnded_) plat::StopWatchingDescriptor(input_);
            inputEnded_ = true;
        }
    }
    running_ = false;
    if (quit) {
        finished_ = true;
        plat::PostToMainLoop(quit_);
    } else if (inputEnded_ && lines_.empty()) {
        finished_ = true;
        plat::PostToMainLoop(ended_);
    }
}
