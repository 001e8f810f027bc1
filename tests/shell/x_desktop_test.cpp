// The window on a real X desktop (Xvfb with a window manager): the click
// that activates it, and the lock keys read when it gets the focus. The
// offscreen run starts the desktop and runs the XDesktopTest cases on it.
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/qt_main_window.h"
#include "shell/selection.h"
#include "support/program_fixture.h"
#include "support/x_desktop.h"

#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

TEST(XDesktop, WindowTestsPassOnARealDesktop) {
    ExpectPassOnXDesktop("XDesktopTest.*");
}

class XDesktopTest : public ProgramTest {
  protected:
    void SetUp() override {
        if (!OnXServer()) GTEST_SKIP() << "runs on the virtual desktop of XDesktop";
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
        MainWindow.ConnectionState = Mode3270;
        Screen.ScreenShown = 1;
        Screen.CursorAddress = 0;
        client = plat::MainData()->client;
        ASSERT_TRUE(QTest::qWaitForWindowActive(client->window()));
        // Another window, away from the main one, to take the focus from it.
        other = std::make_unique<QWidget>();
        other->setWindowTitle(QStringLiteral("other"));
        other->setGeometry(client->window()->frameGeometry().right() + 50, 600, 200, 100);
        other->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    }
    void TearDown() override {
        other.reset();
        if (OnXServer()) ProgramTest::TearDown();
    }
    static bool Xdotool(const std::string& arguments) {
        return std::system(("xdotool " + arguments).c_str()) == 0;
    }
    static std::string Id(const QWidget* widget) {
        return std::to_string(widget->window()->winId());
    }
    void ActivateOther() {
        ASSERT_TRUE(Xdotool("windowactivate --sync " + Id(other.get())));
        ASSERT_TRUE(PumpUntil([&] { return other->isActiveWindow() && !client->hasFocus(); }));
    }
    // A real click of the left button on a cell of the screen.
    void Click(int row, int column) {
        const QPoint global =
            client->mapToGlobal(QPoint(column * Screen.CellWidth + Screen.CellWidth / 2,
                                       row * Screen.CellHeight + Screen.CellHeight / 2));
        ASSERT_TRUE(Xdotool("mousemove " + std::to_string(global.x()) + " " +
                            std::to_string(global.y()) + " click 1"));
    }
    std::string Locks() const { return std::string(Screen.StatusLine.data() + 40, 8); }

    QWidget* client = nullptr;
    std::unique_ptr<QWidget> other;
};

TEST_F(XDesktopTest, TheClickThatActivatesTheWindowOnlyActivatesIt) {
    ActivateOther();
    Click(5, 10);
    ASSERT_TRUE(PumpUntil([&] { return client->hasFocus(); }));
    Pump(600); // past the time in which a click can still be the activating one
    EXPECT_EQ(Screen.CursorAddress, 0);
    EXPECT_EQ(Selection.SelectionState, SelectionIdle);
    // Once the window is active a click moves the cursor.
    Click(5, 10);
    EXPECT_TRUE(PumpUntil([] { return Screen.CursorAddress == 5 * 80 + 10; }));
}

TEST_F(XDesktopTest, LockKeysAreReadWhenTheWindowGetsTheFocus) {
    ActivateOther();
    ASSERT_TRUE(Xdotool("key Caps_Lock Num_Lock")); // pressed in the other window
    ASSERT_TRUE(Xdotool("windowactivate --sync " + Id(client)));
    ASSERT_TRUE(PumpUntil([&] { return client->hasFocus(); }));
    EXPECT_EQ(Locks(), "CAPS NUM");
    ActivateOther();
    ASSERT_TRUE(Xdotool("key Caps_Lock Num_Lock"));
    ASSERT_TRUE(Xdotool("windowactivate --sync " + Id(client)));
    ASSERT_TRUE(PumpUntil([&] { return client->hasFocus(); }));
    EXPECT_EQ(Locks(), "        ");
}

} // namespace
