/*
 * Opens the help viewer through WinHelp, the menu and the Help buttons of dialogs, and checks
 * which page it shows, how its history moves and when it closes. One viewer serves all these
 * routes and its state is global: HelpViewerOpen and HelpViewerPage report it, while the fixture's
 * helpers look up the Qt window for its text and buttons. It does not belong to the dialog that
 * opened it, so it can outlive that dialog, and TearDown has to close it. Tests with dialogs
 * gather their findings inside the hook and mostly compare them after the dialog has returned.
 */
#include "dialog_test_support.h"

#include "core/session.h"
#include "dialogs/dialogs.h"
#include "platform/help.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "shell/layout.h"

#include <QApplication>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace plat;

class HelpTest : public DialogsTest {
  protected:
    void TearDown() override {
        // An open viewer would carry its page and history into the next test, where Back is
        // expected to be disabled at first.
        WinHelp(NoWindow, "mrx3270.hlp", HELP_QUIT, 0);
        DialogsTest::TearDown();
    }
    // Searches Qt's top-level windows by object name, so it depends on the name the viewer gives
    // itself. The result is null when there is no such window.
    static QWidget* Viewer() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("helpViewer")) return w;
        return nullptr;
    }
    static QString ShownText() {
        QWidget* viewer = Viewer();
        auto* browser = viewer ? viewer->findChild<QTextBrowser*>() : nullptr;
        // A missing or hidden viewer gives an empty string, so a test for text also fails when
        // nothing is visible.
        return browser && browser->isVisible() ? browser->toPlainText() : QString();
    }
    // Does nothing if the viewer or the button is missing; the caller notices when the page stays
    // the same.
    static void ClickViewerButton(const char* name) {
        if (QWidget* viewer = Viewer())
            if (auto* button = viewer->findChild<QPushButton*>(QLatin1String(name)))
                QTest::mouseClick(button, Qt::LeftButton);
    }
    static bool ViewerButtonEnabled(const char* name) {
        QWidget* viewer = Viewer();
        auto* button = viewer ? viewer->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
        return button && button->isEnabled();
    }
    // A key as the window system delivers it, so that a window blocked by a
    // modal one does not get it.
    static void KeyToWindow(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // A widget has no window handle until its native window exists, and then there is nothing
        // to send the key to.
        if (widget && widget->windowHandle())
            QTest::keyClick(widget->windowHandle(), key, modifiers);
    }
};

