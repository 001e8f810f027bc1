#include "core/message_log.h"

#include "core/terminal_view.h"

#include <utility>
#include <vector>

MessageLogState MessageLog;

namespace {

unsigned long appendSerial = 0;

// Strings of lines that left the log (the oldest of a full log, a cleared
// log's), kept with their room so that a new line is copied into one of
// them instead of a fresh allocation. At most a log's worth.
std::vector<std::string> spare;

std::string SpareLine() {
    if (spare.empty()) return {};
    std::string line = std::move(spare.back());
    spare.pop_back();
    return line;
}

void KeepLines() {
    for (std::string& line : MessageLog.lines) {
        if (static_cast<int>(spare.size()) > MessageLogCapacity) break;
        spare.push_back(std::move(line));
    }
}

} // namespace

void MessageLogAppendQuiet(std::string_view text) {
    // Copied before the oldest line goes: the text may be that line.
    std::string line = SpareLine();
    line.assign(text);
    if (static_cast<int>(MessageLog.lines.size()) >= MessageLogCapacity) {
        spare.push_back(std::move(MessageLog.lines.front()));
        MessageLog.lines.pop_front();
    }
    MessageLog.lines.push_back(std::move(line));
    ++appendSerial;
}

void MessageLogAppend(std::string_view text) {
    MessageLogAppendQuiet(text);
    View().LogGrew();
}

void MessageLogFree() {
    KeepLines();
    MessageLog.lines.clear();
    MessageLog.LogTopLine = 0;
}

unsigned long MessageLogAppendCount() {
    return appendSerial;
}

void ResetMessageLog() {
    // Assigned from a fresh state kept for it: a new deque would allocate
    // its map and first block for every reset.
    static const MessageLogState fresh;
    KeepLines();
    MessageLog = fresh;
    appendSerial = 0;
}
