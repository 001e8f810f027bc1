// A menu bar described as data: the program's resources build one, the
// platform turns it into the window's menu.
#pragma once

#include <vector>

namespace plat {

struct MenuItem {
    const char* text = nullptr;       // nullptr marks a separator
    int commandId = 0;                // 0 for a drop-down
    bool grey = false;                // initial state
    std::vector<MenuItem> items = {}; // the drop-down's items
};

using MenuTemplate = std::vector<MenuItem>;

} // namespace plat
