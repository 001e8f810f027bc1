// The colour dialog's painted boxes, by which a click picks a colour.
#pragma once

#include "core/settings.h"
#include "platform/choose_colour.h"
#include "platform/win_types.h"

#include <array>

struct ColourBox {
    plat::Rect area; // client pixels; the click range includes both bounds
    plat::Colour ColourSet::*colour;
    const char* key; // INI key, in the order OK writes them
};
// The four display classes and the background, then the seven host colours.
extern const std::array<ColourBox, 12> ColourBoxes;
inline constexpr int FirstHostColourBox = 5;
inline constexpr plat::Rect SampleArea{25, 190, 480, 270};

// The box under a click, -1 when none.
int ColourBoxAt(int x, int y);

// The chooser's custom colours live for the whole run.
extern std::array<plat::Colour, plat::CustomColourCount> CustomColours;
