// The clipboard as a Linux desktop user expects it, in the real window: the
// Ctrl+Shift and Insert shortcuts, the primary selection with middle-click
// paste, the rectangular selection with Alt, and a paste that fills the
// form. The X tests run the same against a real X server's selections.
#include "core/key_refusal.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/clipboard.h"
#include "platform/drawing.h"
#include "platform/message_box.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "selection_fixture.h"
#include "shell/selection.h"
#include "support/x_desktop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Drives the window with Qt mouse and key events instead of the fixture's Command and Drag.
// StartForm must run first, since it sets the widget that the other helpers send to.
class DesktopClipboardTest : public SelectionTest {
  protected:
    void StartForm() {
        StartIn3270();
        client = plat::MainData()->client;
        // 0 protected "NAME", 5 unprotected 6..10, 11 protected, 20 numeric
        // 21..24, 25 protected, 80 unprotected 81..159, 160 protected to the end.
        PutAttribute(0, 0x20);
        Put(0, 1, "NAME");
        PutAttribute(5, 0x00);
        PutAttribute(11, 0x20);
        PutAttribute(20, 0x10);
        PutAttribute(25, 0x20);
        PutAttribute(80, 0x00);
        PutAttribute(160, 0x20);
        // Address 6 is the first cell of the first input field, so a paste starts there unless a
        // test moves the cursor.
        Screen.CursorAddress = 6;
        UpdateCaretPosition();
    }
    // Reads n cells from linear address p, which is row * 80 + column. Null cells show as '_', so
    // an untouched cell can be told from a typed blank. The range must lie inside the buffer.
    std::string At(int p, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) {
            const auto c = Screen.CharBuffer[static_cast<std::size_t>(p + i)];
            s += c == 0 ? '_' : static_cast<char>(c);
        }
        return s;
    }
    // Aims at the middle of the cell, away from the borders where a pixel could count for the
    // neighbour.
    QPoint Centre(int row, int column) const {
        const plat::Point o = plat::GetContentOrigin(MainWindow.window);
        return QPoint(o.x + column * Screen.CellWidth + Screen.CellWidth / 2,
                      o.y + row * Screen.CellHeight + Screen.CellHeight / 2);
    }
    // Press, move and release must come in this order. The move event is built by hand so that it
    // carries both the held left button and the modifiers, which is how Alt reaches the drag.
    void RealDrag(int row1, int column1, int row2, int column2,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(client, Qt::LeftButton, modifiers, Centre(row1, column1));
        QMouseEvent move(QEvent::MouseMove, Centre(row2, column2),
                         client->mapToGlobal(Centre(row2, column2)), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(client, &move);
        QTest::mouseRelease(client, Qt::LeftButton, modifiers, Centre(row2, column2));
    }
    // Pumps after the key so that anything it posts is done before the caller checks the result.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(client, key, modifiers);
        Pump();
    }
    // Null until StartForm runs. The widget belongs to the main window and is not deleted here.
    QWidget* client = nullptr;
};

constexpr auto CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

TEST_F(DesktopClipboardTest, ShortcutsCopyAndPasteAndInsertStaysTheInsertKey) {
    StartForm();
    Put(3, 0, "FIRST SECOND");
    RealDrag(3, 0, 3, 4);
    Key(Qt::Key_C, CtrlShift);
    EXPECT_EQ(ClipboardText(), "FIRST");
    EXPECT_EQ(Screen.KeyboardLocked, 0); // Ctrl+C's Clear was not sent
    RealDrag(3, 6, 3, 11);
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "SECOND");
    EXPECT_EQ(Screen.InsertMode, 0);

    SetClipboard("ab");
    Key(Qt::Key_V, CtrlShift);
    EXPECT_EQ(At(6, 2), "ab");
    // The first paste left the cursor at 8, so this one fills 8 and 9 and cells 6 to 9 read
    // "abab".
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(At(6, 4), "abab");
    EXPECT_EQ(Screen.InsertMode, 0);
    // The counter-check: Insert alone does switch insert mode, so the zeros above show that the
    // modified keys were taken as Copy and Paste.
    Key(Qt::Key_Insert, Qt::NoModifier);
    EXPECT_EQ(Screen.InsertMode, 1);

    // Nothing selected: nothing copied, the clipboard as it was.
    const int beeps = plat::BeepCount();
    Key(Qt::Key_C, CtrlShift);
    EXPECT_EQ(ClipboardText(), "ab");
    EXPECT_EQ(plat::BeepCount(), beeps + 1);
    // The Edit menu names the keys.
    EXPECT_NE(
        plat::GetMenuCommandText(MainWindow.window, IDM_COPY).find("\tCtrl+Shift+C, Ctrl+Ins"),
        std::string::npos);
    EXPECT_NE(
        plat::GetMenuCommandText(MainWindow.window, IDM_PASTE).find("\tCtrl+Shift+V, Shift+Ins"),
        std::string::npos);
}

