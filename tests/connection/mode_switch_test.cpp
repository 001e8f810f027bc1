// Entering and leaving 3270 mode as the option commands arrive, with the
// real main window, its menus and button bars.
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/layout.h"
#include "shell/message_log.h"
#include "support/program_fixture.h"
#include "telnet/telnet_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int IAC = 0xFF, DO = 0xFD, WILL = 0xFB, WONT = 0xFC, DONT = 0xFE, SB = 0xFA, SE = 0xF0;

// Takes ints because codes such as 0xFF don't fit a signed char without a cast. Bytes are appended
// one at a time, so the zero of the binary option doesn't cut the string short.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Option 0x18 is the terminal type and 0x01 asks for it to be sent.
const std::string TtypeRequest = Bytes({IAC, SB, 0x18, 0x01, IAC, SE});
const std::string DoBinary = Bytes({IAC, DO, 0x00});
const std::string WillBinary = Bytes({IAC, WILL, 0x00});
const std::string Success = "3270 terminal type negotiation successful";

// Runs the telnet reader on one end of a socket pair instead of a real connection. The tests never
// read the other end; it stays open so that the program's replies have somewhere to go.
class ModeSwitchTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        program = fds[0];
        peer = fds[1];
    }
    void TearDown() override {
        ::close(program);
        ::close(peer);
        ProgramTest::TearDown();
    }
    // As after a successful connect.
    void StartInLineMode(const std::string& ini = "") {
        if (!ini.empty()) WriteIni(ini);
        ASSERT_TRUE(Start());
        // Set by hand, since no connect takes place here.
        MainWindow.ConnectionState = LineMode;
    }
    // Hands the block to the reader in a single call, like one read from the socket. The copy is
    // writable and has one zero byte after the data, which is not counted in the length passed on.
    void Feed(const std::string& block) {
        std::vector<std::uint8_t> buffer(block.begin(), block.end());
        buffer.push_back(0);
        TelnetReader(program, buffer.data(), static_cast<int>(block.size()));
    }
    long Count(const std::string& line) const {
        return std::count(MessageLog.lines.begin(), MessageLog.lines.end(), line);
    }
    bool Enabled(int id) const { return plat::IsMenuCommandEnabled(MainWindow.window, id); }
    bool EditEnabled() const {
        return plat::IsMenuPositionEnabled(MainWindow.window, EditMenuPosition);
    }
    int program = -1, peer = -1;
};

TEST_F(ModeSwitchTest, BinaryBothWaysAfterTheTerminalTypeEnters3270Mode) {
    StartInLineMode();
    // This mark and the insert mode below are left over on purpose, so the checks can show that
    // entering 3270 mode clears them.
    Screen.CharBuffer[5] = 'x';
    Screen.InsertMode = 1;
    // The terminal type is answered but binary is agreed in one direction only, which is not
    // enough to switch.
    Feed(TtypeRequest + DoBinary);
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    Feed(WillBinary);
    EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
    EXPECT_EQ(TelnetOptions.In3270, 1);
    EXPECT_EQ(Count(Success), 1);
    EXPECT_EQ(Screen.ScreenShown, 1);
    EXPECT_EQ(Screen.LastAid, 0x60);
    EXPECT_EQ(Screen.InsertMode, 0);
    EXPECT_EQ(Screen.CharBuffer[5], 0); // screen cleared
    EXPECT_EQ(Layout.ButtonBarsShown, 1);
    EXPECT_GT(plat::CountPushButtons(MainWindow.window), 0);
    EXPECT_FALSE(plat::IsScrollBarShown(MainWindow.window));
    EXPECT_TRUE(EditEnabled());
    EXPECT_TRUE(Enabled(IDM_COPY_ALL));
    for (int id : {IDM_APPEND, IDM_APPEND_ALL, IDM_PRINT, IDM_SAVE_AS})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDM_PRINT_SCREEN));
}

TEST_F(ModeSwitchTest, BinaryBeforeTheTerminalTypeWaitsForTheNextOptionCommand) {
    StartInLineMode();
    // Now both binary directions are agreed and the terminal type is what is missing.
    Feed(DoBinary + WillBinary);
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    // A subnegotiation is not followed by the check...
    Feed(TtypeRequest);
    EXPECT_EQ(MainWindow.ConnectionState, LineMode);
    // ...the next option command is, whatever it is.
    Feed(Bytes({IAC, DO, 0x19}));
    EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
}

