#include "telnet/line_text.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/terminal_view.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::uint8_t BEL = 0x07, BS = 0x08, HT = 0x09, LF = 0x0A, VT = 0x0B, FF = 0x0C, CR = 0x0D;
constexpr std::uint8_t IAC = 0xFF;
constexpr int LineBufferSize = MaxScreenSize;

// A CR or LF that was the last byte of a block: whether it is half of a
// pair is known only with the next block.
struct PendingLineEnd {
    std::uint8_t byte = 0; // 0: none
    int column = 0;        // the column when it arrived
};
PendingLineEnd pending;

int& Column() {
    return MessageLog.LinePendingLength;
}

void AppendLine() {
    const int n = std::clamp(Column(), 0, LineBufferSize);
    MessageLogAppend(std::string_view(reinterpret_cast<const char*>(Screen.CharBuffer.data()),
                                      static_cast<std::size_t>(n)));
}

// A line longer than the buffer goes to the log in pieces of the buffer's
// size, so that no character is lost.
void Store(std::uint8_t ch) {
    if (Column() >= LineBufferSize) {
        AppendLine();
        Column() = 0;
    }
    Screen.CharBuffer[static_cast<std::size_t>(std::max(Column(), 0))] = ch;
    Column() = std::max(Column(), 0) + 1;
}

void LineEnd() {
    AppendLine();
    Column() = 0;
}

// LF alone: the line goes to the log and the next one starts indented to
// the same column.
void LineFeedAlone(int column) {
    const auto n = static_cast<std::size_t>(std::clamp(column, 0, LineBufferSize));
    std::fill_n(Screen.CharBuffer.begin(), n, std::uint8_t{' '});
    Column() = static_cast<int>(n);
}

} // namespace

namespace {

// A byte that changes the line alone: a printable character, BS, or any
// other shown as a blank. False for BEL to CR and for IAC, which it leaves.
bool TakeTextByte(std::uint8_t byte) {
    if (byte >= 0x20 && byte <= 0x7E)
        Store(byte);
    else if (byte == BS)
        Column() = std::max(Column() - 1, 0);
    else if (byte == IAC || (byte >= BEL && byte <= CR))
        return false;
    else
        Store(' ');
    return true;
}

} // namespace

int LineModeText(const std::uint8_t* p, const std::uint8_t* end) {
    const std::uint8_t* const from = p;
    while (p < end && TakeTextByte(*p))
        ++p;
    return static_cast<int>(p - from);
}

int LineModeByte(std::uint8_t byte, int next) {
    if (TakeTextByte(byte)) return 1;
    switch (byte) {
    case BEL:
        View().Beep();
        return 1;
    case HT:
        MessageLogAppend("Horizontal Tab found");
        return 1;
    case VT:
        MessageLogAppend("Vertical Tab found");
        return 1;
    case LF:
        if (next == CR) {
            LineEnd();
            return 2;
        }
        if (next == NoNextByte) {
            // The line is complete either way; only the indent waits.
            pending = {LF, Column()};
            LineEnd();
            return 1;
        }
        AppendLine();
        LineFeedAlone(Column());
        return 1;
    case FF:
        AppendLine();
        LineFeedAlone(Column());
        return 1;
    case CR:
        if (next == LF) {
            LineEnd();
            return 2;
        }
        if (next == NoNextByte) {
            pending = {CR, Column()};
            return 1;
        }
        Column() = 0;
        return 1;
    default: // IAC, shown as a blank like the other bytes without a meaning here
        Store(' ');
        return 1;
    }
}

int ResumeLineEnd(int first) {
    const PendingLineEnd p = pending;
    pending = {};
    if (p.byte == CR) {
        if (first == LF) {
            // The line may have gone to the log meanwhile (the end-of-read
            // flush, a typed line opening); then it is not added twice.
            if (Column() == p.column) AppendLine();
            Column() = 0;
            return 1;
        }
        Column() = 0;
        return 0;
    }
    if (p.byte == LF) {
        if (first == CR) return 1;
        if (Column() == 0) LineFeedAlone(p.column);
        return 0;
    }
    return 0;
}

void ResetLineText() {
    pending = {};
}