TEST_F(DesktopClipboardTest, AltDragSelectsARectangleBesideTheRowSelection) {
    StartForm();
    Put(2, 0, "abcdefgh");
    Put(3, 0, "ijklmnop");
    Put(4, 0, "qrstuvwx");
    // Samples one pixel inside the top left corner of a cell, which shows its background.
    auto pixel = [](int row, int column) {
        return plat::GetBackingPixel(MainWindow.window, column * Screen.CellWidth + 1,
                                     row * Screen.CellHeight + 1);
    };
    // Taken before any drag, as the reference for a cell that is not highlighted.
    const plat::Colour blank = pixel(3, 20);
    auto inverted = [&](int row, int column) { return pixel(row, column) != blank; };
    RealDrag(2, 2, 4, 4, Qt::AltModifier);
    ASSERT_EQ(Selection.SelectionState, SelectionSelected);
    EXPECT_TRUE(Selection.Rectangular);
    EXPECT_TRUE(inverted(3, 3));
    EXPECT_FALSE(inverted(3, 20)); // a row selection would cover it
    EXPECT_FALSE(inverted(2, 6));
    Command(IDM_COPY);
    // Columns 2 to 4 of rows 2 to 4, three letters from each row.
    EXPECT_EQ(ClipboardText(), "cde\nklm\nstu");
    // Without Alt the same drag selects the stream of rows.
    RealDrag(2, 2, 4, 4);
    EXPECT_FALSE(Selection.Rectangular);
    Command(IDM_COPY);
    // The stream runs from column 2 to the end of row 2, takes row 3 whole and stops at column 4
    // of row 4. The blanks after the letters are dropped.
    EXPECT_EQ(ClipboardText(), "cdefgh\n" + std::string("ijklmnop") + "\nqrstu");
}

TEST_F(DesktopClipboardTest, MouseSelectionIsThePrimarySelectionAndMiddleClickPastesIt) {
    StartForm();
    Put(3, 0, "PRIMARY");
    SetClipboard("clipboard");
    RealDrag(3, 0, 3, 6);
    std::string primary;
    // No copy command was given: the mouse selection alone fills the primary selection.
    ASSERT_TRUE(plat::GetPrimarySelectionText(primary));
    EXPECT_EQ(primary, "PRIMARY");
    EXPECT_EQ(ClipboardText(), "clipboard"); // the clipboard is Copy's
    // The middle button pastes at the clicked cell of the second input field.
    QTest::mouseClick(client, Qt::MiddleButton, Qt::NoModifier, Centre(1, 10));
    Pump();
    // Row 1, column 10 is address 90, inside the field 81..159. Seven letters fill 90 to 96 and
    // leave the cursor at 97.
    EXPECT_EQ(At(90, 7), "PRIMARY");
    EXPECT_EQ(Screen.CursorAddress, 97);
}

