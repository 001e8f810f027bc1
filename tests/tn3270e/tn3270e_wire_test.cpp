// TN3270E on the wire, byte for byte, against a scripted host: the device
// type and function exchanges with a counter-proposal, record headers both
// ways, responses as the RFC's table says, sequence numbers with 0xFF bytes
// doubled, ATTN and SysReq as Telnet commands, and the refusals.
#include "support/session_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "net/connection.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "support/scripted_host.h"
#include "support/tn3270_negotiation.h"

#include <gtest/gtest.h>

namespace {

using tn3270test::Wire;

// The host side up to agreed functions: DO, SEND, IS with an LU, and the
// host's counter-proposal (RESPONSES and SYSREQ, plus DATA-STREAM-CTL, a
// printer function a display cannot take).
void AgreeWithCounterProposal(ScriptedHost& host) {
    host.Send({0xFF, 0xFD, 0x28})
        .Expect({0xFF, 0xFB, 0x28})
        .Send({0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0})
        .Expect(Wire({0xFF, 0xFA, 0x28, 0x02, 0x07}) + "IBM-3278-2" + Wire({0xFF, 0xF0}))
        .Send(Wire({0xFF, 0xFA, 0x28, 0x02, 0x04}) + "IBM-3278-2" + Wire({0x01}) + "TERM0013" +
              Wire({0xFF, 0xF0}))
        .Expect({0xFF, 0xFA, 0x28, 0x03, 0x07, 0x00, 0x02, 0x04, 0xFF, 0xF0})
        .Send({0xFF, 0xFA, 0x28, 0x03, 0x07, 0x02, 0x04, 0x01, 0xFF, 0xF0})
        .Expect({0xFF, 0xFA, 0x28, 0x03, 0x07, 0x02, 0x04, 0xFF, 0xF0})
        .Send({0xFF, 0xFA, 0x28, 0x03, 0x04, 0x02, 0x04, 0xFF, 0xF0});
}

class Tn3270eWireTest : public SessionProgramTest {};

TEST_F(Tn3270eWireTest, HeadersResponsesAndSequenceNumbers) {
    ScriptedHost host;
    AgreeWithCounterProposal(host);
    // Erase/Write, sequence 00FF (doubled), a definite response asked for.
    host.Send({0x00, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0xF5, 0xC3, 0xFF, 0xEF})
        .Expect({0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xEF})
        // An unknown command, a response on error only: command reject.
        .Send({0x00, 0x00, 0x01, 0x01, 0x00, 0x42, 0xC3, 0xFF, 0xEF})
        .Expect({0x02, 0x00, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xEF})
        // A write without its WCC: operation check.
        .Send({0x00, 0x00, 0x02, 0x01, 0x01, 0xF5, 0xFF, 0xEF})
        .Expect({0x02, 0x00, 0x01, 0x01, 0x01, 0x02, 0xFF, 0xEF})
        // Neither answered when no response is asked for; the good write
        // with an error-only response gets none either.
        .Send({0x00, 0x00, 0x00, 0x01, 0x02, 0x42, 0xFF, 0xEF})
        .Send({0x00, 0x00, 0x01, 0x01, 0x03, 0xF5, 0xC3, 0xFF, 0xEF})
        // Enter twice: the program's own records count from 0.
        .Expect({0x00, 0x00, 0x00, 0x00, 0x00, 0x7D, 0x40, 0x40, 0xFF, 0xEF})
        .Send({0x00, 0x00, 0x00, 0x00, 0x01, 0xF1, 0xC2, 0xFF, 0xEF})
        .Expect({0x00, 0x00, 0x00, 0x00, 0x01, 0x7D, 0x40, 0x40, 0xFF, 0xEF})
        .Send({0x00, 0x00, 0x00, 0x00, 0x02, 0xF1, 0xC2, 0xFF, 0xEF})
        // ATTN and, with SYSREQ agreed, SysReq: Telnet IP and AO.
        .Expect({0xFF, 0xF4})
        .Send({0x00, 0x00, 0x00, 0x00, 0x03, 0xF1, 0xC2, 0xFF, 0xEF})
        .Expect({0xFF, 0xF5});
    host.Start();
    Connect("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == Mode3270; })) << Log();
    const auto keyboardFree = [this] {
        Pump(20);
        return PumpUntil([] { return Screen.KeyboardLocked == 0; });
    };
    ASSERT_TRUE(PumpUntil([&] { return host.Received().size() >= 64; })) << host.Failure();
    ASSERT_TRUE(keyboardFree());
    Enter();
    ASSERT_TRUE(keyboardFree()) << host.Failure();
    Enter();
    ASSERT_TRUE(keyboardFree()) << host.Failure();
    Button(IDB_ATTN);
    ASSERT_TRUE(keyboardFree()) << host.Failure();
    Button(IDB_SYSREQ);
    ASSERT_TRUE(PumpUntil([&] { return host.Done(); })) << host.Failure() << Log();
    EXPECT_EQ(host.Failure(), "");
    EXPECT_TRUE(Logged("TN3270E: device type IBM-3278-2, LU TERM0013")) << Log();
    EXPECT_TRUE(Logged("TN3270E: functions agreed: RESPONSES SYSREQ")) << Log();
    EXPECT_TRUE(Logged("TN3270E: record 256 refused (command reject)")) << Log();
    EXPECT_TRUE(Logged("TN3270E: record 257 refused (operation check)")) << Log();
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 4, 11), "LU TERM0013");
}

