// A terminal type chosen during a 3270 session, against real hosts on
// loopback: the screen keeps its size while the session is in 3270 mode,
// and takes the new type's rows as soon as it leaves it, so the next host is
// told the type that matches the screen.
#include "dialog_test_support.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "dialogs/dialogs.h"
#include "net/connection.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "support/message_pump.h"
#include "support/scripted_host.h"
#include "support/tn3270_negotiation.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;
using tn3270test::Wire;

// Erase/Write, keyboard restore, "H" at the first position of the last row
// of a 43-row screen (buffer address 3360).
const std::string LastRowOfModel4 = Wire({0xF5, 0x42, 0x11, 0xF4, 0x60, 0xC8, 0xFF, 0xEF});
constexpr int LastRowAddress = 42 * 80;
// Erase/Write, keyboard restore, a protected field at 0 holding "HERC".
const std::string FirstRow = Wire({0xF5, 0x42, 0x1D, 0x60, 0xC8, 0xC5, 0xD9, 0xC3, 0xFF, 0xEF});
// Enter with the cursor at 0 and no modified field.
const std::string EnterRecord = Wire({0x7D, 0x40, 0x40, 0xFF, 0xEF});
const std::string HostLeavesBinary = Wire({0xFF, 0xFC, 0x00}); // IAC WONT BINARY
const std::string ProgramAgrees = Wire({0xFF, 0xFE, 0x00});    // IAC DONT BINARY

class TerminalTypeSessionTest : public DialogsTest {
  protected:
    void TearDown() override {
        if (CurrentSocket != -1) CurrentSocket = CloseConnection(CurrentSocket);
        DialogsTest::TearDown();
    }
    bool Connect(ScriptedHost& host, int address) {
        host.Start();
        Settings.hostName = "127.0.0.1";
        Settings.port = host.Port();
        PostMessage(MainWindow.window, WM_AUTO_CONNECT);
        return PumpMessagesUntil([address] {
            return MainWindow.ConnectionState == Mode3270 && Screen.CharBuffer[address] == 'H';
        });
    }
    int ClientRows() {
        Pump();
        return GetClientRect(MainWindow.window).Height() / Screen.CellHeight;
    }
    // A session on the first host, then IBM-3278-4 chosen in Options.
    void ChooseModel4During3270Session(ScriptedHost& host) {
        ASSERT_TRUE(Connect(host, 1));
        DialogHook hook([](WindowHandle dialog) {
            SetDlgItemText(dialog, IDC_TERM_TYPE, "IBM-3278-4");
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(RunOptionsDialog(), 1);
        EXPECT_EQ(Screen.ScreenRows, 24); // the host writes for the type it was told
    }
    // A 3270 screen stays on view with the rows it was written for; the
    // log of a line-mode session takes the new rows at once.
    void CloseSession(int keptRows = 0) {
        answer = IDOK;
        Command(IDM_CLOSE);
        ASSERT_EQ(MainWindow.ConnectionState, NotConnected);
        const int rows = keptRows ? keptRows : 43;
        EXPECT_EQ(MainWindow.ScreenKept, keptRows ? 1 : 0);
        EXPECT_EQ(Screen.ScreenRows, rows);
        EXPECT_EQ(ClientRows(), rows + 1);
    }
    // The next host is told IBM-3278-4 and writes to the last of its 43 rows.
    void ExpectNextHostToUseModel4() {
        ScriptedHost next;
        next.Send(tn3270test::HostNegotiation())
            .Expect(tn3270test::NegotiationReplies("IBM-3278-4"))
            .Send(LastRowOfModel4);
        EXPECT_TRUE(Connect(next, LastRowAddress));
        EXPECT_EQ(next.Failure(), "");
        EXPECT_EQ(Screen.ScreenRows, 43);
    }
};

TEST_F(TerminalTypeSessionTest, ClosingA3270SessionGivesTheNextConnectionTheNewRows) {
    ASSERT_TRUE(Start());
    ScriptedHost first;
    first.Send(tn3270test::HostNegotiation())
        .Expect(tn3270test::NegotiationReplies("IBM-3278-2"))
        .Send(FirstRow);
    ChooseModel4During3270Session(first);
    CloseSession(24);
    ExpectNextHostToUseModel4();
}

TEST_F(TerminalTypeSessionTest, RowsFollowTheNewTypeOnceTheHostLeaves3270Mode) {
    ASSERT_TRUE(Start());
    ScriptedHost first;
    first.Send(tn3270test::HostNegotiation())
        .Expect(tn3270test::NegotiationReplies("IBM-3278-2"))
        .Send(FirstRow)
        .Expect(EnterRecord)
        .Send(HostLeavesBinary)
        .Expect(ProgramAgrees);
    ChooseModel4During3270Session(first);
    // After an Enter the host leaves 3270 mode: the line-mode window takes the new size.
    QTest::keyClick(MainData()->client, Qt::Key_Return);
    ASSERT_TRUE(PumpMessagesUntil([&] { return first.Done(); }));
    EXPECT_EQ(first.Failure(), "");
    ASSERT_EQ(MainWindow.ConnectionState, LineMode);
    EXPECT_EQ(Screen.ScreenRows, 43);
    EXPECT_EQ(ClientRows(), 44);
    CloseSession();
    ExpectNextHostToUseModel4();
}

} // namespace
