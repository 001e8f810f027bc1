/*
 * Runs the Options dialog through DialogHook callbacks and compares its effects in three places:
 * the INI file, the Settings in memory, and the screen and window that follow the terminal type.
 * OK writes the values to the file and applies them, while Cancel adds nothing of its own. A
 * refused language file is the mixed case, since the other values have already been written by
 * then. The port test also reads stored values back without a dialog.
 */
#include "dialog_test_support.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/terminal_model.h"
#include "dialogs/dialogs.h"
#include "platform/caret.h"
#include "platform/window.h"
#include "resources/dialog_templates.h"
#include "resources/strings.h"
#include "shell/layout.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace plat;

// The order matters: the marks in the first test are matched to these ids by position.
constexpr int Boxes[] = {
    IDC_AUTO_CONNECT,  IDC_BUTTON_LINE_1, IDC_BUTTON_LINE_2,   IDC_BEEP,
    IDC_EXIT_ON_CLOSE, IDC_YALE_NULLS,    IDC_UNDERLINE_INPUT, IDC_AUTO_RECONNECT};

using OptionsTest = DialogsTest;

TEST_F(OptionsTest, OpensWithTheSettingsAndCancelChangesNothing) {
    // The values are deliberately irregular. A button line of 3 counts as on, "whatever" leaves
    // the beep on, and "yesterday" counts as yes although the default is no. The keys for
    // underlined input and automatic reconnection are absent, so their boxes show the defaults, on
    // and off.
    WriteIni("[MRX3270]\nHOSTNAME=alpha\nPORT=40000\nAUTOCONNECT=YES\nBUTTON LINE 1=0\n"
             "BUTTON LINE 2=3\nBEEP=whatever\nEXITONCLOSE=yesterday\nYALENULLS=OFF\n"
             "termtype=IBM-3278-3\n");
    ASSERT_TRUE(Start());
    // Both snapshots are taken after Start, so the comparison at the end covers the dialog alone.
    const std::string before = ReadIni();
    const SettingsRecord settings = Settings;
    DialogHook hook([&](WindowHandle dialog) {
        EXPECT_EQ(Text(dialog, IDC_HOST_NAME), "alpha");
        EXPECT_EQ(Text(dialog, IDC_PORT), "40000");
        EXPECT_EQ(Text(dialog, IDC_TERM_TYPE), "IBM-3278-3");
        EXPECT_EQ(Text(dialog, IDC_LANGUAGE_FILE), "English(U.S.)");
        EXPECT_EQ(ListBoxCount(dialog, IDC_TERM_TYPE_LIST),
                  static_cast<int>(std::size(TerminalTypeNames)));
        const int marks[] = {1, 0, 1, 1, 1, 0, 1, 0};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(IsDlgButtonChecked(dialog, Boxes[i]), marks[i]) << Boxes[i];
        // One click flips each box. The automatic connection box going from 1 to 0 proves that
        // there was something for Cancel to discard.
        for (int id : Boxes)
            ClickControl(dialog, id);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_AUTO_CONNECT), 0);
        SetDlgItemText(dialog, IDC_HOST_NAME, "other");
        ClickListRow(dialog, IDC_TERM_TYPE_LIST, 2);
        ClickControl(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunOptionsDialog(), 0);
    EXPECT_EQ(hook.count, 1);
    EXPECT_EQ(ReadIni(), before);
    EXPECT_EQ(Settings.hostName, settings.hostName);
    EXPECT_EQ(Settings.autoConnect, settings.autoConnect);
    EXPECT_EQ(Settings.termType, settings.termType);
    // Still the 32 rows of IBM-3278-3. The row clicked in the list, IBM-3278-4, would have given
    // 43.
    EXPECT_EQ(Screen.ScreenRows, 32);
}

