/*
 * Runs modal dialogs built from one small template and checks how the dialog layer places
 * controls, turns clicks and keys into messages, and ends. DialogBox blocks until EndDialog, so
 * each test sets a DialogHook first, acts inside it, and compares the returned number afterwards.
 * RecordingProc receives the messages and appends them to the global Log, which the tests count
 * through Commands. The results differ by route: 42 for the button with id 1, 0 for the one with
 * id 2, and in most other tests a number that the hook or the initialisation passes itself.
 */
#include "dialog_test_support.h"

#include "platform/qt_window_registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace plat;

struct Received {
    unsigned message;
    WParam wParam;
};
// Global because RecordingProc is passed to DialogBox as a plain function and has no object to
// keep its state in.
std::vector<Received> Log;
bool EndAtInit = false;

// For WM_COMMAND the low 16 bits of wParam hold the control's id and the high bits the
// notification code. WM_CLOSE is recorded but reported as unhandled, which leaves the dialog layer
// to turn it into Cancel.
int RecordingProc(WindowHandle dialog, unsigned message, WParam wParam, LParam) {
    Log.push_back({message, wParam});
    if (message == WM_INITDIALOG && EndAtInit) EndDialog(dialog, 7);
    if (message == WM_COMMAND && (wParam & 0xFFFF) == 1) EndDialog(dialog, 42);
    if (message == WM_COMMAND && (wParam & 0xFFFF) == 2) EndDialog(dialog, 0);
    return message == WM_INITDIALOG || message == WM_COMMAND;
}

// Positions and sizes are in dialog units, not pixels. The tests rely on the ids: 1 is the default
// button that Enter presses, 2 is the one that Escape and the close box stand for.
const DialogTemplate& TestTemplate() {
    static const DialogTemplate t = {
        "TEST",
        "Test",
        100,
        80,
        0,
        0,
        0,
        {
            {ControlKind::Static, NoControlId, "Name:", 4, 4},
            {ControlKind::Edit, 10, "", 40, 4, 50, 12},
            {ControlKind::CheckBox, 11, "Yes / No", 40, 20, 50, 8},
            {ControlKind::ListBox, 12, "", 40, 32, 50, 24},
            {ControlKind::CentredStatic, 13, "v", 4, 66, 30, 8},
            {ControlKind::DefaultPushButton, 1, "Ok", 10, 60, 40, 14},
            {ControlKind::PushButton, 2, "Cancel", 55, 60, 40, 14},
        },
    };
    return t;
}

class DialogManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both globals survive from test to test, and a leftover EndAtInit would end the next
        // dialog before it is shown.
        Log.clear();
        EndAtInit = false;
    }
    // Counts over the whole Log, so a test that runs two dialogs has to clear it in between.
    int Commands(int id) {
        int n = 0;
        for (const Received& r : Log)
            n += r.message == WM_COMMAND && static_cast<int>(r.wParam & 0xFFFF) == id;
        return n;
    }
};

TEST_F(DialogManagerTest, PlacesControlsInDialogUnits) {
    const Point base = GetDialogBaseUnits();
    DialogHook hook([&](WindowHandle dialog) {
        QWidget* edit = DialogControlWidget(dialog, 10);
        ASSERT_NE(edit, nullptr);
        // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
        // height, and the added 2 or 4 rounds to the nearest pixel. With a base width of 7, a
        // control 50 units wide gets (350 + 2) / 4 = 88 pixels.
        EXPECT_EQ(edit->x(), (40 * base.x + 2) / 4);
        EXPECT_EQ(edit->y(), (4 * base.y + 4) / 8);
        EXPECT_EQ(edit->width(), (50 * base.x + 2) / 4);
        EXPECT_EQ(edit->height(), (12 * base.y + 4) / 8);
        EXPECT_EQ(WidgetOf(dialog)->width(), 100 * base.x / 4);
        EXPECT_EQ(ActiveDialog(), dialog);
        ClickControl(dialog, 1);
    });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 42);
    EXPECT_EQ(hook.count, 1);
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front().message, static_cast<unsigned>(WM_INITDIALOG));
    EXPECT_EQ(ActiveDialog(), NoWindow);
}

TEST_F(DialogManagerTest, CheckBoxClickReportsAndLeavesTheMark) {
    DialogHook hook([&](WindowHandle dialog) {
        ClickControl(dialog, 11);
        // The click reports a command but does not set the mark. That is left to the dialog
        // procedure, which has to call CheckDlgButton.
        EXPECT_EQ(Commands(11), 1);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 11), 0);
        CheckDlgButton(dialog, 11, 1);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 11), 1);
        EndDialog(dialog, 3);
    });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 3);
}

TEST_F(DialogManagerTest, EscapeAndCloseBoxReachTheProcedure) {
    DialogHook hook([&](WindowHandle dialog) {
        QCloseEvent close;
        QCoreApplication::sendEvent(WidgetOf(dialog), &close);
        // The widget refuses Qt's close event, since the dialog has to end through its procedure
        // and return that procedure's result.
        EXPECT_FALSE(close.isAccepted());
        // Not handled by the procedure: the close becomes Cancel, which ends it.
        EXPECT_EQ(Commands(2), 1);
    });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 0);
    bool sawClose = false;
    for (const Received& r : Log)
        sawClose = sawClose || r.message == WM_CLOSE;
    EXPECT_TRUE(sawClose);

    // The first dialog has already logged one Cancel command. Without the clear, the count of 1
    // below could not be put down to Escape.
    Log.clear();
    DialogHook escape([&](WindowHandle dialog) {
        // The key goes to the edit field, so it must find its way from a control to the dialog.
        QTest::keyClick(DialogControlWidget(dialog, 10), Qt::Key_Escape);
    });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 0);
    EXPECT_EQ(Commands(2), 1);
}

