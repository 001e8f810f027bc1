/*
 * Builds the bytes a scripted 3270 host sends and drives the real program against that host
 * through its window messages and a local socket. Text goes through Ebcdic, then ScreenRecord,
 * then Record, which adds the telnet framing last. The fixture connects by posting a message and
 * pumping until the connection state changes, so host and program advance together on the test's
 * thread of control. Tests then check the shared screen model and message log, and end by proving
 * that the program can still close and serve a fresh session.
 */
#include "hostile_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/message_log.h"
#include "support/message_pump.h"
#include "support/tn3270_negotiation.h"

#include <QTimer>

namespace hostile {

std::string Negotiation() {
    return tn3270test::HostNegotiation();
}

std::string NegotiationReplies() {
    return tn3270test::NegotiationReplies();
}

// Inside a record a 0xFF data byte must be doubled, or telnet would read it as a command: 41 FF
// becomes 41 FF FF and then the mark FF EF. Telnet commands therefore can't be passed through
// here.
std::string Record(const std::string& body) {
    std::string out;
    for (char c : body) {
        out += c;
        if (c == '\xFF') out += c;
    }
    return out + "\xFF\xEF";
}

// EBCDIC letters lie in three separate blocks, so each has its own base: F is 0xC1 + 5 = 0xC6.
// Lower case and punctuation are not translated and come out as blanks.
std::string Ebcdic(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= 'A' && c <= 'I')
            out += static_cast<char>(0xC1 + (c - 'A'));
        else if (c >= 'J' && c <= 'R')
            out += static_cast<char>(0xD1 + (c - 'J'));
        else if (c >= 'S' && c <= 'Z')
            out += static_cast<char>(0xE2 + (c - 'S'));
        else if (c >= '0' && c <= '9')
            out += static_cast<char>(0xF0 + (c - '0'));
        else
            out += '\x40';
    }
    return out;
}

// Codes a 12-bit buffer address as two six-bit halves, high half first: 80 splits into 1 and 16,
// each looked up in the table. Higher bits are masked off, so 4096 would come out as 0.
std::string Address(int p) {
    static const unsigned char codes[64] = {
        0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C,
        0x4D, 0x4E, 0x4F, 0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,
        0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,
        0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0xF0, 0xF1, 0xF2, 0xF3,
        0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F};
    return {static_cast<char>(codes[(p >> 6) & 63]), static_cast<char>(codes[p & 63])};
}

// Erases the screen, starts an unprotected field at 0 and leaves the cursor behind the text. The
// field attribute takes up position 0, so the text begins at 1. The text must already be EBCDIC
// but not yet escaped, as Record does that.
std::string ScreenRecord(const std::string& ebcdicText) {
    return Record("\xF5\xC2\x11" + Address(0) + "\x1D\x40" + ebcdicText + "\x13");
}

} // namespace hostile

void HostileHostTest::SetUp() {
    ProgramTest::SetUp();
    answer = plat::IDOK; // yes, close the session
    ASSERT_TRUE(Start());
    Settings.hostName = "127.0.0.1";
}

void HostileHostTest::TearDown() {
    // A test that failed halfway may leave its session open; it is closed before the base class
    // takes the program down.
    if (CurrentSocket != -1) CurrentSocket = CloseConnection(CurrentSocket);
    ProgramTest::TearDown();
}

bool HostileHostTest::Connect(ScriptedHost& host) {
    host.Start();
    Settings.port = host.Port();
    plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
    // A new connection starts in line mode and turns to 3270 only once the host has negotiated it,
    // so this waits for the first step alone.
    return PumpMessagesUntil([] { return MainWindow.ConnectionState == LineMode; });
}

bool HostileHostTest::Connect3270(ScriptedHost& host) {
    return Connect(host) &&
           PumpMessagesUntil([] { return MainWindow.ConnectionState == Mode3270; });
}

