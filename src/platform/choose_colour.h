// The colour chooser: Qt's colour dialog, with the caller's 16 custom
// colours offered and kept.
#pragma once

#include "platform/win_types.h"

#include <functional>

namespace plat {

enum ChooseColourFlags : unsigned { CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2 };
inline constexpr int CustomColourCount = 16;

struct ChooseColourRecord {
    WindowHandle owner = NoWindow;
    Colour rgbResult = 0;            // the colour to start from (CC_RGBINIT), then the choice
    Colour* customColours = nullptr; // CustomColourCount entries, owned by the caller
    unsigned flags = 0;
};

// 1 when a colour was chosen, 0 when the chooser was cancelled.
int ChooseColor(ChooseColourRecord& record);

// Tests answer the chooser without a user; empty: show the real one.
using ColourChooserResponder = std::function<int(ChooseColourRecord& record)>;
void SetColourChooserResponder(ColourChooserResponder responder);

} // namespace plat
