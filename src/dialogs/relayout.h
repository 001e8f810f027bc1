// After the options or the font change, the window follows the new button
// lines, screen size and character cell.
#pragma once

void RelayoutMainWindow();
