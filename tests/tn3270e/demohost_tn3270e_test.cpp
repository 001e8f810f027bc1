// The program against the demo host's TN3270E service: the LU pool, busy
// and unknown LUs, the fallback to plain TN3270, the system screen with
// LOGON, SysReq's suspended mode, responses over hundreds of records.
#include "support/session_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "resources/command_ids.h"
#include "support/host_harness.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using hosttest::Client;
using hosttest::HostProcess;

// Takes an LU of the pool with a raw TN3270E client; true once the host
// confirmed it.
bool ClaimLu(Client& c, int port, const std::string& lu) {
    if (!c.Connect(port) || !c.WaitFor([&] { return !c.options.empty(); })) return false;
    c.SendRaw({0xFF, 0xFB, 0x28});
    if (!c.WaitFor([&] { return !c.subnegotiations.empty(); })) return false;
    hosttest::Bytes request = {0xFF, 0xFA, 0x28, 0x02, 0x07};
    for (char ch : std::string("IBM-3278-2"))
        request.push_back(static_cast<std::uint8_t>(ch));
    if (!lu.empty()) {
        request.push_back(0x01);
        for (char ch : lu)
            request.push_back(static_cast<std::uint8_t>(ch));
    }
    request.insert(request.end(), {0xFF, 0xF0});
    c.SendRaw(request);
    return c.WaitFor([&] { return c.subnegotiations.size() >= 2; }) &&
           c.subnegotiations[1].size() > 2 && c.subnegotiations[1][2] == 0x04; // IS
}

class DemoHostTn3270eTest : public SessionProgramTest {
  protected:
    std::string StatusLu() const { return std::string(Screen.StatusLine.data() + 4, 11); }
    bool Closed() {
        return PumpUntil([] { return MainWindow.ConnectionState == NotConnected; });
    }
};

TEST_F(DemoHostTn3270eTest, LuPoolNamedBusyUnknownAndExhausted) {
    HostProcess host;
    ASSERT_TRUE(host.Started());
    { // Any LU: the first of the pool, every function agreed.
        Connect("127.0.0.1", host.port);
        ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << Log();
        EXPECT_EQ(StatusLu(), "LU DEMO0001");
        EXPECT_TRUE(Logged("TN3270E: device type IBM-3278-2, LU DEMO0001")) << Log();
        EXPECT_TRUE(Logged("TN3270E: functions agreed: BIND-IMAGE RESPONSES SYSREQ")) << Log();
        EXPECT_TRUE(host.WaitForLog("positive response to sequence 0")) << host.Log();
        CurrentSocket = CloseConnection(CurrentSocket);
    }
    Client busy;
    ASSERT_TRUE(ClaimLu(busy, host.port, "DEMO0002"));
    const struct {
        std::string lu;
        std::string outcome; // the LU on the status row, or the message box
    } cases[] = {
        {"demo0003", "LU DEMO0003"},
        {"DEMO0002", "The session ends: the host refused LU DEMO0002: DEVICE-IN-USE: the LU is "
                     "in use by another session."},
        {"NOSUCH", "The session ends: the host refused LU NOSUCH: INV-NAME: the host does not "
                   "know the LU name."},
    };
    for (const auto& t : cases) {
        Settings.luName = t.lu;
        for (char& ch : Settings.luName)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        boxes.clear();
        Connect("127.0.0.1", host.port);
        if (t.outcome.rfind("LU ", 0) == 0) {
            ASSERT_TRUE(WaitForRow(0, "LOGON")) << t.lu << Log();
            EXPECT_EQ(StatusLu(), t.outcome);
            CurrentSocket = CloseConnection(CurrentSocket);
        } else {
            ASSERT_TRUE(Closed()) << t.lu;
            ASSERT_EQ(boxes.size(), 1u) << t.lu << Log();
            EXPECT_EQ(boxes[0].first, t.outcome);
        }
    }
    // With the whole pool in use a session without an LU name falls back
    // to plain TN3270 and still works.
    std::vector<std::unique_ptr<Client>> others;
    for (const char* lu : {"DEMO0001", "DEMO0003", "DEMO0004"}) {
        others.push_back(std::make_unique<Client>());
        ASSERT_TRUE(ClaimLu(*others.back(), host.port, lu)) << lu;
    }
    Settings.luName.clear();
    Connect("127.0.0.1", host.port);
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << Log();
    EXPECT_TRUE(Logged("DEVICE-IN-USE")) << Log();
    EXPECT_TRUE(Logged("; using plain TN3270")) << Log();
    EXPECT_TRUE(host.WaitForLog("client gave up TN3270E, plain TN3270")) << host.Log();
    EXPECT_EQ(StatusLu(), "           ");
}

