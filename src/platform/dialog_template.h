// A dialog described as data: caption, size and controls in dialog units.
// The program's resources hold the templates; the dialog manager builds the
// window from them.
#pragma once

#include <vector>

namespace plat {

enum class ControlKind {
    Static,        // left-aligned text
    CentredStatic, // centred text
    Edit,          // one line, scrolling automatically
    CheckBox,      // plain: only the dialog procedure changes its mark
    PushButton,
    DefaultPushButton, // pressed by Enter
    ListBox,           // notifying, unsorted, holds strings
    ComboBox,          // an edit with a drop-down list of proposals
    DropDownList,      // a choice of the entries of a drop-down list
};

inline constexpr int NoControlId = -1;

struct DialogControl {
    ControlKind kind = ControlKind::Static;
    int id = NoControlId;
    const char* text = "";
    int x = 0, y = 0;          // dialog units
    int width = 0, height = 0; // dialog units; 0 for a text's own size
};

struct DialogTemplate {
    const char* name = "";
    const char* caption = "";
    int width = 0, height = 0; // dialog units
    int fontPointSize = 0;     // 0: the system's dialog font
    // Dialogs that paint fixed pixel areas of their own ask for room for them.
    int minimumPixelWidth = 0, minimumPixelHeight = 0;
    std::vector<DialogControl> controls;
};

} // namespace plat