TEST_F(DesktopClipboardTest, PasteFillsTheForm) {
    // CR LF counts as one step, or "12" would land a field too far. In the overflow case abcde
    // fills 6..10, 1234 fills 21..24 and x goes to 81. In the numeric case f and g are refused,
    // yet 34 still goes in. In the last case two tabs lead to 81, where 79 of the 80 letters fit;
    // the one left over is dropped and does not wrap round to the first field.
    const struct {
        const char* name;
        std::string text;
        int cursor;
        const char* first;  // positions 6..10
        const char* number; // 21..24
        const char* line;   // 81..88
        const char* reason;
    } cases[] = {
        {"tab to the next field", "ab\t12\tcd", 6, "ab___", "12__", "cd______", "      "},
        {"line end to the next field", "ab\r\n12\ncd", 6, "ab___", "12__", "cd______", "      "},
        {"overflow goes on", "abcde1234x", 6, "abcde", "1234", "x_______", "      "},
        {"numeric field refuses letters", "abcdefg34", 6, "abcde", "34__", "________", "X NUM "},
        {"protected cells skipped", "xyz", 2, "xyz__", "____", "________", "      "},
        {"what does not fit is dropped", "ab\t\t" + std::string(80, 'z'), 6, "ab___", "____",
         "zzzzzzzz", "X MORE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartForm();
        Screen.CursorAddress = c.cursor;
        SetClipboard(c.text);
        const int beeps = plat::BeepCount();
        Key(Qt::Key_V, CtrlShift);
        EXPECT_EQ(At(6, 5), c.first);
        EXPECT_EQ(At(21, 4), c.number);
        EXPECT_EQ(At(81, 8), c.line);
        // The six characters at RefusalColumn hold the reason; six blanks mean that nothing was
        // refused.
        EXPECT_EQ(std::string(Screen.StatusLine.data() + RefusalColumn, 6), c.reason);
        // The numeric case refuses two letters, so a beep for each character would break this
        // limit.
        EXPECT_LE(plat::BeepCount(), beeps + 1); // one beep at most
        EXPECT_EQ(At(1, 4), "NAME");
        // Gives each case a new session. The SetUp after the last case is paired with the TearDown
        // that googletest itself calls.
        TearDown();
        SetUp();
    }
}

// The same against the selections of a real X server, read and set by xclip.
TEST(DesktopClipboardX, ShortcutsAndPrimaryPassOnARealDesktop) {
    // Without xclip there is no other program to read or own the selections, so the test is
    // skipped and not failed.
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xclip";
    ExpectPassOnXDesktop("DesktopClipboardXTest.*");
}

// These tests need a real X server. In an ordinary run they skip themselves, and DesktopClipboardX
// above starts them by name on its desktop.
class DesktopClipboardXTest : public DesktopClipboardTest {
  protected:
    void SetUp() override {
        // The skip returns at once, so the base SetUp does not run.
        if (!OnXServer()) GTEST_SKIP() << "runs on the virtual desktop of DesktopClipboardX";
        DesktopClipboardTest::SetUp();
    }
    void TearDown() override {
        // googletest calls TearDown even after a skipped SetUp, so this keeps the base from
        // tearing down what was not set up.
        if (OnXServer()) DesktopClipboardTest::TearDown();
    }
    void StartOnDesktop() {
        StartForm();
        // xdotool's keys go to the window that has the focus, so the window must be active before
        // a test sends any.
        ASSERT_TRUE(QTest::qWaitForWindowActive(client->window()));
    }
    // True means only that xdotool ran without error. The window handles the input later, in its
    // event loop, so callers pump before they check.
    static bool Xdotool(const std::string& arguments) {
        return std::system(("xdotool " + arguments).c_str()) == 0;
    }
    // Gives "x y" in screen coordinates, as xdotool's mousemove takes them.
    std::string Global(int row, int column) const {
        const QPoint p = client->mapToGlobal(Centre(row, column));
        return std::to_string(p.x()) + " " + std::to_string(p.y());
    }
    // What another program reads from a selection; the window answers it
    // from its event loop meanwhile.
    std::string Xclip(const char* selection) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QString::fromLatin1(selection)});
        PumpUntil([&] { return xclip.state() == QProcess::NotRunning; }, 3000);
        // A read that gets no answer within 3 seconds is ended here, so the test fails on the text
        // and does not hang.
        if (xclip.state() != QProcess::NotRunning) xclip.kill();
        xclip.waitForFinished(1000);
        return xclip.readAllStandardOutput().toStdString();
    }
    // Another program owns a selection (xclip stays to serve it). xclip's
    // serving process may take the selection only after the command has
    // returned, so it is read back until it answers.
    void XclipOwns(const char* selection, const char* text) {
        // The text becomes printf's format inside single quotes, so it must be plain, without
        // quotes, percent signs or backslashes.
        const std::string command = std::string("printf '") + text + "' | xclip -selection " +
                                    selection + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Up to 50 tries with a pause of 100 ms after each failed one. The check below reads once
        // more and fails if the text never came.
        for (int attempt = 0; attempt < 50 && Xclip(selection) != text; ++attempt) Pump(100);
        ASSERT_EQ(Xclip(selection), text);
    }
};

TEST_F(DesktopClipboardXTest, CtrlShiftCAndTheMouseSelectionReachOtherPrograms) {
    StartOnDesktop();
    Put(3, 0, "ON THE X SERVER");
    // One xdotool call holds the whole drag, which keeps press, move and release in order. Columns
    // 0 to 7 are the eight characters "ON THE X".
    ASSERT_TRUE(Xdotool("mousemove " + Global(3, 0) + " mousedown 1 mousemove " + Global(3, 7) +
                        " mouseup 1"));
    // The mouse events arrive through the X server, so the selection must be seen to be finished
    // before xclip asks for it.
    ASSERT_TRUE(PumpUntil([] { return Selection.SelectionState == SelectionSelected; }));
    EXPECT_EQ(Xclip("primary"), "ON THE X");
    ASSERT_TRUE(Xdotool("key ctrl+shift+c"));
    Pump(100);
    EXPECT_EQ(Xclip("clipboard"), "ON THE X");
}

TEST_F(DesktopClipboardXTest, AnotherProgramsTextPastesWithShiftInsertAndTheMiddleButton) {
    StartOnDesktop();
    // The two selections hold different texts, so each check below shows which one was pasted.
    XclipOwns("clipboard", "clip");
    XclipOwns("primary", "prim");
    ASSERT_TRUE(Xdotool("key shift+Insert"));
    ASSERT_TRUE(PumpUntil([this] { return At(6, 4) == "clip"; })) << At(6, 4);
    // Row 1, column 2 is address 82, in the second input field, and xdotool's button 2 is the
    // middle one.
    ASSERT_TRUE(Xdotool("mousemove " + Global(1, 2) + " click 2"));
    ASSERT_TRUE(PumpUntil([this] { return At(82, 4) == "prim"; })) << At(82, 4);
}

} // namespace
