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

int BuildSelectionText() {
    if (Selection.SelectionState > SelectionIdle) {
        InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
        Selection.SelectionState = SelectionIdle;
    }
    if (Selection.SelectionEnd < Selection.SelectionStart)
        std::swap(Selection.SelectionStart, Selection.SelectionEnd);
    const int start = Selection.SelectionStart, end = Selection.SelectionEnd;
    const int columns = Screen.ScreenColumns;

    int classInForce = ClassInForceAtStart();
    TextWriter out{Selection.text};
    // The length the text keeps when the row is cut here: past the last
    // character above blank, or past the first character after a line end.
    int kept = 0;
    if (Selection.AppendNewLine == 1) {
        out.Put(CR);
        out.Put(LF);
        kept = 3;
        Selection.AppendNewLine = 0;
    }
    for (int p = 0; p < Screen.ScreenSize; ++p) {
        const bool selected = start <= p && p <= end;
        if (p > 0 && p % columns == 0 && start < p && p <= end) {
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
