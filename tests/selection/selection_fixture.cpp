/*
 * Puts the global screen model and the menus into a 3270 state without a host, then writes cells
 * straight into the buffers and sends mouse messages to the main window. StartIn3270 has to run
 * before the mouse and menu helpers, because they need a live window. BlankScreen works on the
 * model alone, so tests without a running program use it too. The clipboard helpers go through Qt
 * and not through the program's own clipboard calls.
 */
#include "selection_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "platform/clipboard.h"
#include "platform/window.h"
#include "resources/command_ids.h"

#include <QClipboard>
#include <QGuiApplication>

#include <fstream>

void BlankScreen(int rows) {
    SetScreenGeometry(rows);
    // Zero in the attribute buffer means no attribute: PutAttribute sets the top two bits, so a
    // stored attribute is never zero.
    Screen.CharBuffer.fill(0);
    Screen.AttrBuffer.fill(0);
    Screen.CursorAddress = 0;
    UpdateCaretPosition();
}

void SelectionTest::TearDown() {
    plat::SetClipboardOpenRefused(false);
    plat::CloseClipboard();
    ProgramTest::TearDown();
}

void SelectionTest::StartIn3270(const std::string& ini) {
    // The INI file has to be on disk before Start() for the run to see it; an empty string writes
    // none.
    if (!ini.empty()) WriteIni(ini);
    // A failed ASSERT leaves only this helper, so the calling test still goes on.
    ASSERT_TRUE(Start());
    Pump();
    MainWindow.ConnectionState = Mode3270;
    Screen.ScreenShown = 1;
    plat::EnableMenuPosition(MainWindow.window, EditMenuPosition, true);
    plat::EnableMenuCommand(MainWindow.window, IDM_COPY_ALL, true);
    for (int id : {IDM_APPEND, IDM_APPEND_ALL, IDM_PRINT, IDM_SAVE_AS})
        plat::EnableMenuCommand(MainWindow.window, id, false);
    plat::EnableMenuCommand(MainWindow.window, IDM_PRINT_SCREEN, true);
    BlankScreen(Screen.ScreenRows);
}

void SelectionTest::Put(int row, int column, const std::string& text) {
    int p = row * Screen.ScreenColumns + column;
    for (char c : text)
        Screen.CharBuffer[static_cast<std::size_t>(p++)] = static_cast<std::uint8_t>(c);
}

// The attribute takes one cell: 0x20 is stored as 0xE0, and the character buffer gets its display
// class in place of a character.
void SelectionTest::PutAttribute(int position, unsigned attribute) {
    Screen.AttrBuffer[static_cast<std::size_t>(position)] =
        static_cast<std::uint8_t>(0xC0 | (attribute & 0x3F));
    Screen.CharBuffer[static_cast<std::size_t>(position)] =
        static_cast<std::uint8_t>(DisplayClassOf(static_cast<std::uint8_t>(attribute)));
}

// With a cell of 8 x 15, row 2 and column 3 give x = 3 * 8 + 4 = 28 and y = 2 * 15 + 7 = 37.
long SelectionTest::CellPoint(int row, int column) {
    return plat::MakeLParam(static_cast<unsigned>(column * Screen.CellWidth + Screen.CellWidth / 2),
                            static_cast<unsigned>(row * Screen.CellHeight + Screen.CellHeight / 2));
}

void SelectionTest::Mouse(unsigned message, int row, int column) {
    plat::SendMessage(MainWindow.window, message, 0, CellPoint(row, column));
}

// A single move goes straight to the last cell, with no points in between.
void SelectionTest::Drag(int row1, int column1, int row2, int column2) {
    Mouse(plat::WM_LBUTTONDOWN, row1, column1);
    Mouse(plat::WM_MOUSEMOVE, row2, column2);
    Mouse(plat::WM_LBUTTONUP, row2, column2);
}

bool SelectionTest::Enabled(int commandId) const {
    return plat::IsMenuCommandEnabled(MainWindow.window, commandId);
}

std::string SelectionTest::ClipboardText() {
    return QGuiApplication::clipboard()->text().toLatin1().toStdString();
}

void SelectionTest::SetClipboard(const std::string& latin1) {
    QGuiApplication::clipboard()->setText(QString::fromLatin1(latin1));
}

void SelectionTest::WriteWinIni(const std::string& text) {
    std::ofstream(WinIniPath(), std::ios::binary) << text;
}