TEST_F(Tn3270eWireTest, RejectedDeviceTypeFallsBackOrEndsTheSession) {
    { // No LU asked for: plain TN3270 after WONT TN3270E, as today.
        ScriptedHost host;
        host.Send({0xFF, 0xFD, 0x28})
            .Expect({0xFF, 0xFB, 0x28})
            .Send({0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0})
            .Expect(Wire({0xFF, 0xFA, 0x28, 0x02, 0x07}) + "IBM-3278-2" + Wire({0xFF, 0xF0}))
            .Send({0xFF, 0xFA, 0x28, 0x02, 0x06, 0x05, 0x04, 0xFF, 0xF0})
            .Expect({0xFF, 0xFC, 0x28})
            .Send(tn3270test::HostNegotiation())
            .Expect(tn3270test::NegotiationReplies());
        host.Start();
        Connect("127.0.0.1", host.Port());
        ASSERT_TRUE(PumpUntil([&] { return host.Done(); })) << host.Failure() << Log();
        EXPECT_EQ(host.Failure(), "");
        ASSERT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == Mode3270; })) << Log();
        EXPECT_TRUE(Logged("TN3270E: the host refused device type IBM-3278-2: INV-DEVICE-TYPE: "
                           "the host does not support the device type; using plain TN3270"))
            << Log();
        CurrentSocket = CloseConnection(CurrentSocket);
    }
    { // An LU asked for: the session ends with the reason, never another LU.
        Settings.luName = "PAYROLL1";
        ScriptedHost host;
        host.Send({0xFF, 0xFD, 0x28})
            .Expect({0xFF, 0xFB, 0x28})
            .Send({0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0})
            .Expect(Wire({0xFF, 0xFA, 0x28, 0x02, 0x07}) + "IBM-3278-2" + Wire({0x01}) +
                    "PAYROLL1" + Wire({0xFF, 0xF0}))
            .Send({0xFF, 0xFA, 0x28, 0x02, 0x06, 0x05, 0x03, 0xFF, 0xF0})
            .ExpectClose();
        host.Start();
        Connect("127.0.0.1", host.Port());
        ASSERT_TRUE(PumpUntil([&] { return host.Done(); })) << host.Failure() << Log();
        EXPECT_EQ(host.Failure(), "");
        EXPECT_EQ(MainWindow.ConnectionState, NotConnected);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().first,
                  "The session ends: the host refused LU PAYROLL1: INV-NAME: the host does not "
                  "know the LU name.");
    }
    { // The host hands out another LU than the one asked for.
        Settings.luName = "PAYROLL1";
        ScriptedHost host;
        host.Send({0xFF, 0xFD, 0x28})
            .Expect({0xFF, 0xFB, 0x28})
            .Send({0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0})
            .Receive(26)
            .Send(Wire({0xFF, 0xFA, 0x28, 0x02, 0x04}) + "IBM-3278-2" + Wire({0x01}) + "TERM0013" +
                  Wire({0xFF, 0xF0}))
            .ExpectClose();
        host.Start();
        Connect("127.0.0.1", host.Port());
        ASSERT_TRUE(PumpUntil([&] { return host.Done(); })) << host.Failure() << Log();
        EXPECT_EQ(host.Failure(), "");
        EXPECT_TRUE(Logged("the host assigned LU TERM0013 instead of PAYROLL1")) << Log();
    }
}

