// Whole 3270 sessions: a scripted host on loopback, the real socket layer
// and Telnet reader, the real window offscreen, and keys typed through Qt.
#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/message_box.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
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

std::string Address(int p) {
    return {static_cast<char>(AddressCode[static_cast<std::size_t>(p >> 6)]),
            static_cast<char>(AddressCode[static_cast<std::size_t>(p & 63)])};
}

std::string Ebcdic(const std::string& text) {
    std::string out;
    for (char c : text)
        out += static_cast<char>(CodeTables.AsciiToEbcdic[static_cast<std::uint8_t>(c)]);
    return out;
}

std::string Record(const std::string& body) {
    return body + Wire({0xFF, 0xEF});
}

std::string StartField(int attribute) {
    return "\x1D" + std::string(1, static_cast<char>(AddressCode[attribute & 0x3F]));
}

// A logon screen:
//   0 protected "USERID"   7 unprotected (8..15)   16 protected "PASSWORD"
//  25 unprotected non-display (26..33)   34 protected "PIN"
//  38 unprotected numeric (39..42)   43 protected, to the end
// with the cursor on the user id field.
std::string LogonScreen() {
    return Record("\xF5\xC2\x11" + Address(0) + StartField(0x20) + Ebcdic("USERID") +
                  StartField(0x00) + "\x11" + Address(16) + StartField(0x20) + Ebcdic("PASSWORD") +
                  StartField(0x0C) + "\x11" + Address(34) + StartField(0x20) + Ebcdic("PIN") +
                  StartField(0x10) + "\x11" + Address(43) + StartField(0x20) + "\x11" + Address(8) +
                  "\x13");
}

class SessionTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        WriteIni("[MRX3270]\nBEEP=on\n");
        answer = plat::IDOK;
        ASSERT_TRUE(Start());
        client = plat::MainData()->client;
        beeps = plat::BeepCount();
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
            [] { return MainWindow.ConnectionState == Mode3270 && Screen.CursorAddress == 8; });
    }
    void Type(const char* text) { QTest::keyClicks(client, text); }
    void Click(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(client, key, modifiers);
    }
    std::string Chars(int p, int n) const {
        return std::string(reinterpret_cast<const char*>(Screen.CharBuffer.data()) + p,
                           static_cast<std::size_t>(n));
    }
    bool Finished(ScriptedHost& host) {
        return PumpMessagesUntil([&] { return host.Done(); }) && host.Failure().empty();
    }

    QWidget* client = nullptr;
    int beeps = 0;
};

TEST_F(SessionTest, LogonFieldsAndTheEnterRecord) {
    ScriptedHost host;
    host.Send(Negotiation).Expect(NegotiationReplies).Send(LogonScreen());
    host.Expect(Record("\x7D" + Address(41) + "\x11" + Address(8) + Ebcdic("ALICE") + "\x11" +
                       Address(26) + Ebcdic("SECRET") + "\x11" + Address(39) + Ebcdic("12")));
    ASSERT_TRUE(Connect(host));
    Click(Qt::Key_Left); // onto the protected label
    Type("Q");
    EXPECT_EQ(plat::BeepCount() - beeps, 1);
    EXPECT_EQ(Chars(1, 6), "USERID");
    Click(Qt::Key_Right);
    Type("ALICE");
    Click(Qt::Key_Tab);
    Type("SECRETPW"); // fills the field: the cursor skips to the numeric one
    EXPECT_EQ(Screen.CursorAddress, 39);
    Click(Qt::Key_Backtab, Qt::ShiftModifier);
    Click(Qt::Key_End);
    EXPECT_EQ(Screen.CursorAddress, 34); // after the last character of the password
    Click(Qt::Key_Left);
    Click(Qt::Key_Left);
    Click(Qt::Key_Minus, Qt::KeypadModifier); // Erase EOF: "SECRET" stays
    Click(Qt::Key_Tab);
    Type("1A2");
    EXPECT_EQ(plat::BeepCount() - beeps, 2); // no letters in a numeric field
    Click(Qt::Key_Return);
    EXPECT_TRUE(Finished(host)) << host.Failure();
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 50, 6), "x SYS ");
}

TEST_F(SessionTest, TypeAheadReplayedAfterTheHostRestoresTheKeyboard) {
    ScriptedHost host;
    host.Send(Negotiation).Expect(NegotiationReplies).Send(LogonScreen());
    host.Expect(Record("\x7D" + Address(9) + "\x11" + Address(8) + Ebcdic("A")));
    // Keyboard restore, cursor back on the user id.
    host.Pause(200).Send(Record("\xF1\xC2\x11" + Address(8) + "\x13"));
    // PF3 from the queue, after the replay typed BOB over the A.
    host.Expect(Record("\xF3" + Address(11) + "\x11" + Address(8) + Ebcdic("BOB")));
    host.Send(Record(Wire({0xF6}))); // Read Modified while locked
    host.Expect(Record("\x60" + Address(11) + "\x11" + Address(8) + Ebcdic("BOB")));
    ASSERT_TRUE(Connect(host));
    Type("A");
    Click(Qt::Key_Return);
    Type("BOB"); // locked: queued
    Click(Qt::Key_F3);
    Type("Z");
    EXPECT_EQ(Chars(8, 1), "A");
    // The queued PF3 goes after the replayed BOB; Z waits for the next unlock.
    EXPECT_TRUE(Finished(host)) << host.Failure() << " "
                                << ScriptedHost::Printable(host.Received());
    EXPECT_EQ(Chars(8, 3), "BOB");
    EXPECT_EQ(Screen.KeyboardLocked, 1);
    EXPECT_EQ(Screen.TypeAheadQueue.writeIndex - Screen.TypeAheadQueue.readIndex, 1);
}

TEST_F(SessionTest, ReadBufferAnsweredWhileLocked) {
    ScriptedHost host;
    host.Send(Negotiation).Expect(NegotiationReplies).Send(LogonScreen());
    host.Expect(Record(Wire({0x6C}))); // PA1 (Alt+F1)
    host.Send(Record(Wire({0xF2})));   // Read Buffer
    // AID, cursor, 1920 positions of which 7 are two-byte attributes, IAC EOR.
    host.Receive(3 + 1920 + 7 + 2);
    ASSERT_TRUE(Connect(host));
    Type("JO");
    Click(Qt::Key_F1, Qt::AltModifier);
    EXPECT_TRUE(Finished(host)) << host.Failure();
    const std::string reply = host.Received().substr(NegotiationReplies.size() + 3);
    ASSERT_EQ(reply.size(), 1932u);
    EXPECT_EQ(reply.substr(0, 13),
              "\x6C" + Address(10) + StartField(0x20) + Ebcdic("USERID") + StartField(0x01));
    EXPECT_EQ(reply.substr(13, 2), Ebcdic("JO"));
    EXPECT_EQ(reply.substr(reply.size() - 2), Wire({0xFF, 0xEF}));
    EXPECT_EQ(Screen.KeyboardLocked, 1);
}

} // namespace
