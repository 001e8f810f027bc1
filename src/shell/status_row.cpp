#include "shell/status_row.h"

#include "core/key_refusal.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "shell/render.h"

#include <algorithm>
#include <cstring>

namespace {

struct StatusRowState {
    std::string notice;
    int shownCursor = -1; // the cursor address the row last showed
};

StatusRowState row;

bool ScreenOnView() {
    return Screen.ScreenShown && (MainWindow.ConnectionState == Mode3270 || MainWindow.ScreenKept);
}

void Overlay(std::uint8_t* to, int length, int column, const std::string& text) {
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < length; ++i)
        to[column + static_cast<int>(i)] = static_cast<std::uint8_t>(text[i]);
}

// A number as %0*d writes it: at least 'width' characters, the sign
// included, zeros between the sign and the digits.
void AppendDigits(std::string& to, int number, int width) {
    char digits[12];
    int n = 0;
    unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (number < 0) {
        to.push_back('-');
        --width;
    }
    for (int i = n; i < width; ++i)
        to.push_back('0');
    while (n > 0)
        to.push_back(digits[--n]);
}

// "row/column" as %02d/%03d writes it; built by hand, as it is composed
// again for every screen a host sends.
std::string CursorText() {
    const int columns = std::max(1, Screen.ScreenColumns);
    std::string text;
    AppendDigits(text, Screen.CursorAddress / columns + 1, 2);
    text.push_back('/');
    AppendDigits(text, Screen.CursorAddress % columns + 1, 3);
    return text;
}

} // namespace

void ComposeStatusRow(std::uint8_t* to, int length) {
    std::memcpy(to, Screen.StatusLine.data(), static_cast<std::size_t>(length));
    if (!ScreenOnView()) return;
    Overlay(to, length, CursorPositionColumn, CursorText());
    row.shownCursor = Screen.CursorAddress;
    if (MainWindow.ScreenKept) Overlay(to, length, 0, DisconnectedText);
    if (!row.notice.empty()) {
        // A reason shown keeps its place; the notice follows it.
        const int start =
            CurrentKeyRefusal() != KeyRefusal::None ? RefusalColumn + RefusalWidth : NoticeColumn;
        const auto width = static_cast<std::size_t>(NoticeEnd - start);
        std::string notice = row.notice;
        if (notice.size() > width) notice = notice.substr(0, width - 3) + "...";
        notice.resize(width, ' ');
        Overlay(to, length, start, notice);
    }
}

void RefreshCursorPosition() {
    if (ScreenOnView() && row.shownCursor != Screen.CursorAddress) PaintStatusLine();
}

void ShowLogNotice(const std::string& line) {
    // Control bytes would show as blanks at best: the notice is plain text.
    std::string text;
    for (char c : line)
        text.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    row.notice = text.empty() ? std::string(" ") : text;
    PaintStatusLine();
}

void ClearLogNotice() {
    if (row.notice.empty()) return;
    row.notice.clear();
    PaintStatusLine();
}

bool LogNoticeShown() {
    return !row.notice.empty();
}

void ResetStatusRow() {
    row = StatusRowState{};
}
