// Real key presses through an X server (XTEST via xdotool): keysyms, the
// keypad, lock states and Alt keys as X11 reports them. They run on the xcb
// platform with xdotool at hand; the offscreen run starts a virtual desktop
// for them.
#include "keyboard_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/keyboard_state.h"
#include "platform/qt_main_window.h"
#include "support/program_fixture.h"
#include "support/x_desktop.h"

#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

TEST(XDesktop, RealKeysPassOnARealDesktop) {
    ExpectPassOnXDesktop("RealXKeysTest.*");
}

class RealXKeysTest : public ProgramTest, public ScreenHelpers {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs an X server and xdotool";
        ProgramTest::SetUp();
        WriteIni(ini);
        ASSERT_TRUE(Start());
        InstallTestTranslation();
        MainWindow.ConnectionState = Mode3270;
        Screen.ScreenShown = 1;
        CurrentSocket = sockets.program;
        LayOutStandardScreen();
        Screen.CursorAddress = 11;
        QWidget* client = plat::MainData()->client;
        client->window()->activateWindow();
        client->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(client->window()));
    }
    void TearDown() override {
        CurrentSocket = -1;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) ProgramTest::TearDown();
    }
    // Presses keys as a user would; waits until the window has seen them.
    bool Keys(const std::string& keys, const std::function<bool()>& done) {
        const std::string command = "xdotool key --delay 20 " + keys;
        if (std::system(command.c_str()) != 0) return false;
        return PumpUntil(done, 3000);
    }
    SocketPair sockets;
    std::string ini; // the INI file the program starts with
};

// The keyboard map with the keysyms X11 really reports for the right-hand
// modifiers and the keypad's Enter.
class RealXKeyMapTest : public RealXKeysTest {
  protected:
    void SetUp() override {
        ini = "[keymap]\nControl_R=Enter\nShift_R=PA1\nReturn=NewLine\nKP_Enter=PA2\n";
        RealXKeysTest::SetUp();
    }
};

TEST_F(RealXKeyMapTest, RightModifiersAndKeypadEnterAreTheirOwnKeys) {
    ASSERT_TRUE(Keys("Control_L Shift_L Return", [] { return Screen.CursorAddress == 161; }));
    EXPECT_EQ(Screen.KeyboardLocked, 0); // the left-hand keys are not mapped, Return is New Line
    ASSERT_TRUE(Keys("Control_R", [] { return Screen.KeyboardLocked == 1; }));
    EXPECT_EQ(Screen.LastAid, 0x7D);
    ASSERT_TRUE(Keys("ctrl+r Shift_R", [] { return Screen.LastAid == 0x6C; }));
    ASSERT_TRUE(Keys("ctrl+r KP_Enter", [] { return Screen.LastAid == 0x6E; }));
}

TEST_F(RealXKeysTest, TypingKeypadAndFunctionKeys) {
    ASSERT_TRUE(Keys("a shift+b", [] { return Screen.CharBuffer[12] != 0; }));
    EXPECT_EQ(Chars(11, 2), "aB");
    ASSERT_TRUE(Keys("Left KP_Subtract", [] { return Screen.CharBuffer[12] == 0; }));
    EXPECT_EQ(Chars(11, 3), "a__"); // Erase EOF from the cursor, nothing typed
    ASSERT_TRUE(Keys("plus", [] { return Screen.CharBuffer[12] != 0; }));
    EXPECT_EQ(Chars(12, 1), "+");
    ASSERT_TRUE(Keys("KP_Add", [this] { return !sockets.Received().empty(); }));
    EXPECT_EQ(Screen.KeyboardLocked, 1); // Clear was sent
    ASSERT_TRUE(Keys("ctrl+r", [] { return Screen.KeyboardLocked == 0; }));
    ASSERT_TRUE(Keys("shift+F12", [] { return Screen.KeyboardLocked == 1; }));
    EXPECT_EQ(Screen.LastAid, 0x4C);
    ASSERT_TRUE(Keys("alt+r", [] { return Screen.KeyboardLocked == 0; }));
    ASSERT_TRUE(Keys("alt+F2", [] { return Screen.KeyboardLocked == 1; }));
    EXPECT_EQ(Screen.LastAid, 0x6E);
    ASSERT_TRUE(Keys("alt+r F10", [] { return Screen.LastAid == 0x7A; }));
}

TEST_F(RealXKeysTest, KeypadFiveWithNumLockOffTogglesTheView) {
    if (plat::GetKeyState(plat::VK_NUMLOCK) & 1) {
        ASSERT_EQ(std::system("xdotool key Num_Lock"), 0);
    }
    ASSERT_TRUE(Keys("KP_Begin", [] { return Screen.ScreenShown == 0; }));
    ASSERT_TRUE(Keys("KP_Begin", [] { return Screen.ScreenShown == 1; }));
}

TEST_F(RealXKeysTest, CapsLockShowsOnTheStatusRow) {
    auto caps = [] { return std::string(Screen.StatusLine.data() + 40, 4); };
    const bool wasOn = (plat::GetKeyState(plat::VK_CAPITAL) & 1) != 0;
    ASSERT_TRUE(Keys("Caps_Lock", [&] { return caps() == (wasOn ? "    " : "CAPS"); }));
    ASSERT_TRUE(Keys("Caps_Lock", [&] { return caps() == (wasOn ? "CAPS" : "    "); }));
}

} // namespace
