// Copy, Append and Clear against the real clipboard, and the Edit menu after
// each command.
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/clipboard.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "selection_fixture.h"
#include "shell/selection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using ClipboardCommandTest = SelectionTest;

// The fields stand in the order in which EXPECT_MENU lists its six values. The defaulted
// comparison covers all of them, so one wrong flag fails the check.
struct MenuState {
    bool copy, copyAll, append, appendAll, print, saveAs;
    bool operator==(const MenuState&) const = default;
};

// Asks the live menu of the main window for each command. The order here must match the fields of
// MenuState: all are bool, so two swapped entries would still compile.
MenuState CurrentMenu() {
    auto on = [](int id) { return plat::IsMenuCommandEnabled(MainWindow.window, id); };
    return {on(IDM_COPY),       on(IDM_COPY_ALL), on(IDM_APPEND),
            on(IDM_APPEND_ALL), on(IDM_PRINT),    on(IDM_SAVE_AS)};
}

// googletest finds this through the type's namespace and prints named flags (1 or 0) when a
// comparison fails, in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const MenuState& m) {
    return out << "Copy " << m.copy << ", Copy All " << m.copyAll << ", Append " << m.append
               << ", Append All " << m.appendAll << ", Print " << m.print << ", Save as "
               << m.saveAs;
}

// A macro, so that a failure is reported at the line of the test that uses it. Give all six
// values: one left out at the end would silently count as false.
#define EXPECT_MENU(...) EXPECT_EQ(CurrentMenu(), (MenuState{__VA_ARGS__}))

