// Transparent writes from a scripted host through the real socket, Telnet
// reader and inbound data stream, answered on the wire.
#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/transparent_state.h"
#include "hostprint_fixture.h"
#include "net/connection.h"
#include "platform/window.h"
#include "support/scripted_host.h"

#include <filesystem>

namespace {

std::string Text(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Terminal type, end of record and binary both ways: 3270 mode.
void Negotiate(ScriptedHost& host) {
    host.Send(Text({0xFF, 0xFD, 0x18}))
        .Expect(Text({0xFF, 0xFB, 0x18}))
        .Send(Text({0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0}))
        .Expect(Text({0xFF, 0xFA, 0x18, 0x00}) + "IBM-3278-2" + Text({0xFF, 0xF0}))
        .Send(Text({0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x19}))
        .Expect(Text({0xFF, 0xFB, 0x19, 0xFF, 0xFD, 0x19}))
        .Send(Text({0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00}))
        .Expect(Text({0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x00}));
}

// A Write with a transparent-data signature, framed by IAC EOR; the last
// signature byte 0 asks for the automatic acknowledgement, 1 for the user's.
std::string TransparentWrite(const std::string& data, int reply = 0) {
    return Text({0xF1, 0xC2, 0x11, 0x5D, 0x7F, 0x11, 0x00, reply}) + data + Text({0xFF, 0xEF});
}

// The acknowledgement of a transparent write at address 0.
std::string Ack() {
    return Text({0xE8, AddressCode[0], AddressCode[0], 0xFF, 0xEF});
}

class SocketPrintTest : public HostPrintTest {
  protected:
    void TearDown() override {
        HostPrintTest::TearDown();
        ::unsetenv("TMPDIR");
    }
    // Print files in a temporary folder of the test, spooled to a fake lp.
    std::string SpoolThroughFakeLp() {
        InstallFakeLp();
        const std::string tmp = directory + "/tmp";
        std::filesystem::create_directory(tmp);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        WriteSystemProfile("[windows]\nspooler=yes\n");
        return tmp;
    }
};

} // namespace

TEST_F(SocketPrintTest, HostTextAndPrintJobThroughTheRealSocket) {
    SpoolThroughFakeLp();

    ScriptedHost host;
    Negotiate(host);
    host.Send(TransparentWrite("\x1b[5iOn paper\r\n\x1b[4i"))
        .Expect(Ack())
        .Send(TransparentWrite("Hello\r\nWorld"))
        .Expect(Ack())
        .Send(TransparentWrite("Answer me", 1))
        .Receive(1); // the Enter key's record, not an acknowledgement
    host.Start();
    Settings.hostName = "127.0.0.1";
    CurrentSocket = OpenConnection("127.0.0.1", host.Port());
    // The print job ended its session: the next write starts on a blank screen.
    ASSERT_TRUE(PumpUntil([&] { return Row(2).rfind("Answer me", 0) == 0; }));
    EXPECT_EQ(Row(0), "Hello" + std::string(75, ' '));
    EXPECT_EQ(Row(1), "World" + std::string(75, ' '));
    EXPECT_EQ(Screen.TransparentReplyPending, 1);
    plat::SendMessage(MainWindow.window, plat::WM_KEYDOWN, plat::VK_RETURN, 0);
    ASSERT_TRUE(PumpUntil([&] { return host.Done(); }));
    EXPECT_EQ(host.Failure(), "");
    const std::string received = host.Received();
    EXPECT_EQ(received.substr(received.size() - 1), Text({0xE8}));
    EXPECT_EQ(Screen.TransparentReplyPending, 0);

    for (int i = 0; i < 5; ++i)
        plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_PRINT_TICK, 0);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "On paper\r\n");
    CloseConnection(CurrentSocket);
    CurrentSocket = -1;
}

TEST_F(SocketPrintTest, JobOfAHostThatLogsOffIsPrinted) {
    const std::string tmp = SpoolThroughFakeLp();

    ScriptedHost host;
    Negotiate(host);
    host.Send(TransparentWrite("\x1b[5iLast words\r\n")).Expect(Ack()).Close();
    host.Start();
    Settings.hostName = "127.0.0.1";
    CurrentSocket = OpenConnection("127.0.0.1", host.Port());
    ASSERT_TRUE(PumpUntil([&] { return host.Done() && CurrentSocket == -1; }));
    EXPECT_EQ(host.Failure(), "");
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "Last words\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}
