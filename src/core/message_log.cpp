#include "core/message_log.h"

#include "core/terminal_view.h"

MessageLogState MessageLog;

namespace {

unsigned long appendSerial = 0;

} // namespace

void MessageLogAppendQuiet(const std::string& text) {
    if (static_cast<int>(MessageLog.lines.size()) >= MessageLogCapacity)
        MessageLog.lines.pop_front();
    MessageLog.lines.push_back(text);
    ++appendSerial;
}

void MessageLogAppend(const std::string& text) {
    MessageLogAppendQuiet(text);
    View().LogGrew();
}

void MessageLogFree() {
    MessageLog.lines.clear();
    MessageLog.LogTopLine = 0;
}

unsigned long MessageLogAppendCount() {
    return appendSerial;
}

void ResetMessageLog() {
    // Field by field: a fresh deque would allocate its storage anew, while
    // clear() keeps it for the next lines.
    MessageLog.lines.clear();
    MessageLog.LogTopLine = 0;
    MessageLog.LinePendingLength = 0;
    MessageLog.LineInputLength = -1;
    appendSerial = 0;
}