TEST_F(DemoHostTn3270eTest, PlainTn3270WhenSwitchedOff) {
    HostProcess host;
    Settings.tn3270e = false;
    Connect("127.0.0.1", host.port);
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << Log();
    EXPECT_TRUE(host.WaitForLog("TN3270E refused, plain TN3270")) << host.Log();
    EXPECT_FALSE(Logged("TN3270E")) << Log();
}

TEST_F(DemoHostTn3270eTest, SystemScreenLogonSysReqLogoffAndBack) {
    HostProcess host({"--system-screen"});
    Connect("127.0.0.1", host.port);
    ASSERT_TRUE(WaitForRow(0, "SYSTEM SCREEN   LU DEMO0001")) << AllRows() << Log();
    EXPECT_NE(Row(1).find("Type LOGON to start the demo application."), std::string::npos);
    Type("hello");
    Enter();
    ASSERT_TRUE(WaitForRow(3, "COMMAND UNRECOGNIZED")) << AllRows();
    EXPECT_TRUE(host.WaitForLog("SSCP-LU text \"HELLO\"")) << host.Log();
    Type("logon");
    Enter();
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << host.Log();
    EXPECT_TRUE(Logged("TN3270E: bound; the BIND asks for 24 x 80")) << Log();
    // SysReq suspends the application; a second one returns to it.
    Button(IDB_SYSREQ);
    ASSERT_TRUE(WaitForRow(0, "SYSTEM REQUEST")) << AllRows() << host.Log();
    Button(IDB_SYSREQ);
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << host.Log();
    EXPECT_TRUE(host.WaitForLog("SysReq: resumed"));
    // LOGOFF in suspended mode ends it: UNBIND, the system screen again.
    Button(IDB_SYSREQ);
    ASSERT_TRUE(WaitForRow(0, "SYSTEM REQUEST")) << AllRows();
    Type("logoff");
    Enter();
    ASSERT_TRUE(WaitForRow(1, "The demo application has ended.")) << AllRows() << host.Log();
    EXPECT_TRUE(Logged("TN3270E: unbound (reason 01); back to the system screen")) << Log();
    Type("LOGON");
    Enter();
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << host.Log();
    // The application's own end (PF3 on its logon screen) unbinds too.
    Key(Qt::Key_F3);
    ASSERT_TRUE(WaitForRow(1, "The demo application has ended.")) << AllRows() << host.Log();
    EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
    const std::string& log = host.Log();
    EXPECT_EQ(log.find("out of order"), std::string::npos) << log;
}

// Three hundred screens and answers: both sides' sequence numbers pass
// 255 (0x00FF, each 0xFF byte doubled on the wire) and 256.
TEST_F(DemoHostTn3270eTest, SequenceNumbersCountEveryRecordBothWays) {
    HostProcess host;
    Connect("127.0.0.1", host.port);
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << Log();
    for (int i = 0; i < 300; ++i) {
        Button(IDB_CLEAR);
        ASSERT_TRUE(WaitForRow(0, "LOGON")) << i;
    }
    EXPECT_TRUE(host.WaitForLog("positive response to sequence 300, status 00")) << host.Log();
    const std::string& log = host.Log();
    EXPECT_NE(log.find("positive response to sequence 255, status 00"), std::string::npos);
    EXPECT_EQ(log.find("out of order"), std::string::npos);
    EXPECT_EQ(log.find("negative response"), std::string::npos);
    EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
}

} // namespace
