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
    MessageLog = MessageLogState{};
    appendSerial = 0;
}