TEST_F(OptionsTest, OkWritesEveryKeyInItsForm) {
    ASSERT_TRUE(Start());
    DialogHook hook([&](WindowHandle dialog) {
        // Starting from the defaults, one click on each box makes every switch differ from its
        // default, so a key that was not written cannot pass by luck.
        for (int id : Boxes)
            ClickControl(dialog, id);
        SetDlgItemText(dialog, IDC_HOST_NAME, "beta.example");
        SetDlgItemText(dialog, IDC_PORT, "40000");
        ClickListRow(dialog, IDC_TERM_TYPE_LIST, 2);
        EXPECT_EQ(Text(dialog, IDC_TERM_TYPE), "IBM-3278-4");
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RunOptionsDialog(), 1);
    EXPECT_EQ(Ini("HOSTNAME"), "beta.example");
    EXPECT_EQ(Ini("PORT"), "40000");
    EXPECT_EQ(Ini("AUTOCONNECT"), "yes");
    // The switches have three written forms: 0 and 1 for the button lines, on and off for the beep
    // and Yale nulls, yes and no for the others.
    EXPECT_EQ(Ini("BUTTON LINE 1"), "0");
    EXPECT_EQ(Ini("BUTTON LINE 2"), "1");
    EXPECT_EQ(Ini("BEEP"), "off");
    EXPECT_EQ(Ini("EXITONCLOSE"), "yes");
    EXPECT_EQ(Ini("YALENULLS"), "off");
    EXPECT_EQ(Ini("UNDERLINEINPUT"), "no");
    EXPECT_EQ(Ini("AUTORECONNECT"), "yes");
    EXPECT_EQ(Ini("termtype"), "IBM-3278-4");
    EXPECT_EQ(Ini("LANGUAGEFILE"), "English(U.S.)");
    EXPECT_EQ(Settings.port, 40000);
    EXPECT_EQ(Settings.buttonLine2, 1);
    // Outside 3270 mode the screen takes the new model and the window fits it.
    EXPECT_EQ(Screen.ScreenRows, 43);
    Pump();
    // The client area is one row taller than the screen, so 43 rows need 44 cells. The second
    // button line is switched on by now but adds no height outside 3270 mode.
    EXPECT_EQ(GetClientRect(MainWindow.window).Height(), 44 * Screen.CellHeight);

    // The second run starts from what the first one saved, so the same clicks produce the opposite
    // form of every switch.
    DialogHook back([&](WindowHandle dialog) {
        for (int id : Boxes)
            ClickControl(dialog, id);
        SetDlgItemText(dialog, IDC_PORT, "not a number");
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RunOptionsDialog(), 1);
    EXPECT_EQ(Ini("PORT"), "0");
    EXPECT_EQ(Ini("AUTOCONNECT"), "no");
    EXPECT_EQ(Ini("BUTTON LINE 1"), "1");
    EXPECT_EQ(Ini("BUTTON LINE 2"), "0");
    EXPECT_EQ(Ini("BEEP"), "on");
    EXPECT_EQ(Ini("EXITONCLOSE"), "no");
    EXPECT_EQ(Ini("YALENULLS"), "on");
    EXPECT_EQ(Ini("UNDERLINEINPUT"), "yes");
    EXPECT_EQ(Ini("AUTORECONNECT"), "no");
}

TEST_F(OptionsTest, TerminalTypeIsOneOfTheModels) {
    ASSERT_TRUE(Start());
    // A known type is kept exactly as typed, including lower case and an E suffix. An unknown,
    // incomplete or empty one is replaced by IBM-3278-2.
    const struct {
        const char* typed;
        const char* taken;
        int rows;
    } cases[] = {
        {"IBM-3277-2", "IBM-3278-2", 24},
        {"IBM-3279-5-E", "IBM-3279-5-E", 24}, // the default size until the host asks for more
        {"ibm-3278-3", "ibm-3278-3", 32},
        {"IBM-3278-4E", "IBM-3278-4E", 43},
        {"IBM-3278", "IBM-3278-2", 24},
        {"", "IBM-3278-2", 24},
    };
    // The cases run on one program and each begins with the previous type. The incomplete
    // "IBM-3278" thus starts from 43 rows and has to bring the screen back to 24.
    for (const auto& c : cases) {
        DialogHook hook([&](WindowHandle dialog) {
            SetDlgItemText(dialog, IDC_TERM_TYPE, c.typed);
            SendDialogMessage(dialog, WM_COMMAND, MakeCommand(IDOK));
        });
        EXPECT_EQ(RunOptionsDialog(), 1);
        EXPECT_EQ(Settings.termType, c.taken) << c.typed;
        EXPECT_EQ(Ini("termtype"), c.taken) << c.typed;
        EXPECT_EQ(Screen.ScreenRows, c.rows) << c.typed;
    }
}

TEST_F(OptionsTest, In3270ModeTheScreenKeepsItsSizeAndTheBarsAreRebuilt) {
    ASSERT_TRUE(Start());
    // The mode is set by hand, without a connection, so the button bars that belong to it have to
    // be created by hand as well.
    MainWindow.ConnectionState = Mode3270;
    CreateButtonBars();
    // On an 80-column screen, address 85 is row 1, column 5. The caret checks below expect that
    // cell after the rebuild.
    Screen.CursorAddress = 85;
    ASSERT_EQ(CountPushButtons(MainWindow.window), 6);
    DialogHook hook([&](WindowHandle dialog) {
        ClickControl(dialog, IDC_BUTTON_LINE_1); // off
        ClickControl(dialog, IDC_BUTTON_LINE_2); // on
        SetDlgItemText(dialog, IDC_TERM_TYPE, "IBM-3278-4");
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RunOptionsDialog(), 1);
    Pump();
    EXPECT_EQ(Ini("termtype"), "IBM-3278-4");
    EXPECT_EQ(Settings.termType, "IBM-3278-4");
    EXPECT_EQ(Screen.ScreenRows, 24);
    EXPECT_EQ(CountPushButtons(MainWindow.window), 6);
    // The count is 6 before and after, so it cannot tell the two lines apart. This looks for one
    // button of the second line, which must exist now, and one of the first, which must be gone.
    bool attnShown = false, clearShown = false;
    for (int i = 0; i < 12; ++i) {
        attnShown = attnShown || (ButtonTable[i].commandId == 1811 && Layout.buttons[i]);
        clearShown = clearShown || (ButtonTable[i].commandId == 1801 && Layout.buttons[i]);
    }
    EXPECT_TRUE(attnShown);
    EXPECT_FALSE(clearShown);
    const CaretInfo caret = GetCaretInfo();
    EXPECT_TRUE(caret.exists);
    EXPECT_EQ(caret.x, 5 * Screen.CellWidth + 1);
    EXPECT_EQ(caret.y, Screen.CellHeight);
    // 24 screen rows and one more make 25 cells, and the single button line shown adds its own
    // height.
    EXPECT_EQ(GetClientRect(MainWindow.window).Height(),
              25 * Screen.CellHeight + ButtonLineHeight());
    // No session ends here to clear what the test set up, so it removes the bars and restores the
    // state itself.
    DestroyButtonBars();
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(OptionsTest, RefusedLanguageFileKeepsTheDialogOpenAfterTheOtherValues) {
    ASSERT_TRUE(Start());
    bool openAfterRefusal = false;
    DialogHook hook([&](WindowHandle dialog) {
        SetDlgItemText(dialog, IDC_HOST_NAME, "gamma");
        SetDlgItemText(dialog, IDC_TERM_TYPE, "IBM-3278-4");
        ClickControl(dialog, IDC_AUTO_CONNECT);
        SetDlgItemText(dialog, IDC_LANGUAGE_FILE, directory + "/missing.lng");
        ClickControl(dialog, IDOK);
        openAfterRefusal = IsDialogOpen(dialog);
        ClickControl(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunOptionsDialog(), 0);
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, LoadString(IDS_LANGUAGE_NOT_FOUND));
    EXPECT_EQ(boxes[0].second, WindowCaption);
    // The file already holds the values stored before the refusal. The language key was not
    // written, which Ini reports as "<missing>".
    EXPECT_EQ(Ini("HOSTNAME"), "gamma");
    EXPECT_EQ(Ini("AUTOCONNECT"), "yes");
    EXPECT_EQ(Ini("LANGUAGEFILE"), "<missing>");
    EXPECT_EQ(Settings.hostName, "gamma");
    EXPECT_EQ(Settings.languageFile, "English(U.S.)");
    // The new rows were applied before the refusal, so Cancel lays the window out for them.
    EXPECT_EQ(Screen.ScreenRows, 43);
    Pump();
    EXPECT_EQ(GetClientRect(MainWindow.window).Height(), 44 * Screen.CellHeight);
}

TEST_F(OptionsTest, OnlyASelectionInTheListChangesTheTerminalType) {
    WriteIni("[MRX3270]\ntermtype=IBM-3278-4\n");
    ASSERT_TRUE(Start());
    // Tab gives the list the focus, which makes a row current but selects none.
    const struct {
        bool pressDown;
        const char* written;
    } cases[] = {{false, "IBM-3278-4"}, {true, "IBM-3278-3"}};
    // The second case still starts from IBM-3278-4, because the first one confirms without a
    // selection and writes the same type back.
    for (const auto& c : cases) {
        bool listHadFocus = false;
        DialogHook hook([&](WindowHandle dialog) {
            QWidget* window = WidgetOf(dialog);
            // Qt gives keyboard focus to widgets of the active window, so without this wait the
            // Tab below might not move the focus and hasFocus could be false.
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            QWidget* edit = DialogControlWidget(dialog, IDC_TERM_TYPE);
            QWidget* list = DialogControlWidget(dialog, IDC_TERM_TYPE_LIST);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Tab);
            listHadFocus = list->hasFocus();
            if (c.pressDown) QTest::keyClick(list, Qt::Key_Down);
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(RunOptionsDialog(), 1);
        EXPECT_TRUE(listHadFocus);
        EXPECT_EQ(Ini("termtype"), c.written) << c.pressDown;
        EXPECT_EQ(Settings.termType, c.written) << c.pressDown;
    }
}

TEST_F(OptionsTest, PortIsWrittenAsItsNumberAndOlderNegativeFormsStillRead) {
    // Older files hold ports above 32767 as signed 16-bit numbers. Adding 65536 recovers them:
    // -25536 becomes 40000 and -1 becomes 65535.
    const struct {
        const char* stored;
        int port;
    } cases[] = {{"-25536", 40000}, {"-1", 65535}, {"65535", 65535}, {"992", 992}, {"0", 0}};
    for (const auto& c : cases) {
        WriteIni(std::string("[MRX3270]\nPORT=") + c.stored + "\n");
        // The reset removes the previous case's port, so the value checked must come from the
        // file.
        ResetSettings();
        ReadAllSettings("");
        EXPECT_EQ(Settings.port, c.port) << c.stored;
    }
    ASSERT_TRUE(Start());
    // The first three are above 32767 and would be written as negative numbers in the older form.
    // The text in the file must equal the text typed.
    for (const char* port : {"65535", "32768", "41577", "23"}) {
        DialogHook hook([&](WindowHandle dialog) {
            SetDlgItemText(dialog, IDC_PORT, port);
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(RunOptionsDialog(), 1);
        EXPECT_EQ(Ini("PORT"), port);
        // Memory is reset and the file read again, so this checks the whole round trip and not the
        // value the dialog left in Settings.
        ResetSettings();
        ReadAllSettings("");
        EXPECT_EQ(std::to_string(Settings.port), port);
    }
}

} // namespace
