/*
 * Runs the real program and drives its message log by appended text, typed characters, scroll
 * messages and Qt mouse and wheel events. The results are read from the global MessageLog, the
 * scroll bar, the caret, the backing pixels and a socket. LogTopLine links most of these checks:
 * with n lines in r rows an append leaves it at n - r + 1, one more than the end of the scroll
 * range, n - r. Tests that set ConnectionState or CurrentSocket put them back at their end,
 * because both are global.
 */
#include "shell/message_log.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/caret.h"
#include "platform/drawing.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "shell/layout.h"
#include "support/program_fixture.h"
#include "telnet/telnet_reader.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

class MessageLogTest : public ProgramTest {
  protected:
    // The INI file is written before Start so that the program starts with that font. The metrics
    // are overridden after Start, once MainWindow.screenFont is there to be named. They give a
    // cell 8 wide and 15 high, the numbers ViewRows uses, so row counts don't depend on the fonts
    // installed.
    void SetUp() override {
        ProgramTest::SetUp();
        WriteIni(OlderIniFont);
        ASSERT_TRUE(Start());
        Pump();
        plat::OverrideFontMetrics(MainWindow.screenFont, plat::TextMetrics{15, 0, 8});
    }
    // A client area of the given number of rows.
    void ViewRows(int rows) {
        // The outer height less the client height is what the frame takes. Adding it to rows * 15
        // leaves a client area of exactly that many rows, 300 pixels for 20.
        const plat::Rect outer = plat::GetWindowRect(MainWindow.window);
        const plat::Rect client = plat::GetClientRect(MainWindow.window);
        plat::MoveWindow(MainWindow.window, outer.left, outer.top, outer.Width(),
                         rows * 15 + outer.Height() - client.Height(), false);
        // Set after the move, so that the cell size agrees with the 15 pixels used above whatever
        // the resize left there.
        Screen.CellWidth = 8;
        Screen.CellHeight = 15;
        ASSERT_EQ(VisibleLogRows(), rows);
    }
    void Scroll(unsigned request, unsigned position = 0) {
        plat::SendMessage(MainWindow.window, plat::WM_VSCROLL, request, position);
    }
    void Type(const char* text) {
        // Characters go one at a time, so \b and \r take the same path as letters. The cast keeps
        // a byte above 127 from turning negative on its way into the message parameter.
        for (const char* c = text; *c; ++c)
            plat::SendMessage(MainWindow.window, WM_LINE_CHAR, static_cast<unsigned char>(*c), 0);
    }
};

TEST_F(MessageLogTest, KeepsTheLast75LinesAndFollowsTheEnd) {
    ViewRows(20);
    for (int i = 0; i < 80; ++i)
        MessageLogAppend("line " + std::to_string(i));
    ASSERT_EQ(MessageLog.lines.size(), 75u);
    EXPECT_EQ(MessageLog.lines.front(), "line 5");
    EXPECT_EQ(MessageLog.LogTopLine, 75u - 20 + 1);
}

TEST_F(MessageLogTest, ViewOfTwentyRowsOverThirtyLines) {
    ViewRows(20);
    // Lines logged during the start would upset the count of 30 on which the numbers below rest.
    MessageLog.lines.clear();
    for (int i = 0; i < 30; ++i)
        MessageLogAppend("line " + std::to_string(i));
    EXPECT_EQ(MessageLog.LogTopLine, 11u);
    plat::UpdateWindow(MainWindow.window);
    EXPECT_TRUE(plat::IsScrollBarShown(MainWindow.window));
    // The range is 0 to 10; the thumb stops at its end.
    EXPECT_EQ(plat::GetScrollPos(MainWindow.window), 10);
}

// The widths with the bar hidden are the reference. Showing the bar must not take room from the
// client area, and a fit made while it shows must not count its width, or the window would stay
// wider after the bar is hidden.
TEST_F(MessageLogTest, ScrollBarNeitherNarrowsTheGridNorWidensTheFittedWindow) {
    FitMainWindow();
    Pump();
    const int clientWidth = plat::GetClientRect(MainWindow.window).Width();
    const int windowWidth = plat::GetWindowRect(MainWindow.window).Width();
    plat::ShowScrollBar(MainWindow.window, true);
    EXPECT_EQ(plat::GetClientRect(MainWindow.window).Width(), clientWidth);
    FitMainWindow(); // e.g. a session ending while the log is long
    Pump();
    plat::ShowScrollBar(MainWindow.window, false);
    EXPECT_EQ(plat::GetClientRect(MainWindow.window).Width(), clientWidth);
    EXPECT_EQ(plat::GetWindowRect(MainWindow.window).Width(), windowWidth);
}

