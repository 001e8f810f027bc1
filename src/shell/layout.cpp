/*
 * Places the two lines of buttons under the 3270 screen, centres dialogs over the main window and
 * refits the window when the screen size changes. Layout keeps the button handles and a flag that
 * turns a repeated create or destroy into a no-op. Button positions derive from the cell size and
 * row count, so a change of either needs the buttons destroyed and made anew.
 */
#include "shell/layout.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/selection.h"

// Start and width are in character cells, and each line fills 80 of them: the last button begins
// at 67 and is 13 wide. A button's index here is also its index in Layout.buttons.
const ButtonSpec ButtonTable[12] = {
    {1, "Clear", IDB_CLEAR, 0, 13},
    {1, "Erase EOF", IDB_ERASE_EOF, 13, 14},
    {1, "New Line", IDB_NEW_LINE, 27, 14},
    {1, "PA1", IDB_PA1, 41, 13},
    {1, "PA2", IDB_PA2, 54, 13},
    {1, "PA3", IDB_PA3, 67, 13},
    {2, "ATTN", IDB_ATTN, 0, 13},
    {2, "Dup", IDB_DUP, 13, 13},
    {2, "Erase Input", IDB_ERASE_INPUT, 26, 14},
    {2, "Field Mark", IDB_FIELD_MARK, 40, 14},
    {2, "Reset", IDB_RESET, 54, 13},
    {2, "SysReq", IDB_SYSREQ, 67, 13},
};

LayoutState Layout;

void ResetLayout() {
    Layout = LayoutState{};
}

int ButtonLineHeight() {
    // Multiplying before dividing keeps the fraction: a base height of 16 gives 20 pixels.
    return plat::GetDialogBaseUnits().y * 10 / 8;
}

void CreateButtonBars() {
    if (Layout.ButtonBarsShown == 1) return;
    FitMainWindow();
    Layout.ButtonBarsShown = 1;
    // The extra row leaves room between the screen and the buttons: 24 rows put them at 25 cell
    // heights.
    int y = (Screen.ScreenRows + 1) * Screen.CellHeight;
    const int lineHeight = ButtonLineHeight();
    for (int line = 1; line <= 2; ++line) {
        // A line switched off adds no height, so the second moves up into the place of the first.
        if ((line == 1 ? Settings.buttonLine1 : Settings.buttonLine2) == 0) continue;
        for (int i = 0; i < 12; ++i) {
            const ButtonSpec& b = ButtonTable[i];
            if (b.line != line) continue;
            Layout.buttons[i] = plat::CreatePushButton(MainWindow.window, b.commandId, b.label,
                                                       1 + b.firstCell * Screen.CellWidth, y,
                                                       b.widthCells * Screen.CellWidth, lineHeight);
        }
        y += lineHeight;
    }
}

void DestroyButtonBars() {
    if (Layout.ButtonBarsShown != 1) return;
    for (plat::WindowHandle& button : Layout.buttons) {
        // The slots of a line that was switched off hold NoWindow.
        if (button != plat::NoWindow) plat::DestroyChild(button);
        button = plat::NoWindow;
    }
    Layout.ButtonBarsShown = 0;
}

void CentreDialog(plat::WindowHandle dialog, int yOffset) {
    const plat::Rect rect = plat::GetWindowRect(dialog);
    const plat::Rect client = plat::GetClientRect(MainWindow.window);
    const plat::Point centre = plat::ClientToScreen(
        MainWindow.window, plat::Point{client.Width() / 2, client.Height() / 2});
    int x = centre.x - rect.Width() / 2;
    int y = centre.y - rect.Height() / 2;
    if (yOffset != 0) y += yOffset;
    plat::MoveWindow(dialog, x, y, rect.Width(), rect.Height(), false);
}

void FollowScreenSize() {
    const plat::WindowHandle window = MainWindow.window;
    if (window == plat::NoWindow) return;
    // CreateButtonBars returns at once while the bars are marked as shown, so they must be
    // destroyed first.
    if (Layout.ButtonBarsShown == 1) {
        DestroyButtonBars();
        CreateButtonBars(); // fits the window to the new size first
    } else if (!plat::IsIconic(window)) {
        FitMainWindow();
    }
    plat::InvalidateWindow(window, true);
}
