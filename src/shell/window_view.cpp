/*
 * Carries the protocol code's view calls to the main window through one object that
 * InstallWindowView registers. Most calls go straight to a shell or platform function; mode and
 * size changes also update menus, selection and layout. The mode switch sets ConnectionState
 * before it reports either mode, and the fitting reads that state.
 */
#include "shell/window_view.h"

#include "core/session.h"
#include "core/settings.h"
#include "platform/caret.h"
#include "platform/drawing.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/layout.h"
#include "shell/message_log.h"
#include "shell/reconnect.h"
#include "shell/render.h"
#include "shell/selection.h"
#include "shell/status_row.h"

namespace {

// FitMainWindow checks only for a missing window, so an iconic one is held back here.
void FitUnlessIconic() {
    if (!plat::IsIconic(MainWindow.window)) FitMainWindow();
}

class WindowView final : public TerminalView {
  public:
    // The leading :: picks the shell's function; without it the method would call itself
    // endlessly.
    void RepaintScreen() override { ::RepaintScreen(); }
    void RepaintRange() override { ::RepaintRange(); }
    void PaintStatusLine() override { ::PaintStatusLine(); }

    // The status row is painted again only if the cursor address differs from the one it last
    // showed.
    void SetCaretPos(int x, int y) override {
        plat::SetCaretPos(x, y);
        RefreshCursorPosition();
    }
    void HideCaret() override { plat::HideCaret(MainWindow.window); }
    void ShowCaret() override { plat::ShowCaret(MainWindow.window); }

    void Beep() override { plat::MessageBeep(0); }

    void LogGrew() override { ShowLogGrowth(); }

    void Entered3270Mode() override {
        const plat::WindowHandle w = MainWindow.window;
        plat::EnableMenuPosition(w, EditMenuPosition, true);
        UpdateEditMenu();
        SessionEstablished();
        plat::EnableMenuCommand(w, IDM_PRINT_SCREEN, !IniSwitchIsYes("DISABLEPRINTSCREEN"));
        plat::DrawMenuBar(w);
        plat::ShowScrollBar(w, false);
        plat::InvalidateWindow(w, true);
        plat::UpdateWindow(w);
    }
    void CreateButtonBars() override { ::CreateButtonBars(); }
    void ReturnedToLineMode() override {
        const plat::WindowHandle w = MainWindow.window;
        plat::EnableMenuPosition(w, EditMenuPosition, false);
        plat::EnableMenuCommand(w, IDM_PRINT_SCREEN, false);
        plat::DrawMenuBar(w);
        plat::HideCaret(w);
        ::DestroyButtonBars();
        // ConnectionState is already LineMode, so the fit counts no button lines and the grid can
        // use their height.
        FitUnlessIconic();
    }
    void DestroyButtonBars() override {
        ::DestroyButtonBars();
        FitUnlessIconic();
    }
    void ScreenSizeChanged() override {
        // A selection marks cells of the old grid, so it goes before the layout follows the new
        // size.
        DropSelection();
        FollowScreenSize();
    }

    void DrawTextRun(int x, int y, const std::uint8_t* text, std::size_t count,
                     plat::Colour foreground, plat::Colour background) override {
        plat::DrawTextRun(MainWindow.window, MainWindow.screenFont, x, y, text, count, foreground,
                          background);
    }
    void DrawLine(int x1, int y1, int x2, int y2, plat::Colour colour) override {
        plat::DrawLine(MainWindow.window, x1, y1, x2, y2, colour);
    }
    void FillArea(const plat::Rect& area, plat::Colour colour) override {
        plat::FillRectangle(MainWindow.window, area, colour);
    }
};

// Static storage, because the view is registered by address and must outlive InstallWindowView.
WindowView windowView;

} // namespace

void InstallWindowView() {
    SetTerminalView(&windowView);
}
