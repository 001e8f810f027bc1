#include "shell/message_log.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/caret.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "shell/status_row.h"
#include "telnet/telnet_reader.h"
#include "telnet/tn3270e_session.h"

#include <algorithm>

namespace {

unsigned long inputLineSerial = 0;
std::string typedLine;

int LogCount() {
    return static_cast<int>(MessageLog.lines.size());
}

const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

void DrawLogText(int x, int y, const std::string& text) {
    plat::DrawTextRun(MainWindow.window, MainWindow.screenFont, x, y, Bytes(text), text.size(),
                      Settings.colours.unprotectedDim, Settings.colours.background);
}

int InputRowY() {
    return (LogCount() - static_cast<int>(MessageLog.LogTopLine) - 1) * Screen.CellHeight;
}

// The view follows the end of the log, keeping its bottom row for input.
void FollowLogEnd() {
    const int visible = VisibleLogRows();
    MessageLog.LogTopLine =
        visible >= LogCount() ? 0 : static_cast<unsigned>(LogCount() - visible + 1);
}

void OpenInputLine() {
    // Host text still waiting for its line end keeps its own line rather
    // than being emptied with the line buffer.
    const std::string pending = TakePendingHostLine();
    if (!pending.empty()) MessageLogAppendQuiet(pending);
    MessageLogAppendQuiet(std::string(LineInputRoom, ' '));
    inputLineSerial = MessageLogAppendCount();
    MessageLog.LineInputLength = 0;
    typedLine.clear();
    ClearScreenModel();
}

// Lines added after the input line push it up: it moves, with the text
// typed so far, to a new last line below them.
void KeepInputLineLast() {
    const unsigned long after = MessageLogAppendCount() - inputLineSerial;
    if (after == 0) return;
    const long index = LogCount() - 1 - static_cast<long>(after);
    if (index >= 0) MessageLog.lines.erase(MessageLog.lines.begin() + index);
    MessageLogAppendQuiet(typedLine);
    inputLineSerial = MessageLogAppendCount();
}

// The typed text goes into the last line, the input line.
void StoreTypedLine() {
    KeepInputLineLast();
    if (!MessageLog.lines.empty()) MessageLog.lines.back() = typedLine;
}

void SendTypedLine() {
    // A typed 0xFF (y with diaeresis) is data: Telnet sends it as IAC IAC.
    std::string line;
    for (char c : typedLine)
        line.append(c == '\xFF' ? 2 : 1, c);
    line += "\r\n";
    MainWindow.BusyFlag = 1;
    if (Tn3270e.active)
        SendNvtRecord(CurrentSocket, std::string(typedLine) + "\r\n");
    else
        SendData(CurrentSocket, Bytes(line), static_cast<int>(line.size()));
    ClearScreenModel();
    // The sent text stays in the log; the next character opens a new line.
    MessageLog.LineInputLength = -1;
    typedLine.clear();
}

} // namespace

void ShowLogGrowth() {
    // Over a 3270 screen the line is a notice on the status row; the log
    // itself is a menu command away.
    if (MainWindow.ConnectionState == Mode3270 && Screen.ScreenShown && !MessageLog.lines.empty())
        ShowLogNotice(MessageLog.lines.back());
    else
        plat::InvalidateWindow(MainWindow.window, true);
    FollowLogEnd();
}

int VisibleLogRows() {
    const int height = plat::GetClientRect(MainWindow.window).Height();
    return Screen.CellHeight > 0 ? height / Screen.CellHeight : 0;
}

void PaintLineMode() {
    const plat::WindowHandle window = MainWindow.window;
    const int visible = VisibleLogRows();
    if (visible >= LogCount()) {
        plat::ShowScrollBar(window, false);
    } else {
        plat::ShowScrollBar(window, true);
        plat::SetScrollRange(window, 0, LogCount() - visible);
        plat::SetScrollPos(window, static_cast<int>(MessageLog.LogTopLine), true);
    }
    for (int i = 0; static_cast<int>(MessageLog.LogTopLine) + i < LogCount() && i <= visible; ++i)
        DrawLogText(1, i * Screen.CellHeight,
                    MessageLog.lines[static_cast<std::size_t>(MessageLog.LogTopLine) + i]);
    if (MainWindow.ConnectionState != LineMode) return;
    plat::DestroyCaret();
    plat::CreateCaret(window, Screen.CellWidth, Screen.CellHeight);
    const int rowsAbove = LogCount() - static_cast<int>(MessageLog.LogTopLine);
    if (MessageLog.LineInputLength == -1)
        plat::SetCaretPos(1, rowsAbove * Screen.CellHeight);
    else
        plat::SetCaretPos(MessageLog.LineInputLength * Screen.CellWidth + 1,
                          (rowsAbove - 1) * Screen.CellHeight);
    plat::ShowCaret(window);
}