// The real scroll bar beside a log of 30 lines in a view of 20 rows.
class LogScrollBarTest : public MessageLogTest {
  protected:
    // The log is moved to its top, so the tests begin with LogTopLine at 0 and the thumb at its
    // upper end. The bar must be visible, because the tests aim at its thumb by position.
    void SetUp() override {
        MessageLogTest::SetUp();
        ViewRows(20);
        MessageLog.lines.clear();
        for (int i = 0; i < 30; ++i)
            MessageLogAppend("line " + std::to_string(i));
        Scroll(plat::SB_THUMBPOSITION, 0);
        plat::UpdateWindow(MainWindow.window);
        bar = plat::MainData()->scrollBar;
        ASSERT_FALSE(bar->isHidden());
    }
    // Asks the style where it draws the thumb, so a press hits it under whatever style is in use.
    // The option is filled by hand since QScrollBar keeps its own initStyleOption protected.
    QPoint ThumbCentre() const {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        return bar->style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
            .center();
    }
    // sendEvent delivers before it returns, so the effect can be read on the next line and the
    // event can live on the stack. The buttons argument is the state after the event, hence none
    // for a release.
    void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Qt counts 120 to a wheel notch. Positive notches turn the wheel away from the user and move
    // towards older lines.
    void Wheel(QWidget* widget, int notches) {
        const QPoint at(widget->width() / 2, widget->height() / 2);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }
    QScrollBar* bar = nullptr;
};

TEST_F(LogScrollBarTest, DraggingTheThumbMovesTheViewLineByLine) {
    const QPoint start = ThumbCentre();
    SendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    std::vector<unsigned> tops;
    // The drag goes down pixel by pixel to the bottom of the bar. Several pixels may stand for the
    // same line, so a top line is recorded when it differs from the last one.
    for (int y = start.y(); y < bar->height(); ++y) {
        SendMouse(bar, QEvent::MouseMove, QPoint(start.x(), y), Qt::LeftButton);
        if (tops.empty() || tops.back() != MessageLog.LogTopLine)
            tops.push_back(MessageLog.LogTopLine);
        // The thumb stays where it was dragged.
        EXPECT_EQ(bar->value(), std::min(static_cast<int>(MessageLog.LogTopLine), 10));
    }
    SendMouse(bar, QEvent::MouseButtonRelease, QPoint(start.x(), bar->height() - 1), Qt::NoButton);
    // There is no 10: a thumb at the end of its range puts the log where an append would, at 30 -
    // 20 + 1 = 11.
    const std::vector<unsigned> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
    EXPECT_EQ(tops, expected);
    EXPECT_EQ(MessageLog.LogTopLine, 11u);
}

// The view and the bar take the wheel alike. From 0, one notch gives 3 and two more give 9.
TEST_F(LogScrollBarTest, WheelScrollsThreeLinesANotch) {
    QWidget* view = plat::MainData()->client;
    Wheel(view, -1);
    EXPECT_EQ(MessageLog.LogTopLine, 3u);
    Wheel(bar, -2);
    EXPECT_EQ(MessageLog.LogTopLine, 9u);
    Wheel(view, -1); // stops at the end of the range
    // 9 + 3 would be 12 and is held at 10. Unlike a thumb dragged to the end, the wheel doesn't go
    // on to 11.
    EXPECT_EQ(MessageLog.LogTopLine, 10u);
    Wheel(view, 1);
    EXPECT_EQ(MessageLog.LogTopLine, 7u);
    EXPECT_EQ(bar->value(), 7);
}

TEST_F(MessageLogTest, ScrollRequests) {
    ViewRows(20);
    MessageLog.lines.clear();
    for (int i = 0; i < 30; ++i)
        MessageLogAppend("x");
    MessageLog.LogTopLine = 10;
    // A page is 20 lines, but the move from 10 is held at 11, the position after an append.
    Scroll(plat::SB_PAGEDOWN);
    EXPECT_EQ(MessageLog.LogTopLine, 11u);
    Scroll(plat::SB_THUMBPOSITION, 3);
    EXPECT_EQ(MessageLog.LogTopLine, 3u);
    Scroll(plat::SB_THUMBTRACK, 4);
    EXPECT_EQ(MessageLog.LogTopLine, 4u);
    Scroll(plat::SB_THUMBTRACK, 10); // the end of the track: as after an append
    EXPECT_EQ(MessageLog.LogTopLine, 11u);
    Scroll(plat::SB_THUMBPOSITION, 0);
    EXPECT_EQ(MessageLog.LogTopLine, 0u);
    // LogTopLine is unsigned, so a step up from 0 must stay there and not wrap round.
    Scroll(plat::SB_LINEUP);
    EXPECT_EQ(MessageLog.LogTopLine, 0u);
    Scroll(plat::SB_LINEDOWN);
    EXPECT_EQ(MessageLog.LogTopLine, 1u);
    // A start beyond the scroll range leaves room for a whole page up: 25 - 20 = 5.
    MessageLog.LogTopLine = 25;
    Scroll(plat::SB_PAGEUP);
    EXPECT_EQ(MessageLog.LogTopLine, 5u);
}