TEST_F(HelpTest, OpensEachContextAndQuitCloses) {
    // Context 999 belongs to no page and must fall back to the index. The viewer is not closed
    // between the cases, so each call also has to replace the page already shown.
    const struct {
        unsigned command, context;
        const char* page;
    } cases[] = {
        {HELP_CONTEXT, 6, "keyboard.html"},  {HELP_CONTEXT, 110, "host.html"},
        {HELP_CONTEXT, 151, "options.html"}, {HELP_CONTEXT, 152, "colours.html"},
        {HELP_CONTEXT, 999, "index.html"},   {HELP_INDEX, 0, "index.html"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(WinHelp(NoWindow, "mrx3270.hlp", c.command, c.context)) << c.page;
        EXPECT_TRUE(HelpViewerOpen());
        EXPECT_EQ(HelpViewerPage(), c.page);
        EXPECT_FALSE(ShownText().isEmpty()) << c.page;
    }
    EXPECT_TRUE(WinHelp(NoWindow, "mrx3270.hlp", HELP_QUIT, 0));
    EXPECT_FALSE(HelpViewerOpen());
}

TEST_F(HelpTest, KeyboardPageNamesEveryKeyAndButton) {
    ASSERT_TRUE(WinHelp(NoWindow, "mrx3270.hlp", HELP_CONTEXT, HelpKeyboardMapping));
    const QString text = ShownText();
    // Each name has to occur somewhere in the page's plain text. The keypad minus is the
    // typographic sign U+2212, not a hyphen, and this is why the names are read as UTF-8.
    const char* keys[] = {
        "Enter",
        "F1 to F12",
        "Shift+F1 to Shift+F12",
        "PF24",
        "Alt+F10",
        "Shift+Page Up",
        "Shift+Page Down",
        "Page Up",
        "Page Down",
        "Alt+F1",
        "Alt+F2",
        "Alt+F3",
        "Keypad +",
        "Keypad \u2212",
        "Ctrl+C",
        "Ctrl+E",
        "Ctrl+N",
        "Ctrl+\\",
        "Ctrl+R, Alt+R",
        "Tab",
        "Shift+Tab",
        "Backspace",
        "Home",
        "End",
        "Insert",
        "Delete",
        "Space",
        "Caps Lock",
        "Num Lock",
        "Keypad 5",
        "Esc, then z",
        "Esc, then x",
        "Esc, then c",
        "Esc, then v",
        "Esc, then ;",
    };
    for (const char* key : keys)
        EXPECT_TRUE(text.contains(QString::fromUtf8(key))) << key;
    // The labels come from the program's own table, so a button added there makes this test fail
    // until the page mentions it.
    for (const ButtonSpec& button : ButtonTable)
        EXPECT_TRUE(text.contains(QString::fromLatin1(button.label))) << button.label;
}

TEST_F(HelpTest, MenuCommandsAndDialogButtonsOpenTheirPages) {
    ASSERT_TRUE(Start());
    Command(IDM_KEYBOARD_MAPPING);
    EXPECT_EQ(HelpViewerPage(), "keymap"); // made from the map in force
    Command(IDM_HELP_INDEX);
    EXPECT_EQ(HelpViewerPage(), "index.html");

    const struct {
        int (*run)();
        const char* page;
    } dialogs[] = {
        {RunHostDialog, "host.html"},
        {RunOptionsDialog, "options.html"},
        {RunColoursDialog, "colours.html"},
    };
    for (const auto& d : dialogs) {
        bool stayedOpen = false;
        std::string page;
        DialogHook hook([&](WindowHandle dialog) {
            ClickControl(dialog, IDC_HELP);
            // Read while the dialog is still open, because Help must show its page without ending
            // the dialog.
            page = HelpViewerPage();
            stayedOpen = IsDialogOpen(dialog);
            ClickControl(dialog, IDCANCEL);
        });
        EXPECT_EQ(d.run(), 0);
        EXPECT_EQ(page, d.page);
        EXPECT_TRUE(stayedOpen) << d.page;
        EXPECT_TRUE(HelpViewerOpen());
        // A modal viewer would block the main window and any dialog opened later.
        EXPECT_EQ(Viewer()->windowModality(), Qt::NonModal);
    }
}

TEST_F(HelpTest, ViewerBesideADialogBlocksNeitherAndClosesWithEscOrCtrlW) {
    ASSERT_TRUE(Start());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } closeKeys[] = {{Qt::Key_Escape, {}}, {Qt::Key_W, Qt::ControlModifier}};
    bool closedByKey[2] = {false, false};
    bool openAfterHelp = false;
    DialogHook hook([&](WindowHandle dialog) {
        for (int i = 0; i < 2; ++i) {
            ClickControl(dialog, IDC_HELP);
            // Keys go to the active window, so the viewer has to become active first. If it does
            // not, the return leaves the dialog open and DialogHook ends it and sets leftOpen,
            // which fails the test instead of hanging it.
            if (!Viewer() || !QTest::qWaitForWindowActive(Viewer())) return;
            KeyToWindow(Viewer(), closeKeys[i].key, closeKeys[i].modifiers);
            Pump();
            // Both parts matter: the key must close the viewer and must not reach the dialog
            // behind it, where Esc means Cancel.
            closedByKey[i] = !HelpViewerOpen() && IsDialogOpen(dialog);
        }
        ClickControl(dialog, IDC_HELP);
        openAfterHelp = HelpViewerOpen();
        // The dialog still takes the user's keys: Esc cancels it.
        WidgetOf(dialog)->activateWindow();
        if (!QTest::qWaitForWindowActive(WidgetOf(dialog))) return;
        KeyToWindow(WidgetOf(dialog), Qt::Key_Escape);
        Pump();
    });
    // The result 0 comes from the Esc sent to the dialog itself, which shows that the open viewer
    // did not block it.
    EXPECT_EQ(RunOptionsDialog(), 0);
    EXPECT_FALSE(hook.leftOpen);
    EXPECT_TRUE(closedByKey[0]);
    EXPECT_TRUE(closedByKey[1]);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_TRUE(HelpViewerOpen()); // the viewer outlives the dialog
}

TEST_F(HelpTest, BackAndForwardWalkThePagesSeen) {
    ASSERT_TRUE(WinHelp(NoWindow, "mrx3270.hlp", HELP_INDEX, 0));
    // With a single page seen there is nothing to go back to.
    EXPECT_FALSE(ViewerButtonEnabled("helpBack"));
    ASSERT_TRUE(WinHelp(NoWindow, "mrx3270.hlp", HELP_CONTEXT, HelpKeyboardMapping));
    ASSERT_TRUE(WinHelp(NoWindow, "mrx3270.hlp", HELP_CONTEXT, HelpOptionsDialog));
    EXPECT_FALSE(ViewerButtonEnabled("helpForward"));
    // The history is index, keyboard, options, with options shown. Two steps back reach the index,
    // two forward return to options, and each step must move by exactly one page.
    const struct {
        const char* button;
        const char* page;
    } steps[] = {{"helpBack", "keyboard.html"},
                 {"helpBack", "index.html"},
                 {"helpForward", "keyboard.html"},
                 {"helpForward", "options.html"}};
    for (const auto& step : steps) {
        ClickViewerButton(step.button);
        EXPECT_EQ(HelpViewerPage(), step.page) << step.button;
    }
    EXPECT_FALSE(ViewerButtonEnabled("helpForward"));
    EXPECT_TRUE(ViewerButtonEnabled("helpBack"));
}

TEST_F(HelpTest, ClosesWithTheProgram) {
    ASSERT_TRUE(Start());
    Command(IDM_HELP_INDEX);
    ASSERT_TRUE(HelpViewerOpen());
    // SendMessage returns after the close has been handled, so the viewer can be checked at once.
    SendMessage(MainWindow.window, WM_CLOSE);
    EXPECT_FALSE(HelpViewerOpen());
    // The close posted the program's quit. Qt remembers a quit that no loop
    // took and ends every later loop at once; one application loop absorbs it.
    QTimer backstop;
    // If no quit is waiting, the loop below would run for ever; the timer ends it after 200 ms.
    backstop.setSingleShot(true);
    QObject::connect(&backstop, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    backstop.start(200);
    QCoreApplication::exec();
}

} // namespace