TEST_F(ModeSwitchTest, DisablePrintScreenKeepsPrintScreenGrey) {
    // The value counts as yes when it begins with "yes" in either case, so "yesplease" disables
    // the command while "ye" is too short to do so.
    const struct {
        const char* ini;
        bool enabled;
    } cases[] = {
        {"[MRX3270]\nDISABLEPRINTSCREEN=YES\n", false},
        {"[MRX3270]\ndisableprintscreen=yesplease\n", false},
        {"[MRX3270]\nDISABLEPRINTSCREEN=no\n", true},
        {"[MRX3270]\nDISABLEPRINTSCREEN=ye\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // The framework has already run SetUp, so each round first takes that program down and
        // then starts its own with the new ini text.
        TearDown();
        SetUp();
        StartInLineMode(c.ini);
        Feed(TtypeRequest + DoBinary + WillBinary);
        ASSERT_EQ(MainWindow.ConnectionState, Mode3270);
        EXPECT_EQ(Enabled(IDM_PRINT_SCREEN), c.enabled);
    }
}

TEST_F(ModeSwitchTest, WithdrawnBinaryReturnsToLineModeAndGrantedAgainReenters) {
    for (const std::string& withdrawal : {Bytes({IAC, WONT, 0x00}), Bytes({IAC, DONT, 0x00})}) {
        SCOPED_TRACE(static_cast<int>(withdrawal[1]));
        TearDown();
        SetUp();
        StartInLineMode();
        Feed(TtypeRequest + DoBinary + WillBinary);
        ASSERT_EQ(MainWindow.ConnectionState, Mode3270);
        // A mark that tells a kept screen from a cleared one: it must survive the withdrawal and
        // be gone after entering again.
        Screen.CharBuffer[0] = 'k';
        Feed(withdrawal);
        EXPECT_EQ(MainWindow.ConnectionState, LineMode);
        EXPECT_EQ(TelnetOptions.In3270, 0);
        EXPECT_EQ(Screen.ScreenShown, 0);
        EXPECT_EQ(Layout.ButtonBarsShown, 0);
        EXPECT_EQ(plat::CountPushButtons(MainWindow.window), 0);
        EXPECT_FALSE(EditEnabled());
        EXPECT_FALSE(Enabled(IDM_PRINT_SCREEN));
        EXPECT_EQ(Screen.CharBuffer[0], 'k'); // the screen is kept
        // The terminal type still counts as sent, so granting binary again is enough to return
        // without another request for it.
        EXPECT_EQ(TelnetOptions.TtypeSent, 1);

        // Grants only the direction that was withdrawn: WONT is undone by WILL, DONT by DO. The
        // cast matters where char is signed, because the byte 0xFC then reads as -4 and would not
        // equal the int 252.
        Feed(withdrawal[1] == static_cast<char>(WONT) ? WillBinary : DoBinary);
        EXPECT_EQ(MainWindow.ConnectionState, Mode3270);
        EXPECT_EQ(Count(Success), 2);
        EXPECT_EQ(Screen.CharBuffer[0], 0);
    }
}

TEST_F(ModeSwitchTest, EnteringStartsAnEmptyRecord) {
    StartInLineMode();
    std::vector<std::string> records;
    // The tap holds a reference to the local records, so it is removed below before the test
    // returns.
    SetInboundRecordTap([&](const std::uint8_t* start, const std::uint8_t* end) {
        records.emplace_back(reinterpret_cast<const char*>(start),
                             static_cast<std::size_t>(end - start));
    });
    // Negotiation and data arrive in one block. The record must hold only the two bytes after the
    // switch, without the option bytes before them or the end-of-record mark after them.
    Feed(TtypeRequest + DoBinary + WillBinary + Bytes({0xF5, 0xC3, IAC, 0xEF}));
    SetInboundRecordTap({});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], Bytes({0xF5, 0xC3}));
}

} // namespace
