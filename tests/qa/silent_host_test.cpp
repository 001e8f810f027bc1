// Sessions with a host that takes an attention and never answers it, as a
// mainframe without a running system does.
#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/message_box.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "support/message_pump.h"
#include "support/program_fixture.h"
#include "support/scripted_host.h"

#include "support/tn3270_negotiation.h"

#include <QTest>

#include <string>

namespace {

using tn3270test::Wire;

const std::string Negotiation = tn3270test::HostNegotiation();
const std::string NegotiationReplies = tn3270test::NegotiationReplies();
// Erase/Write, keyboard restore, one protected field at 0; the cursor at 0.
const std::string LogoScreen = Wire({0xF5, 0x42, 0x1D, 0x60, 0xC8, 0xC5, 0xD9, 0xC3, 0xFF, 0xEF});
const std::string EnterRecord = Wire({0x7D, 0x40, 0x40, 0xFF, 0xEF});

class SilentHostTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
        client = plat::MainData()->client;
    }
    void TearDown() override {
        if (CurrentSocket != -1) CurrentSocket = CloseConnection(CurrentSocket);
        ProgramTest::TearDown();
    }
    bool Connect(ScriptedHost& host) {
        host.Start();
        Settings.hostName = "127.0.0.1";
        Settings.port = host.Port();
        plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
        return PumpMessagesUntil(
            [] { return MainWindow.ConnectionState == Mode3270 && Screen.CharBuffer[1] == 'H'; });
    }
    QWidget* client = nullptr;
};

TEST_F(SilentHostTest, ResetAfterAnUnansweredEnterGivesTheMenusBack) {
    ScriptedHost host;
    host.Send(Negotiation).Expect(NegotiationReplies).Send(LogoScreen).Expect(EnterRecord);
    ASSERT_TRUE(Connect(host));
    QTest::keyClick(client, Qt::Key_Return);
    ASSERT_TRUE(PumpMessagesUntil([&] { return host.Done(); }));
    ASSERT_EQ(host.Failure(), "");
    ASSERT_EQ(Screen.KeyboardLocked, 1);

    // While the attention is outstanding the menus wait for the host; only
    // Close may end the session.
    EXPECT_EQ(MainWindow.BusyFlag, 1);
    answer = plat::IDCANCEL;
    Command(IDM_CLOSE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(MainWindow.ConnectionState, Mode3270); // Cancel keeps the session

    // Reset (Ctrl+R): the keyboard and every menu command work again.
    QTest::keyClick(client, Qt::Key_R, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(Screen.KeyboardLocked, 0);
    EXPECT_EQ(MainWindow.BusyFlag, 0);
}

} // namespace
