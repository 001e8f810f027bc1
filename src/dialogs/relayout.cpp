#include "dialogs/relayout.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "platform/caret.h"
#include "platform/window.h"
#include "shell/layout.h"
#include "shell/render.h"

void RelayoutMainWindow() {
    if (MainWindow.window == plat::NoWindow) return;
    if (MainWindow.ConnectionState != Mode3270) {
        FitMainWindow();
        plat::InvalidateWindow(MainWindow.window, true);
        return;
    }
    // The bars are rebuilt for the new settings; creating them fits the
    // window and measures the new cell, which the caret then takes.
    plat::DestroyCaret();
    DestroyButtonBars();
    CreateButtonBars();
    plat::CreateCaret(MainWindow.window, Screen.CellWidth, Screen.CellHeight);
    ShapeCaret();
    UpdateCaretPosition();
    plat::SetCaretPos(Screen.CaretX, Screen.CaretY);
    plat::ShowCaret(MainWindow.window);
    RepaintScreen();
}
