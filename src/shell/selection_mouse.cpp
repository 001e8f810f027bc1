// The mouse marks a stream of cells; the highlight is drawn by inverting the
// window's pixels, so drawing it again removes it.
#include "shell/selection.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/caret.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "tn3270/field_validation.h"

#include <algorithm>
#include <cstdint>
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

void LeftButtonDown(plat::Point p) {
    if (Selection.MouseActivated == 1) {
        Selection.MouseActivated = 0;
        return;
    }
    if (MainWindow.ConnectionState != Mode3270) return;
    ClearSelection();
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
}

void LeftButtonUp(plat::Point p) {
    if (Selection.SelectionState != SelectionSelecting) return;
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
    Selection.SelectionEnd = PositionOf(p);
    if (Selection.SelectionEnd == Selection.SelectionStart) {
        Selection.SelectionState = SelectionIdle;
        MoveCursorTo(Selection.SelectionEnd);
        return;
    }
    Selection.SelectionPoint = CellOriginOf(p);
    Selection.SelectionState = SelectionSelected;
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
}

} // namespace

void InvertSelection(plat::Point anchor, plat::Point point) {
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
    if (Selection.SelectionState == SelectionIdle) {
        plat::EnableMenuCommand(MainWindow.window, IDM_COPY, false);
        plat::EnableMenuCommand(MainWindow.window, IDM_APPEND, false);
    } else if (Selection.SelectionState == SelectionSelected) {
        plat::EnableMenuCommand(MainWindow.window,
                                Selection.ClipboardHoldsCopy == 1 ? IDM_APPEND : IDM_COPY, true);
    }
}

void ClearSelection() {
    if (Selection.SelectionState == SelectionIdle) return;
    Selection.SelectionState = SelectionIdle;
    InvertSelection(Selection.SelectionAnchor, Selection.SelectionPoint);
}

void DropSelection() {
    if (Selection.SelectionState == SelectionIdle) return;
    Selection.SelectionState = SelectionIdle;
    plat::EnableMenuCommand(MainWindow.window, IDM_COPY, false);
    plat::EnableMenuCommand(MainWindow.window, IDM_APPEND, false);
}

void SelectionMouse(unsigned message, plat::WParam, plat::LParam lParam) {
    switch (message) {
    case plat::WM_MOUSEACTIVATE:
        Selection.MouseActivated = 1;
        break;
    case plat::WM_LBUTTONDOWN:
        LeftButtonDown(PointOf(lParam));
        break;
    case plat::WM_MOUSEMOVE:
        MouseMove(PointOf(lParam));
        break;
    case plat::WM_LBUTTONUP:
        LeftButtonUp(PointOf(lParam));
        break;
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
        Selection.MouseActivated = 0;
        break;
    default:
        break;
    }
}
