// The selected stream of cells as text: rows joined by CR LF, each row cut
// after its last character above blank; attributes, nulls and non-display
// contents come out as blanks.
#include "shell/selection.h"

#include "core/screen_model.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

constexpr std::uint8_t CR = 0x0D, LF = 0x0A, Blank = 0x20;

// Positions before the first attribute belong to the field of the last one.
int ClassInForceAtStart() {
    for (int p = Screen.ScreenSize - 1; p >= 0; --p)
        if ((Screen.AttrBuffer[p] & 0xC0) != 0) return Screen.CharBuffer[p];
    return 1;
}

struct TextWriter {
    std::array<std::uint8_t, SelectionTextSize>& buffer;
    int length = 0;
    // Never past what was written: a line end may stand at the very end.
    void CutTo(int kept) { length = std::min(length, kept); }
    void Put(std::uint8_t b) {
        // A full screen of any size with every line end fits.
        assert(length < SelectionTextSize - 1);
        if (length < SelectionTextSize - 1) buffer[length++] = b;
    }
};

} // namespace

namespace {

// Whether position p lies in the selection from start to end (start <= end):
// a stream of cells, or the block between the two corners.
bool Selected(int p, int start, int end, bool rectangular, int columns) {
    if (!rectangular) return start <= p && p <= end;
    const int row = p / columns, column = p % columns;
    const int left = std::min(start % columns, end % columns);
    const int right = std::max(start % columns, end % columns);
    return start / columns <= row && row <= end / columns && left <= column && column <= right;
}

bool RowBreak(int p, int start, int end, bool rectangular, int columns) {
    if (p == 0 || p % columns != 0) return false;
    if (!rectangular) return start < p && p <= end;
    return start / columns < p / columns && p / columns <= end / columns;
}

int ComposeSelectionText(int start, int end, bool leadingLineEnd);

} // namespace

int BuildSelectionText() {
    if (Selection.SelectionState > SelectionIdle) {
        InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
        Selection.SelectionState = SelectionIdle;
    }
    if (Selection.SelectionEnd < Selection.SelectionStart)
        std::swap(Selection.SelectionStart, Selection.SelectionEnd);
    const bool lineEnd = Selection.AppendNewLine == 1;
    Selection.AppendNewLine = 0;
    return ComposeSelectionText(Selection.SelectionStart, Selection.SelectionEnd, lineEnd);
}

std::string SelectionTextNow() {
    const int start = std::min(Selection.SelectionStart, Selection.SelectionEnd);
    const int end = std::max(Selection.SelectionStart, Selection.SelectionEnd);
    const int length = ComposeSelectionText(start, end, false);
    return std::string(reinterpret_cast<const char*>(Selection.text.data()),
                       static_cast<std::size_t>(length - 1));
}

namespace {

int ComposeSelectionText(int start, int end, bool leadingLineEnd) {
    const int columns = std::max(1, Screen.ScreenColumns);
    const bool rectangular = Selection.Rectangular;

    int classInForce = ClassInForceAtStart();
    TextWriter out{Selection.text};
    // The length the text keeps when the row is cut here: past the last
    // character above blank, or past the first character after a line end.
    int kept = 0;
    if (leadingLineEnd) {
        out.Put(CR);
        out.Put(LF);
        kept = 3;
    }
    for (int p = 0; p < Screen.ScreenSize; ++p) {
        const bool selected = Selected(p, start, end, rectangular, columns);
        if (RowBreak(p, start, end, rectangular, columns)) {
            out.CutTo(kept);
            out.Put(CR);
            out.Put(LF);
            kept += 3;
        }
        if (IsAttributePosition(p)) {
            classInForce = Screen.CharBuffer[p];
            if (selected) out.Put(Blank);
        } else if (selected) {
            const std::uint8_t c = classInForce != 0 ? Screen.CharBuffer[p] : 0;
            if (c != 0) {
                out.Put(c);
                if (c > Blank) kept = out.length;
            } else {
                out.Put(Blank);
            }
        }
    }
    out.CutTo(kept);
    Selection.text[out.length] = 0;
    Selection.textLength = out.length + 1;
    return Selection.textLength;
}

} // namespace
