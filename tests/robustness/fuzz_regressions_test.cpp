// Faults the fuzz targets found, each pinned down through the real socket
// layer with the input that showed it (fuzz/regressions/<target>/).
#include "hostile_fixture.h"

#include "core/session.h"
#include "platform/window.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_type.h"
#include "support/message_pump.h"
#include "support/tn3270_negotiation.h"

#include <gtest/gtest.h>

// fuzz/regressions/inbound/line-mode-typed-iac: y with diaeresis (0xFF) typed
// in line mode went out as a bare IAC and swallowed the next character.
TEST_F(HostileHostTest, LineModeSendsATypedFFAsIacIac) {
    ScriptedHost host;
    host.Expect(std::string("\xFF\xFF"
                            "a\xFF\xFF\r\n",
                            7))
        .Send("ok\r\n"); // the answer clears BusyFlag, so that Close works
    ASSERT_TRUE(Connect(host));
    for (unsigned c : {0xFFu, unsigned('a'), 0xFFu, 13u})
        plat::PostMessage(MainWindow.window, WM_LINE_CHAR, c);
    ASSERT_TRUE(PumpMessagesUntil([&] { return host.Done() && Logged("ok"); }));
    EXPECT_EQ(host.Failure(), "");
    ExpectCloseAndNewSessionWork();
}

// fuzz/regressions/inbound/line-mode-after-large-screen: the host left binary
// mode while the buffer address and cursor stood far down a 62 x 160 screen;
// line mode took 24 x 80 again and left both past its end.
TEST_F(HostileHostTest, LineModeAfterALargeScreenKeepsAddressesOnTheScreen) {
    Settings.termType = "IBM-DYNAMIC";
    Settings.dynamicRows = 62;
    Settings.dynamicColumns = 160;
    FollowTerminalType();
    ScriptedHost host;
    // Erase/Write Alternate, "A" at the 14-bit address 4123, the cursor behind it.
    host.Send(hostile::Negotiation())
        .Expect(tn3270test::NegotiationReplies("IBM-DYNAMIC"))
        .Send(hostile::Record("\x7E\xC2\x11\x10\x1B\xC1\x13"))
        .Send(tn3270test::Wire({0xFF, 0xFC, 0x00})) // WONT BINARY
        .Expect(tn3270test::Wire({0xFF, 0xFE, 0x00}));
    // 3270 mode lasts only for the one record: wait for the host's end.
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(PumpMessagesUntil([&] { return host.Done(); }));
    ASSERT_EQ(MainWindow.ConnectionState, LineMode);
    EXPECT_EQ(host.Failure(), "");
    EXPECT_EQ(Screen.ScreenSize, 24 * 80);
    ExpectModelInBounds();
    Settings.termType = "IBM-3278-2";
    ExpectCloseAndNewSessionWork();
}
