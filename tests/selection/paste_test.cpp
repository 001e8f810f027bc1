// Paste types the clipboard text into the fields; a line end makes a new
// line unless the last character already moved the cursor to another row.
#include "core/key_refusal.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "selection_fixture.h"
#include "tn3270/editing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PasteTest : public SelectionTest {
  protected:
    // Unprotected fields that each fill one row: the attribute of row r's
    // field stands in the last column of the row before.
    void RowFields() {
        for (int row = 0; row < Screen.ScreenRows; ++row)
            PutAttribute(row * 80 + 79, 0x00);
        Screen.CursorAddress = 0;
        UpdateCaretPosition();
    }
    std::string At(int position, int count) const {
        return std::string(reinterpret_cast<const char*>(&Screen.CharBuffer[position]), count);
    }
};

TEST_F(PasteTest, LineEndsMakeNewLinesOnlyWhereTheRowDidNotChange) {
    StartIn3270();
    RowFields();
    SetClipboard("AB\nCD\n" + std::string(79, 'x') + "\nE");
    Command(IDM_PASTE);
    EXPECT_EQ(At(0, 2), "AB");
    EXPECT_EQ(At(80, 2), "CD");
    EXPECT_EQ(At(160, 79), std::string(79, 'x'));
    // The 79th x filled the field and skipped to the next row already.
    EXPECT_EQ(At(240, 1), "E");
    EXPECT_EQ(Screen.CursorAddress, 241);
}

TEST_F(PasteTest, TextBeginningWithALineEndStartsWithANewLine) {
    StartIn3270();
    RowFields();
    SetClipboard("\nA");
    Command(IDM_PASTE);
    EXPECT_EQ(Screen.CharBuffer[0], 0);
    EXPECT_EQ(At(80, 1), "A");
}

TEST_F(PasteTest, WhatDoesNotFitTheScreenIsDroppedWithOneReason) {
    StartIn3270("[MRX3270]\ntermtype=IBM-3278-4\n");
    SetClipboard(std::string(4095, 'a') + std::string(1000, 'b'));
    Command(IDM_PASTE);
    EXPECT_EQ(At(0, Screen.ScreenSize), std::string(Screen.ScreenSize, 'a'));
    // The screen's text does not wrap over itself.
    EXPECT_EQ(Screen.CursorAddress, 0);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + RefusalColumn, 6), "X MORE");
    EXPECT_NE(
        MessageLog.lines.back().find(std::to_string(5095 - Screen.ScreenSize) + " characters"),
        std::string::npos)
        << MessageLog.lines.back();
}

TEST_F(PasteTest, ClipboardThatCannotBeOpenedTypesNothing) {
    StartIn3270();
    SetClipboard("ABC");
    plat::SetClipboardOpenRefused(true);
    Command(IDM_PASTE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, LoadString(IDS_CLIPBOARD_FAILED));
    EXPECT_EQ(Screen.CharBuffer[0], 0);
}

TEST_F(PasteTest, ALockedKeyboardRefusesThePaste) {
    StartIn3270();
    RowFields();
    SetClipboard("AB\nCD");
    Screen.KeyboardLocked = 1; // waiting for the host's answer
    SetStatusText(50, "      ");
    const int beeps = plat::BeepCount();
    Command(IDM_PASTE);
    EXPECT_EQ(plat::BeepCount(), beeps + 1);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "x SYS ");
    EXPECT_EQ(Screen.CharBuffer[0], 0);
    EXPECT_EQ(Screen.CharBuffer[80], 0);
    EXPECT_EQ(Screen.CursorAddress, 0);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
