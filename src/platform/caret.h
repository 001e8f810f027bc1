// The system caret: one per process, a solid blinking block or bar, shown and
// hidden with nesting (each hide needs a show).
#pragma once

#include "platform/win_types.h"

namespace plat {

void CreateCaret(WindowHandle window, int width, int height);
void DestroyCaret();
// A new size for the caret that exists (a bar instead of the block).
void SetCaretSize(int width, int height);
void ShowCaret(WindowHandle window);
void HideCaret(WindowHandle window);
void SetCaretPos(int x, int y);

struct CaretInfo {
    bool exists = false;
    bool visible = false; // created and hide count at zero
    int x = 0, y = 0, width = 0, height = 0;
};
CaretInfo GetCaretInfo();

} // namespace plat
