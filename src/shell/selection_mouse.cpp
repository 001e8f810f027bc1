// The mouse marks a stream of cells; the highlight is drawn by inverting the
// window's pixels, so drawing it again removes it.
#include "shell/selection.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/paste_fill.h"
#include "shell/status_row.h"
#include "tn3270/field_validation.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

SelectionData Selection;

namespace {

int CellWidth() {
    return std::max(1, Screen.CellWidth);
}
int CellHeight() {
    return std::max(1, Screen.CellHeight);
}

// Window coordinates are signed 16-bit values in the message.
plat::Point PointOf(plat::LParam lParam) {
    return {static_cast<std::int16_t>(plat::LowWord(lParam)),
            static_cast<std::int16_t>(plat::HighWord(lParam))};
}

// No clamping: right of column 79 or below the last row gives a position
// beyond the row or beyond the screen.
int PositionOf(plat::Point p) {
    return (p.y / CellHeight()) * Screen.ScreenColumns + p.x / CellWidth();
}

plat::Point CellOriginOf(plat::Point p) {
    return {(p.x / CellWidth()) * CellWidth(), (p.y / CellHeight()) * CellHeight()};
}

void Invert(int left, int top, int right, int bottom) {
    plat::InvertRectangle(MainWindow.window, {left, top, right, bottom});
}

void LeftButtonDown(plat::Point p, plat::WParam keys) {
    if (Selection.MouseActivated == 1) {
        Selection.MouseActivated = 0;
        return;
    }
    if (!ScreenOnView()) return;
    ClearSelection();
    Selection.Rectangular = (keys & plat::MK_ALT) != 0;
    Selection.SelectionState = SelectionSelecting;
    Selection.SelectionStart = Selection.SelectionEnd = PositionOf(p);
    Selection.SelectionAnchor = Selection.SelectionPoint = CellOriginOf(p);
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
}

void MouseMove(plat::Point p) {
    if (Selection.SelectionState != SelectionSelecting) return;
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
    Selection.SelectionPoint = CellOriginOf(p);
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
}

// A click moves the cursor to the cell, whatever the keyboard lock says.
void MoveCursorTo(int position) {
    const int d = position - Screen.CursorAddress;
    if (d == 0) return;
    // Same end cell as stepping d positions with wrap, kept within the range
    // MoveCursor accepts even for points far outside the screen.
    const int size = Screen.ScreenSize;
    const int from = Screen.CursorAddress;
    MoveCursor(((d % size) + size) % size);
    plat::SetCaretPos(Screen.CaretX, Screen.CaretY);
    SendTriggerIfLeft(CurrentSocket, from);
    RefreshCursorPosition();
}

void LeftButtonUp(plat::Point p) {
    if (Selection.SelectionState != SelectionSelecting) return;
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
    Selection.SelectionEnd = PositionOf(p);
    if (Selection.SelectionEnd == Selection.SelectionStart) {
        Selection.SelectionState = SelectionIdle;
        // The screen kept after a session is read-only: its cursor stays.
        if (MainWindow.ConnectionState == Mode3270) MoveCursorTo(Selection.SelectionEnd);
        UpdateEditMenu();
        return;
    }
    Selection.SelectionPoint = CellOriginOf(p);
    Selection.SelectionState = SelectionSelected;
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
    // What the mouse marked is offered to other programs at once.
    plat::SetPrimarySelectionText(SelectionTextNow());
}

// The middle button pastes the primary selection at the clicked cell.
void MiddleButtonDown(plat::Point p) {
    if (MainWindow.ConnectionState != Mode3270 || !Screen.ScreenShown) return;
    ClearSelection();
    std::string text;
    plat::GetPrimarySelectionText(text);
    if (!Screen.KeyboardLocked) MoveCursorTo(PositionOf(p));
    PasteText(text);
}

} // namespace

void InvertSelection(plat::Point anchor, plat::Point point) {
    if (Selection.Rectangular) {
        Invert(std::min(anchor.x, point.x), std::min(anchor.y, point.y),
               std::max(anchor.x, point.x) + CellWidth(),
               std::max(anchor.y, point.y) + CellHeight());
        UpdateEditMenu();
        return;
    }
    if (point.y < anchor.y) std::swap(anchor, point);
    if (point.y == anchor.y && point.x < anchor.x) std::swap(anchor.x, point.x);
    const int x1 = anchor.x, y1 = anchor.y, x2 = point.x, y2 = point.y;
    const int right = Screen.ScreenColumns * CellWidth();
    if (y1 == y2) {
        Invert(x1, y1, x2 + CellWidth(), y1 + CellHeight());
    } else {
        Invert(x1, y1, right, y1 + CellHeight());
        if (y2 - y1 > 1) Invert(0, y1 + CellHeight(), right, y2);
        Invert(0, y2, x2 + CellWidth(), y2 + CellHeight());
    }
    UpdateEditMenu();
}

void ClearSelection() {
    if (Selection.SelectionState == SelectionIdle) return;
    Selection.SelectionState = SelectionIdle;
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
}

void DropSelection() {
    if (Selection.SelectionState == SelectionIdle) return;
    Selection.SelectionState = SelectionIdle;
    UpdateEditMenu();
}

void SelectionMouse(unsigned message, plat::WParam wParam, plat::LParam lParam) {
    switch (message) {
    case plat::WM_MOUSEACTIVATE:
        Selection.MouseActivated = 1;
        break;
    case plat::WM_LBUTTONDOWN:
        LeftButtonDown(PointOf(lParam), wParam);
        break;
    case plat::WM_MOUSEMOVE:
        MouseMove(PointOf(lParam));
        break;
    case plat::WM_LBUTTONUP:
        LeftButtonUp(PointOf(lParam));
        break;
    case plat::WM_RBUTTONDOWN:
        Selection.MouseActivated = 0;
        break;
    case plat::WM_MBUTTONDOWN:
        if (Selection.MouseActivated == 1) {
            Selection.MouseActivated = 0;
            break;
        }
        MiddleButtonDown(PointOf(lParam));
        break;
    default:
        break;
    }
}
