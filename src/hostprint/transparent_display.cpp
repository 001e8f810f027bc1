#include "hostprint/transparent_display.h"

#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "hostprint/graphics_picture.h"
#include "hostprint/print_job.h"
#include "hostprint/transparent.h"
#include "hostprint/transparent_state.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The rows of shown lines, when the text fills whole rows.
int TextRows(int size, int columns) {
    if (columns <= 0 || size < columns || size % columns != 0) return 0;
    return size / columns;
}

// The rows scrolled in one go: the top rows moved to the bottom.
std::array<std::uint8_t, PlaneSize> scrolled;

// Brings the rows into order after lines came in at the top of the full
// screen (see ShowTransparentLine).
void FinishScrolling() {
    const int first = Transparent.scrolledRows;
    if (first == 0) return;
    Transparent.scrolledRows = 0;
    const auto columns = static_cast<std::size_t>(Screen.ScreenColumns);
    const auto size = static_cast<std::size_t>(std::min(Screen.ScreenSize, PlaneSize));
    const std::size_t top = static_cast<std::size_t>(first) * columns;
    std::uint8_t* chars = Screen.CharBuffer.data();
    std::memcpy(scrolled.data(), chars + top, size - top);
    std::memcpy(scrolled.data() + size - top, chars, top);
    std::memcpy(chars, scrolled.data(), size);
}

} // namespace

// Once the screen is full each line scrolls the text up by a row. Row by
// row that is a move of the whole screen per line; instead the new line
// takes the place of the row that leaves, and the rows are brought into
// order once, before the text is drawn (which every write ends with).
void ShowTransparentLine(const std::uint8_t* line) {
    const int columns = Screen.ScreenColumns;
    const int size = std::min(Screen.ScreenSize, PlaneSize);
    std::uint8_t* chars = Screen.CharBuffer.data();
    const int rows = TextRows(size, columns);
    if (Transparent.TransparentFill < size) {
        std::memcpy(chars + Transparent.TransparentFill, line, static_cast<std::size_t>(columns));
        Transparent.TransparentFill += columns;
    } else if (rows > 0) {
        const int leaving = Transparent.scrolledRows;
        std::memcpy(chars + leaving * columns, line, static_cast<std::size_t>(columns));
        Transparent.scrolledRows = (leaving + 1) % rows;
    } else {
        std::memmove(chars, chars + columns, static_cast<std::size_t>(size - columns));
        std::memcpy(chars + size - columns, line, static_cast<std::size_t>(columns));
    }
    Transparent.redrawPending = true;
}

void DrawTransparentText() {
    FinishScrolling();
    if (!Transparent.redrawPending) return;
    Transparent.redrawPending = false;
    TerminalView& view = View();
    for (int row = 0; row < Screen.ScreenRows; ++row)
        view.DrawTextRun(1, row * Screen.CellHeight,
                           Screen.CharBuffer.data() + row * Screen.ScreenColumns,
                           static_cast<std::size_t>(Screen.ScreenColumns),
                           Settings.colours.unprotectedDim, Settings.colours.background);
    // Text shown after ESC CAN lies under the picture, as on a repaint.
    RedrawPicture();
}

void BlankDisplayLine() {
    // Only the cells written since the last blanking: every write starts
    // with one, and most lines end well short of the row.
    std::fill_n(Transparent.displayLine.begin(), Transparent.displayWritten, std::uint8_t{' '});
    Transparent.displayWritten = 0;
    Transparent.displayColumn = 0;
    Transparent.lineUsed = false;
}

void ShowDisplayLine() {
    if (Transparent.TransparentDisplayMode == DisplayText)
        ShowTransparentLine(Transparent.displayLine.data());
}

void WrapFullLine(int columns) {
    if (Transparent.displayColumn >= columns) {
        ShowDisplayLine();
        BlankDisplayLine();
    }
}

void StoreCharacter(std::uint8_t byte) {
    const auto column = static_cast<std::size_t>(Transparent.displayColumn++);
    Transparent.displayLine[column] = byte;
    Transparent.displayWritten = std::max(Transparent.displayWritten, column + 1);
    Transparent.lineUsed = true;
}

// A print job neither starts nor ends inside the run.
const std::uint8_t* PutTextRun(const std::uint8_t* at, const std::uint8_t* end, int columns) {
    const bool printing = Transparent.TransparentSession == SessionPrinting;
    const std::uint8_t* const start = at;
    // What StoreCharacter does for each, a line's room at a time: a full
    // line is shown before the next character, as WrapFullLine does.
    while (at < end && (*at & 0x7F) >= 0x20) {
        WrapFullLine(columns);
        const auto column = static_cast<std::size_t>(Transparent.displayColumn);
        const std::uint8_t* const stop =
            at + std::min(static_cast<std::size_t>(columns) - column,
                          static_cast<std::size_t>(end - at));
        std::uint8_t* to = Transparent.displayLine.data() + column;
        const std::uint8_t* from = at;
        for (; from < stop; ++from) {
            const std::uint8_t byte = *from & 0x7F;
            if (byte < 0x20) break;
            *to++ = byte;
        }
        const auto stored = static_cast<std::size_t>(from - at);
        Transparent.displayColumn += static_cast<int>(stored);
        Transparent.lineUsed = true;
        Transparent.displayWritten = std::max(Transparent.displayWritten, column + stored);
        at = from;
    }
    if (printing) AddPrintRun(start, static_cast<std::size_t>(at - start));
    return at;
}