void ScrollLineMode(plat::WParam wParam, plat::LParam lParam) {
    const int visible = VisibleLogRows();
    const int count = LogCount();
    int t = static_cast<int>(MessageLog.LogTopLine);
    switch (plat::LowWord(static_cast<plat::LParam>(wParam))) {
    case plat::SB_LINEUP:
        if (t <= 0) return;
        --t;
        break;
    case plat::SB_LINEDOWN:
        if (t >= count - visible) return;
        ++t;
        break;
    case plat::SB_PAGEUP:
        t = t > visible ? t - visible : 0;
        break;
    case plat::SB_PAGEDOWN:
        if (t < count - visible) t += visible;
        if (t >= count - visible) t = count - visible + 1;
        break;
    case plat::SB_THUMBTRACK:
    case plat::SB_THUMBPOSITION: {
        // The view follows the dragged thumb line by line; at the end of its
        // track it shows the end of the log as an append does.
        const int p = static_cast<int>(plat::LowWord(lParam));
        const int last = count - visible;
        const int top = p >= last ? last + 1 : std::max(0, p);
        if (top == t) return;
        t = top;
        break;
    }
    default:
        return;
    }
    MessageLog.LogTopLine = static_cast<unsigned>(std::max(0, t));
    plat::SetScrollPos(MainWindow.window, static_cast<int>(MessageLog.LogTopLine), true);
    plat::InvalidateWindow(MainWindow.window, true);
}

void LineEditorChar(unsigned character) {
    if (MessageLog.LineInputLength == -1) OpenInputLine();
    const int y = InputRowY();
    switch (character) {
    case 8:
        if (typedLine.empty()) break;
        typedLine.back() = ' ';
        DrawLogText(1, y, typedLine);
        typedLine.pop_back();
        break;
    case 9:
    case 27:
        break;
    case 13:
        SendTypedLine();
        return;
    default:
        // The input row shows 80 characters: a longer line is refused.
        if (static_cast<int>(typedLine.size()) >= LineInputRoom || character > 0xFF) {
            ErrorBeep();
            break;
        }
        typedLine += static_cast<char>(character);
        break;
    }
    MessageLog.LineInputLength = static_cast<int>(typedLine.size());
    StoreTypedLine();
    plat::HideCaret(MainWindow.window);
    DrawLogText(1, InputRowY(), typedLine);
    plat::SetCaretPos(MessageLog.LineInputLength * Screen.CellWidth + 1, InputRowY());
    plat::ShowCaret(MainWindow.window);
}

std::string TakePendingHostLine() {
    if (MessageLog.LinePendingLength <= 0) return {};
    const int n = std::min(MessageLog.LinePendingLength, MaxScreenSize);
    MessageLog.LinePendingLength = 0;
    return std::string(reinterpret_cast<const char*>(Screen.CharBuffer.data()),
                       static_cast<std::size_t>(n));
}

void EndOfLineModeRead() {
    // While the user types, host text without a line end gets its own line
    // at once too: sending the typed line empties the line buffer.
    if (TelnetOptions.RemoteSga || MessageLog.LineInputLength >= 0) {
        const std::string pending = TakePendingHostLine();
        if (!pending.empty()) MessageLogAppend(pending);
    }
    // The line being typed survives the host's output, below it.
    if (MessageLog.LineInputLength >= 0) {
        KeepInputLineLast();
        FollowLogEnd();
    }
    plat::InvalidateWindow(MainWindow.window, true);
    plat::UpdateWindow(MainWindow.window);
}

void ResetLineEditor() {
    inputLineSerial = 0;
    typedLine.clear();
}
