/*
 * Runs the Host dialog and answers it from a DialogHook callback, which fills in controls and
 * presses OK or Cancel as a user would. The hook has to exist before the dialog is run, because
 * RunHostDialog returns after the dialog has closed. Checks inside the callback see what the
 * dialog shows, and checks after the run see what it left in Settings: a result of 1 means
 * confirmed, 0 cancelled. Message boxes raised on the way are collected in boxes.
 */
#include "dialog_test_support.h"

#include "core/session.h"
#include "dialogs/dialogs.h"
#include "net/connection.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "resources/strings.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace plat;

using HostDialogTest = DialogsTest;

TEST_F(HostDialogTest, OkTakesHostPortAndLanguageForThisRunOnly) {
    ASSERT_TRUE(Start());
    Settings.hostName = "alpha";
    Settings.port = 2323;
    const std::string language = directory + "/german.lng";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the dialog opens it.
    std::ofstream(language, std::ios::binary) << std::string(600, 'x');
    DialogHook hook([&](WindowHandle dialog) {
        EXPECT_EQ(Text(dialog, IDC_HOST_NAME), "alpha");
        EXPECT_EQ(Text(dialog, IDC_PORT), "2323");
        EXPECT_EQ(Text(dialog, IDC_LANGUAGE_FILE), "English(U.S.)");
        // An overlong host name is cut, not refused: 70 characters go in and 63 are kept.
        SetDlgItemText(dialog, IDC_HOST_NAME, std::string(70, 'h'));
        // 40000 lies above 32767, so it would come out as -25536 if the port passed through a
        // signed 16-bit number.
        SetDlgItemText(dialog, IDC_PORT, "40000");
        SetDlgItemText(dialog, IDC_LANGUAGE_FILE, language);
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RunHostDialog(), 1);
    EXPECT_EQ(Settings.hostName, std::string(63, 'h'));
    EXPECT_EQ(Settings.port, 40000);
    EXPECT_EQ(Settings.languageFile, language);
    EXPECT_EQ(ReadIni(), ""); // nothing is written
}

TEST_F(HostDialogTest, LuNameAndSecurityForThisRun) {
    ASSERT_TRUE(Start());
    Settings.luName = "DEMO0001";
    Settings.security = Security::None;
    // These start at values the checks below reject, so a callback that never ran cannot pass.
    int listed = 0, selected = -1;
    bool openAfterRefusal = false;
    // A name that is too long is refused and the dialog stays open; a good
    // one is taken in capitals with the security chosen.
    DialogHook hook([&](WindowHandle dialog) {
        EXPECT_EQ(Text(dialog, IDC_LU_NAME), "DEMO0001");
        listed = ListBoxCount(dialog, IDC_SECURITY);
        selected = GetListBoxSelection(dialog, IDC_SECURITY);
        SetDlgItemText(dialog, IDC_LU_NAME, "TOOLONGNAME");
        // The refusal leaves the callback running on the same open dialog, so the second attempt
        // below needs no new hook.
        ClickControl(dialog, IDOK);
        openAfterRefusal = IsDialogOpen(dialog);
        // Eight characters is the longest name taken, against eleven in the refused one.
        SetDlgItemText(dialog, IDC_LU_NAME, "payroll2");
        SetListBoxSelection(dialog, IDC_SECURITY, 1);
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RunHostDialog(), 1);
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(openAfterRefusal);
    // Exactly one box shows that the good name raised no second message. The assertion also guards
    // the access to boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "An LU name has 1 to 8 letters or digits.");
    EXPECT_EQ(Settings.luName, "PAYROLL2");
    EXPECT_EQ(Settings.security, Security::Tls);
    EXPECT_EQ(ReadIni(), "");
}

TEST_F(HostDialogTest, ChoosingTlsMovesTheDefaultPortButNotATypedOne) {
    ASSERT_TRUE(Start());
    Settings.port = 23;
    std::vector<std::string> ports;
    DialogHook hook([&](WindowHandle dialog) {
        // Sets the row, then sends the selection notice itself, so that the dialog has reacted to
        // the choice before the port field is read.
        const auto choose = [&](int index) {
            SetListBoxSelection(dialog, IDC_SECURITY, index);
            SendDialogMessage(dialog, WM_COMMAND, MakeCommand(IDC_SECURITY, LBN_SELCHANGE));
            ports.push_back(Text(dialog, IDC_PORT).toStdString());
        };
        choose(1); // TLS: 23 becomes 992
        choose(2); // STARTTLS: back to 23
        SetDlgItemText(dialog, IDC_PORT, "2323");
        choose(1); // a port of its own stays
        ClickControl(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunHostDialog(), 0);
    // The last 2323 is the point: the port follows the security while it holds a default, 23 or
    // 992, and is left alone once it holds something else.
    EXPECT_EQ(ports, (std::vector<std::string>{"992", "23", "2323"}));
}

// Room for the digits of the highest port inside the edit's frame and margins.
bool ShowsWholePort(WindowHandle dialog) {
    // A control that is missing or is no line edit gives null here, and the answer false then
    // fails the calling test.
    auto* edit = qobject_cast<QLineEdit*>(DialogControlWidget(dialog, IDC_PORT));
    if (!edit) return false;
    // QLineEdit keeps its own option setup protected, so the option is built by hand. initFrom
    // does not fill in the frame width, which is why it is asked of the style separately.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int lineEditMargin = 2; // QLineEdit's own, on each side
    // With contents 50 pixels wide and no text margins, for example, 50 - 2 * 2 leaves 46 pixels
    // for the digits.
    const int room = contents.width() - margins.left() - margins.right() - 2 * lineEditMargin;
    return QFontMetrics(edit->font()).horizontalAdvance(QStringLiteral("65535")) <= room;
}

TEST_F(HostDialogTest, PortFieldsShowAFiveDigitPortWhole) {
    ASSERT_TRUE(Start());
    // Both dialogs use the same control id for the port, so one check serves them. The flag is
    // declared inside the loop so that the first dialog's result cannot stand in for the second's.
    for (int (*run)() : {RunHostDialog, RunOptionsDialog}) {
        bool whole = false;
        DialogHook hook([&](WindowHandle dialog) {
            whole = ShowsWholePort(dialog);
            ClickControl(dialog, IDCANCEL);
        });
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(whole);
    }
}

TEST_F(HostDialogTest, PortThatIsNoNumberBecomesZero) {
    ASSERT_TRUE(Start());
    // The numbers out of range must not wrap: cut to 16 bits, 70000 would become 4464 and -1 would
    // become 65535.
    for (const char* port : {"abc", "0", "70000", "-1"}) {
        DialogHook hook([&](WindowHandle dialog) {
            SetDlgItemText(dialog, IDC_PORT, port);
            // The built-in language's name is recognised in any case here, and is stored as typed.
            SetDlgItemText(dialog, IDC_LANGUAGE_FILE, "english(u.s.)");
            SendDialogMessage(dialog, WM_COMMAND, MakeCommand(IDOK));
        });
        EXPECT_EQ(RunHostDialog(), 1);
        EXPECT_EQ(Settings.port, 0) << port;
        EXPECT_EQ(Settings.languageFile, "english(u.s.)");
    }
}

// Host and port are taken before the language file is tried. A refused file therefore does not
// undo them, and neither does the Cancel that follows, although the dialog then returns 0.
TEST_F(HostDialogTest, RefusedLanguageFileStaysOpenAndCancelKeepsTheOldFile) {
    ASSERT_TRUE(Start());
    bool openAfterRefusal = false;
    DialogHook hook([&](WindowHandle dialog) {
        SetDlgItemText(dialog, IDC_HOST_NAME, "beta");
        SetDlgItemText(dialog, IDC_PORT, "992");
        SetDlgItemText(dialog, IDC_LANGUAGE_FILE, directory + "/missing.lng");
        ClickControl(dialog, IDOK);
        openAfterRefusal = IsDialogOpen(dialog);
        // The close box asks for Cancel.
        SendDialogMessage(dialog, WM_CLOSE);
    });
    EXPECT_EQ(RunHostDialog(), 0);
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, LoadString(IDS_LANGUAGE_NOT_FOUND));
    EXPECT_EQ(Settings.hostName, "beta");
    EXPECT_EQ(Settings.port, 992);
    EXPECT_EQ(Settings.languageFile, "English(U.S.)");
}

// The connect command goes through the Host dialog first. Cancelling there must leave no socket,
// no change of state and no running status timer.
TEST_F(HostDialogTest, CancelledConnectCommandMakesNoAttempt) {
    ASSERT_TRUE(Start());
    DialogHook hook([&](WindowHandle dialog) { ClickControl(dialog, IDCANCEL); });
    Command(IDM_CONNECT);
    EXPECT_EQ(hook.count, 1);
    EXPECT_EQ(CurrentSocket, -1);
    EXPECT_EQ(MainWindow.ConnectionState, NotConnected);
    EXPECT_FALSE(IsTimerRunning(MainWindow.window, TIMER_STATUS_TICK));
}

} // namespace