// Basic TN3270E (no functions): NVT-DATA shows as line mode, a typed line
// goes back as one NVT-DATA record, and 3270-DATA brings the screen back.
TEST_F(Tn3270eWireTest, NvtDataIsLineModeInsideTn3270e) {
    ScriptedHost host;
    host.Send({0xFF, 0xFD, 0x28})
        .Expect({0xFF, 0xFB, 0x28})
        .Send({0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0})
        .Receive(17)
        .Send(Wire({0xFF, 0xFA, 0x28, 0x02, 0x04}) + "IBM-3278-2" + Wire({0x01}) + "TERM0001" +
              Wire({0xFF, 0xF0}))
        .Expect({0xFF, 0xFA, 0x28, 0x03, 0x07, 0x00, 0x02, 0x04, 0xFF, 0xF0})
        .Send({0xFF, 0xFA, 0x28, 0x03, 0x07, 0xFF, 0xF0})
        .Expect({0xFF, 0xFA, 0x28, 0x03, 0x04, 0xFF, 0xF0})
        .Send(Wire({0x05, 0x00, 0x00, 0x00, 0x00}) + "Choose an application:\r\n" +
              Wire({0xFF, 0xEF}))
        .Expect(Wire({0x05, 0x00, 0x00, 0x00, 0x00}) + "tso\r\n" + Wire({0xFF, 0xEF}))
        .Send({0x00, 0x00, 0x00, 0x00, 0x00, 0xF5, 0xC3, 0xFF, 0xEF});
    host.Start();
    Connect("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([this] { return Logged("Choose an application:"); })) << Log();
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    EXPECT_TRUE(Logged("TN3270E: functions agreed: none")) << Log();
    for (char c : std::string("tso\r"))
        plat::PostMessage(MainWindow.window, WM_LINE_CHAR, static_cast<unsigned char>(c));
    ASSERT_TRUE(PumpUntil([&] { return host.Done(); })) << host.Failure() << Log();
    EXPECT_EQ(host.Failure(), "");
    EXPECT_TRUE(PumpUntil([] { return MainWindow.ConnectionState == Mode3270; })) << Log();
}

// The BIND's alternate size becomes the one Erase/Write Alternate shows,
// within the model's own; a larger one is refused and the model's kept.
TEST_F(Tn3270eWireTest, BindImageGivesTheAlternateSize) {
    Settings.termType = "IBM-3279-5-E";
    UseTerminalModel(*ParseTerminalType(Settings.termType));
    const auto bind = [](int rows, int columns) {
        std::string r = Wire({0x03, 0x00, 0x00, 0x00, 0x00, 0x31});
        r += std::string(19, '\0');
        r += Wire({24, 80, rows, columns, 0x7F, 0xFF, 0xEF});
        return r;
    };
    ScriptedHost host;
    host.Send({0xFF, 0xFD, 0x28})
        .Expect({0xFF, 0xFB, 0x28})
        .Send({0xFF, 0xFA, 0x28, 0x08, 0x02, 0xFF, 0xF0})
        .Expect(Wire({0xFF, 0xFA, 0x28, 0x02, 0x07}) + "IBM-3278-5-E" + Wire({0xFF, 0xF0}))
        .Send(Wire({0xFF, 0xFA, 0x28, 0x02, 0x04}) + "IBM-3278-5-E" + Wire({0x01}) + "TERM0005" +
              Wire({0xFF, 0xF0}))
        .Receive(10)
        .Send({0xFF, 0xFA, 0x28, 0x03, 0x07, 0x00, 0xFF, 0xF0})
        .Expect({0xFF, 0xFA, 0x28, 0x03, 0x04, 0x00, 0xFF, 0xF0})
        .Send(bind(32, 80))
        .Send({0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0xC3, 0xFF, 0xEF}); // Erase/Write Alternate
    host.Start();
    Connect("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([&] { return host.Done() && Screen.ScreenRows == 32; }))
        << host.Failure() << Log();
    EXPECT_EQ(Screen.ScreenColumns, 80);
    EXPECT_TRUE(Logged("TN3270E: bound; the BIND asks for 24 x 80 and an alternate size of "
                       "32 x 80"))
        << Log();
}

TEST_F(Tn3270eWireTest, SwitchedOffTheOptionIsRefusedAsBefore) {
    Settings.tn3270e = false;
    ScriptedHost host;
    host.Send({0xFF, 0xFD, 0x28})
        .Expect({0xFF, 0xFC, 0x28})
        .Send(tn3270test::HostNegotiation())
        .Expect(tn3270test::NegotiationReplies());
    host.Start();
    Connect("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([&] { return host.Done(); })) << host.Failure();
    EXPECT_EQ(host.Failure(), "");
    EXPECT_FALSE(Logged("TN3270E")) << Log();
}

} // namespace