TEST_F(ClipboardCommandTest, CopyAllPutsTheScreenOnTheClipboardAndSetsTheMenu) {
    StartIn3270();
    Put(0, 0, "HELLO");
    Put(2, 3, "WORLD");
    Command(IDM_COPY_ALL);
    // Copy All does its work in a posted follow-up, so the clipboard can be checked only after the
    // queue has been pumped.
    Pump();
    // Every blank row of the screen comes out as one blank.
    std::string expected = "HELLO\n \n   WORLD";
    // The literal above covers rows 0 to 2. The loop adds rows 3 to 23, which makes 24 rows with
    // 23 line ends and none after the last row.
    for (int row = 3; row < 24; ++row)
        expected += "\n ";
    EXPECT_EQ(ClipboardText(), expected);
    // Copy All stays available: there is still a screen to copy.
    EXPECT_MENU(false, true, false, true, true, true);
    EXPECT_EQ(Selection.ClipboardHoldsCopy, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ClipboardCommandTest, DisablePrintKeepsPrintGreyAfterCopy) {
    StartIn3270("[MRX3270]\nDISABLEPRINT=Yes\n");
    Command(IDM_COPY_ALL);
    Pump();
    EXPECT_MENU(false, true, false, true, false, true);
}

TEST_F(ClipboardCommandTest, SelectionOffersCopyAlwaysAndAppendAfterACopy) {
    StartIn3270();
    Put(1, 0, "FIRST");
    Put(3, 0, "SECOND");
    // Both end cells belong to the selection: columns 0 to 4 are the five letters of FIRST.
    Drag(1, 0, 1, 4);
    EXPECT_MENU(true, true, false, false, false, false);
    // Unlike Copy All, this needs no Pump: the selection is copied and dropped by the time Command
    // returns.
    Command(IDM_COPY);
    EXPECT_EQ(Selection.SelectionState, SelectionIdle);
    EXPECT_MENU(false, true, false, true, true, true);
    Drag(3, 0, 3, 5);
    EXPECT_MENU(true, true, true, true, true, true);
    Command(IDM_APPEND);
    EXPECT_EQ(ClipboardText(), "FIRSTSECOND");
    // The appended text's highlight is gone: nothing is selected to append.
    EXPECT_MENU(false, true, false, true, true, true);
}

TEST_F(ClipboardCommandTest, AppendAllSeparatesTheScreensByALineEnd) {
    StartIn3270();
    // With every cell filled there are no trailing blanks to drop, so each row comes out as its
    // full 80 characters.
    Screen.CharBuffer.fill('1');
    Command(IDM_COPY_ALL);
    Pump();
    Screen.CharBuffer.fill('2');
    Command(IDM_APPEND_ALL);
    Pump();
    std::string expected;
    // Each row but the very first gets a line end in front: 48 rows, 47 line ends. The one before
    // row 0 of the second screen is the separator under test.
    for (char screen : {'1', '2'})
        for (int row = 0; row < 24; ++row)
            expected += (row == 0 && screen == '1' ? "" : "\n") + std::string(80, screen);
    EXPECT_EQ(ClipboardText(), expected);
    EXPECT_EQ(Selection.AppendNewLine, 0);
}

TEST_F(ClipboardCommandTest, ClearEmptiesTheClipboardAndResetsTheMenu) {
    StartIn3270();
    Put(0, 0, "TEXT");
    Command(IDM_COPY_ALL);
    Pump();
    Command(IDM_CLEAR);
    EXPECT_EQ(ClipboardText(), "");
    EXPECT_MENU(false, true, false, false, false, false);
    EXPECT_EQ(Selection.ClipboardHoldsCopy, 0);
    // With a selection shown, Clear offers Copy again.
    Drag(0, 0, 0, 3);
    // Clear leaves the selection standing, so Copy stays on, while Append goes grey because there
    // is no collection left to add to.
    Command(IDM_CLEAR);
    EXPECT_MENU(true, true, false, false, false, false);
}

TEST_F(ClipboardCommandTest, PostedFollowUpIsIgnoredWhileBusy) {
    StartIn3270();
    Put(0, 0, "TEXT");
    SetClipboard("before");
    Command(IDM_COPY_ALL);
    // Set between the command and the Pump, so that the command itself is accepted and only its
    // posted follow-up meets the busy flag.
    MainWindow.BusyFlag = 1;
    Pump();
    MainWindow.BusyFlag = 0;
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_TRUE(Enabled(IDM_COPY_ALL));
    // Append All leaves its line end waiting for the next text.
    Command(IDM_APPEND_ALL);
    MainWindow.BusyFlag = 1;
    Pump();
    MainWindow.BusyFlag = 0;
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_EQ(Selection.AppendNewLine, 1);
}

TEST_F(ClipboardCommandTest, ClipboardThatCannotBeOpenedIsReported) {
    StartIn3270();
    SetClipboard("kept");
    plat::SetClipboardOpenRefused(true);
    Command(IDM_COPY_ALL);
    Pump();
    Command(IDM_APPEND_ALL);
    Pump();
    // Lifted before the first ASSERT, which leaves the test when it fails and would skip this
    // line.
    plat::SetClipboardOpenRefused(false);
    // ASSERT rather than EXPECT, because the next lines index into boxes. Each of the two commands
    // accounts for one message.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].first, LoadString(IDS_CLIPBOARD_FAILED));
    EXPECT_EQ(boxes[0].second, WindowCaption);
    EXPECT_EQ(ClipboardText(), "kept");
    // Copy sets the menu all the same.
    EXPECT_MENU(false, true, false, true, true, true);
}

TEST_F(ClipboardCommandTest, AppendAddsToWhatThisProgramPutThere) {
    StartIn3270();
    Put(0, 0, "FIRST");
    Put(1, 0, "SECOND");
    Drag(0, 0, 0, 4);
    Command(IDM_COPY);
    // Another program's text in between is not part of the collection.
    SetClipboard("line one\nline two");
    EXPECT_TRUE(Enabled(IDM_COPY_ALL));
    Drag(1, 0, 1, 5);
    EXPECT_TRUE(Enabled(IDM_COPY));
    EXPECT_TRUE(Enabled(IDM_APPEND));
    Command(IDM_APPEND);
    // FIRST had already been replaced on the clipboard, so Append must build on the program's own
    // collection and not on what it finds there.
    EXPECT_EQ(ClipboardText(), "FIRSTSECOND");
    // Copy replaces whatever is there.
    SetClipboard("other");
    Drag(1, 0, 1, 5);
    Command(IDM_COPY);
    EXPECT_EQ(ClipboardText(), "SECOND");
}

TEST_F(ClipboardCommandTest, AppendWithoutACollectionStartsOne) {
    StartIn3270();
    SetClipboard("line one\nline two");
    Put(0, 0, "SCREEN");
    Drag(0, 0, 0, 5);
    // No Copy came before, so the selected text alone becomes the collection and the foreign lines
    // are replaced.
    Command(IDM_APPEND);
    EXPECT_EQ(ClipboardText(), "SCREEN");
    EXPECT_TRUE(Enabled(IDM_APPEND_ALL));
}

} // namespace
