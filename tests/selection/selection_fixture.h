// The real program on the offscreen platform in 3270 mode, with helpers to
// fill the screen model, drive the mouse and read the system clipboard.
#pragma once

#include "support/program_fixture.h"

#include <string>

class SelectionTest : public ProgramTest {
  protected:
    void TearDown() override;
    // Starts the program and enters 3270 mode as the mode switch does.
    void StartIn3270(const std::string& ini = "");
    void Put(int row, int column, const std::string& text);
    // A field attribute as the inbound data stream stores it.
    void PutAttribute(int position, unsigned attribute);
    // Client-area point in the middle of a cell; rows and columns may lie
    // beyond the screen.
    static long CellPoint(int row, int column);
    void Mouse(unsigned message, int row, int column);
    void Drag(int row1, int column1, int row2, int column2);
    bool Enabled(int commandId) const;

    // The system clipboard, as other programs see it.
    static std::string ClipboardText();
    static void SetClipboard(const std::string& latin1);
    std::string WinIniPath() const { return directory + "/WIN.INI"; }
    void WriteWinIni(const std::string& text);
};

// Every screen model field back to a blank unformatted 24-row screen.
void BlankScreen(int rows = 24);
