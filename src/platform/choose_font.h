// The font chooser: Qt's font dialog, editing a LogFont record.
#pragma once

#include "platform/win_types.h"

#include <functional>

namespace plat {

enum ChooseFontFlags : unsigned {
    CF_SCREENFONTS = 0x0001,
    CF_INITTOLOGFONTSTRUCT = 0x0040,
    CF_FIXEDPITCHONLY = 0x4000,
};
enum FontType : unsigned { SCREEN_FONTTYPE = 0x2000 };

struct ChooseFontRecord {
    WindowHandle owner = NoWindow;
    LogFont* logFont = nullptr; // the font to start from (CF_INITTOLOGFONTSTRUCT), then the choice
    unsigned flags = 0;
    unsigned fontType = 0;
};

// 1 when a font was chosen (the LogFont is filled), 0 when cancelled.
int ChooseFont(ChooseFontRecord& record);

// Tests answer the chooser without a user; empty: show the real one.
using FontChooserResponder = std::function<int(ChooseFontRecord& record)>;
void SetFontChooserResponder(FontChooserResponder responder);

} // namespace plat