bool HostileHostTest::Responsive(int timeoutMs) {
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    return PumpMessagesUntil([&] { return delivered; }, timeoutMs);
}

bool HostileHostTest::Logged(const std::string& line) const {
    // The whole line must match; LoggedPrefix is for lines whose end varies.
    for (const std::string& l : MessageLog.lines)
        if (l == line) return true;
    return false;
}

bool HostileHostTest::LoggedPrefix(const std::string& prefix) const {
    for (const std::string& l : MessageLog.lines)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

std::vector<std::string> HostileHostTest::LinesSinceMark() const {
    // The log may have become shorter than it was at Mark(), and the start must not lie past its
    // end.
    const std::size_t from = std::min(mark, MessageLog.lines.size());
    return {MessageLog.lines.begin() + static_cast<long>(from), MessageLog.lines.end()};
}

// Takes the range as given, so the caller must keep from + count within the character buffer.
std::string HostileHostTest::ScreenText(int from, int count) const {
    return std::string(reinterpret_cast<const char*>(Screen.CharBuffer.data()) + from,
                       static_cast<std::size_t>(count));
}

void HostileHostTest::ExpectModelInBounds() const {
    EXPECT_GE(Screen.CursorAddress, 0);
    // Addresses must lie on the screen itself, while the queue's write index may equal the
    // capacity, as it points one past the last entry.
    EXPECT_LT(Screen.CursorAddress, Screen.ScreenSize);
    EXPECT_GE(Screen.BufferAddress, 0);
    EXPECT_LT(Screen.BufferAddress, Screen.ScreenSize);
    const auto& q = Screen.TypeAheadQueue;
    EXPECT_LE(0, q.readIndex);
    EXPECT_LE(q.readIndex, q.writeIndex);
    EXPECT_LE(q.writeIndex, TypeAheadCapacity);
    EXPECT_LE(MessageLog.lines.size(), static_cast<std::size_t>(MessageLogCapacity));
    if (MainWindow.ConnectionState == Mode3270) {
        for (int p = Screen.ScreenSize; p < MaxScreenSize; ++p) {
            EXPECT_EQ(Screen.AttrBuffer[p], 0) << "attribute past the screen at " << p;
            // One report is enough; without the stop a single overrun could fail thousands of
            // times.
            if (Screen.AttrBuffer[p] != 0) break;
        }
    }
}

// Proves that earlier input did no lasting harm. A test that changed the terminal type must set it
// back first, since the new host expects the default replies.
void HostileHostTest::ExpectCloseAndNewSessionWork() {
    ASSERT_TRUE(Responsive());
    // The host may have ended the session already, and then there is nothing to close.
    if (MainWindow.ConnectionState != NotConnected) {
        Command(IDM_CLOSE);
        ASSERT_TRUE(PumpMessagesUntil([] { return MainWindow.ConnectionState == NotConnected; }));
    }
    EXPECT_EQ(CurrentSocket, -1);
    ScriptedHost next;
    next.Send(hostile::Negotiation())
        .Expect(hostile::NegotiationReplies())
        .Send(hostile::ScreenRecord(hostile::Ebcdic("FRESH SESSION")));
    ASSERT_TRUE(Connect3270(next));
    ASSERT_TRUE(PumpMessagesUntil([this] { return ScreenText(1, 13) == "FRESH SESSION"; }))
        << "the new session shows no screen; host: " << next.Failure();
    EXPECT_EQ(next.Failure(), "");
    EXPECT_EQ(Screen.KeyboardLocked, 0);
    // The user can type into the new screen: the cursor stands after the text.
    plat::SendMessage(MainWindow.window, plat::WM_CHAR, 'z', 0);
    // The 13 characters fill 1 to 13, so the cursor waits at 14.
    EXPECT_EQ(ScreenText(14, 1), "z");
    ExpectModelInBounds();
}

void HostileHostTest::Mark() {
    mark = MessageLog.lines.size();
}