TEST_F(DialogManagerTest, EnterPressesTheDefaultButton) {
    DialogHook hook([&](WindowHandle dialog) {
        QWidget* edit = DialogControlWidget(dialog, 10);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 42);
}

TEST_F(DialogManagerTest, EndingDuringInitialisationShowsNothing) {
    EndAtInit = true;
    // This hook must not run. If it did, its count would be 1; the result 7 comes from the
    // initialisation.
    DialogHook hook([](WindowHandle dialog) { EndDialog(dialog, 99); });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 7);
    EXPECT_EQ(hook.count, 0);
}

TEST_F(DialogManagerTest, ControlHelpers) {
    struct IntCase {
        const char* text;
        bool isSigned;
        unsigned value;
        bool translated;
    };
    // Unsigned values go up to 65535 and signed ones must fit 16 bits, so 40000 fails as signed.
    // Blanks around a number are accepted, but one stray character, as in 12x, rejects the whole
    // text and gives 0.
    const IntCase cases[] = {
        {"23", false, 23, true},
        {"  2323 ", false, 2323, true},
        {"65535", false, 65535, true},
        {"65536", false, 0, false},
        {"abc", false, 0, false},
        {"12x", false, 0, false},
        {"", false, 0, false},
        {"-5", false, 0, false},
        {"-5", true, static_cast<unsigned>(-5), true},
        {"40000", true, 0, false},
    };
    DialogHook hook([&](WindowHandle dialog) {
        for (const IntCase& c : cases) {
            SetDlgItemText(dialog, 10, c.text);
            // Starts as the opposite of the expected flag, so a call that leaves it untouched
            // fails the check.
            bool translated = !c.translated;
            EXPECT_EQ(GetDlgItemInt(dialog, 10, &translated, c.isSigned), c.value) << c.text;
            EXPECT_EQ(translated, c.translated) << c.text;
        }
        SetDlgItemText(dialog, 10, "abcdefgh");
        // The size counts the terminating null: 5 leaves room for four characters.
        EXPECT_EQ(GetDlgItemText(dialog, 10, 5), "abcd");
        SetDlgItemText(dialog, 10, "caf\xe9");
        EXPECT_EQ(GetDlgItemText(dialog, 10, 64), "caf\xe9");

        AddListBoxString(dialog, 12, "IBM-3278-2");
        AddListBoxString(dialog, 12, "x.y");
        EXPECT_EQ(ListBoxCount(dialog, 12), 2);
        SetListBoxSelection(dialog, 12, 0);
        // A name without an extension comes back with a dot added, which tells a file name from a
        // directory or drive. A name that has one is returned as it is.
        EXPECT_EQ(DlgDirSelect(dialog, 12, 64), "IBM-3278-2.");
        SetListBoxSelection(dialog, 12, 1);
        EXPECT_EQ(DlgDirSelect(dialog, 12, 64), "x.y");
        EXPECT_EQ(Commands(12), 0); // programmatic selection does not notify
        auto* list = qobject_cast<QListWidget*>(DialogControlWidget(dialog, 12));
        // Changing the row on the widget itself bypasses SetListBoxSelection and so notifies, with
        // the notification code in the high part of wParam.
        list->setCurrentRow(0); // as a user's selection
        ASSERT_EQ(Commands(12), 1);
        EXPECT_EQ(Log.back().wParam >> 16, static_cast<WParam>(LBN_SELCHANGE));
        EndDialog(dialog, 5);
    });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 5);
}

TEST_F(DialogManagerTest, LongerStaticTextTakesMoreLinesInsideTheDialog) {
    DialogHook hook([&](WindowHandle dialog) {
        QWidget* label = DialogControlWidget(dialog, 13);
        const int oneLine = label->height();
        SetDlgItemText(dialog, 13, "a text of many words that cannot fit on one line");
        EXPECT_GT(label->height(), oneLine);
        // The label starts at 66 of the dialog's 80 units and is 8 high. A second line of that
        // height, added below, would end at 82, so growing downwards alone is not enough.
        EXPECT_LE(label->geometry().bottom(), WidgetOf(dialog)->height());
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 1);
}

TEST_F(DialogManagerTest, PostedMessagesArriveFromTheLoop) {
    DialogHook hook([&](WindowHandle dialog) {
        PostDialogMessage(dialog, WM_COMMAND, MakeCommand(1));
        // Posting only queues the message. The procedure sees it once the wait below runs the
        // event loop, and the dialog then ends while the hook is still active.
        EXPECT_EQ(Commands(1), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !IsDialogOpen(dialog); }));
    });
    EXPECT_EQ(DialogBox(TestTemplate(), RecordingProc), 42);
    EXPECT_EQ(Commands(1), 1);
}

} // namespace