TEST_F(MessageLogTest, LineEditorSendsTheTypedLineWithCrLf) {
    int pair[2];
    // The socket pair stands in for the connection: the program writes to pair[0] and the test
    // reads at pair[1] as the host.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    CurrentSocket = pair[0];
    MainWindow.ConnectionState = LineMode;
    // The backspace takes away the c. The line being typed is the last line of the log, and the
    // caret stands after its two cells, one pixel further right.
    Type("abc\b");
    EXPECT_EQ(MessageLog.lines.back(), "ab");
    EXPECT_EQ(plat::GetCaretInfo().x, 2 * Screen.CellWidth + 1);
    Type("\r");
    // The buffer is larger than the four bytes expected, so surplus bytes would show in the count.
    char buffer[16] = {};
    ASSERT_EQ(::recv(pair[1], buffer, sizeof buffer, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "ab\r\n");
    EXPECT_EQ(MainWindow.BusyFlag, 1);
    // BusyFlag is 1 from the first line, and that doesn't hold the second one back.
    Type("\r"); // an empty line is sent too
    ASSERT_EQ(::recv(pair[1], buffer, sizeof buffer, 0), 2);
    EXPECT_EQ(std::string(buffer, 2), "\r\n");
    ::close(pair[0]);
    ::close(pair[1]);
    CurrentSocket = -1;
    MainWindow.ConnectionState = NotConnected;
}

// Ten of the 90 characters are dropped at the limit of 80. The line added meanwhile ends up above
// the typed one, so the backspace still edits the user's text and leaves 79.
TEST_F(MessageLogTest, TypedLineIsCappedAndSurvivesALineAddedMeanwhile) {
    MainWindow.ConnectionState = LineMode;
    Type(std::string(90, 'x').c_str());
    EXPECT_EQ(MessageLog.lines.back(), std::string(80, 'x'));
    MessageLogAppendQuiet("Error Sending Socket");
    Type("\b");
    EXPECT_EQ(MessageLog.lines[MessageLog.lines.size() - 2], "Error Sending Socket");
    EXPECT_EQ(MessageLog.lines.back(), std::string(79, 'x'));
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(MessageLogTest, PendingHostTextIsKeptWhenAnInputLineOpens) {
    MainWindow.ConnectionState = LineMode;
    // Host text without a line end waits in CharBuffer, with its length in LinePendingLength. The
    // first typed character must turn it into a log line of its own before the input line opens
    // below.
    std::memcpy(Screen.CharBuffer.data(), "login:", 6);
    MessageLog.LinePendingLength = 6;
    Type("u");
    // Keeps size() - 2 from wrapping round below.
    ASSERT_GE(MessageLog.lines.size(), 2u);
    EXPECT_EQ(MessageLog.lines[MessageLog.lines.size() - 2], "login:");
    EXPECT_EQ(MessageLog.lines.back(), "u");
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(MessageLogTest, PromptWithoutLineEndBecomesALineWhenTheHostSuppressesGoAhead) {
    MainWindow.ConnectionState = LineMode;
    std::memcpy(Screen.CharBuffer.data(), "Name? ", 6);
    MessageLog.LinePendingLength = 6;
    EndOfLineModeRead();
    // The first read leaves the prompt pending, as RemoteSga isn't set yet. The test for an empty
    // log keeps back() from being called on no lines.
    EXPECT_NE(MessageLog.lines.empty() ? "" : MessageLog.lines.back(), "Name? ");
    TelnetOptions.RemoteSga = 1;
    EndOfLineModeRead();
    EXPECT_EQ(MessageLog.lines.back(), "Name? ");
    // Once the prompt is a line nothing is pending, so a later read can't add it twice, and no
    // input line has been opened.
    EXPECT_EQ(MessageLog.LinePendingLength, 0);
    EXPECT_EQ(MessageLog.LineInputLength, -1);
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(MessageLogTest, LogTextIsDrawnInTheUnprotectedColour) {
    MessageLogAppend("MMMM");
    plat::UpdateWindow(MainWindow.window);
    bool found = false;
    // Searches the first four cells of the top row and stops at the first pure white pixel. One is
    // enough, since the edges of a glyph may be blended with the background.
    for (int x = 0; x < 4 * Screen.CellWidth && !found; ++x)
        for (int y = 0; y < Screen.CellHeight && !found; ++y)
            found =
                plat::GetBackingPixel(MainWindow.window, x, y) == plat::MakeColour(255, 255, 255);
    EXPECT_TRUE(found);
}

} // namespace
