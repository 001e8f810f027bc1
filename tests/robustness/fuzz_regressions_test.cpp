// Faults the fuzz targets found, each pinned down through the real socket
// layer with the input that showed it (fuzz/regressions/<target>/).
#include "hostile_fixture.h"

#include "core/session.h"
#include "platform/window.h"
#include "support/message_pump.h"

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
