/*
 * Clicks at fixed pixel positions in the colours dialog and checks which colour chooser opens,
 * what the dialog then paints and what OK or Cancel leaves in Settings and the INI file. Control
 * nests: a Run call blocks in the dialog, the DialogHook set before it makes the clicks, and a
 * click on a box calls the chooser responder before it returns. The responder, mostly installed by
 * Answer, stands in for the user and notes the starting colour. One test leaves the responder out
 * and answers the real Qt chooser from a timer, because the click blocks while that chooser is
 * open.
 */
#include "dialog_test_support.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "dialogs/colours_dialog.h"
#include "dialogs/dialogs.h"
#include "platform/choose_colour.h"
#include "platform/drawing.h"
#include "platform/window.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace plat;

class ColoursTest : public DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        // CustomColours is global and outlives a test, so entries stored by one test would
        // otherwise be there in the next.
        CustomColours.fill(0);
    }
    void TearDown() override {
        // The responder made by Answer holds a pointer to this fixture and must be gone before the
        // fixture is destroyed.
        SetColourChooserResponder({});
        DialogsTest::TearDown();
    }
    // Answers the chooser: records the colour it starts from, picks 'pick'.
    void Answer(int result, Colour pick) {
        // The result and the pick are captured by value because Answer has returned long before
        // the chooser is asked. The field rgbResult carries the starting colour in and the choice
        // out, so it is recorded before it is overwritten.
        SetColourChooserResponder([this, result, pick](ChooseColourRecord& record) {
            started.push_back(record.rgbResult);
            EXPECT_EQ(record.flags, 3u);
            record.rgbResult = pick;
            return result;
        });
    }
    std::vector<Colour> started;
};

TEST_F(ColoursTest, ClicksOpenTheChooserOnlyInsideABox) {
    ASSERT_TRUE(Start());
    const ColourSet c = Settings.colours;
    // The points probe the edges of the boxes: y 120 still opens the chooser and 121 does not, y
    // 80 does and 79 does not, x 480 does and 481 does not. The point at x 100 lies in the gap
    // between two boxes. The last field has no meaning where the chooser stays shut.
    const struct {
        int x, y;
        bool opens;
        Colour from;
    } clicks[] = {
        {80, 120, true, c.background},
        {20, 80, true, c.background},
        {100, 100, false, 0},
        {80, 121, false, 0},
        {50, 79, false, 0},
        {140, 100, true, c.unprotectedDim},
        {290, 80, true, c.unprotectedBright},
        {330, 120, true, c.protectedDim},
        {480, 100, true, c.protectedBright},
        {481, 100, false, 0},
    };
    // A result of 0 is a cancelled chooser, so the colour 1,2,3 must be dropped. The second click
    // shows it: it must start from the old background again.
    Answer(0, MakeColour(1, 2, 3));
    DialogHook hook([&](WindowHandle dialog) {
        for (const auto& click : clicks) {
            const std::size_t before = started.size();
            ClickDialog(dialog, click.x, click.y);
            ASSERT_EQ(started.size(), before + (click.opens ? 1 : 0)) << click.x << "," << click.y;
            if (click.opens) {
                EXPECT_EQ(started.back(), click.from) << click.x << "," << click.y;
            }
        }
        ClickControl(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunColoursDialog(), 0);
    EXPECT_EQ(ReadIni(), "");
}

TEST_F(ColoursTest, ChosenColourIsShownAndOkWritesAllFive) {
    WriteIni(OlderIniFont);
    ASSERT_TRUE(Start());
    const Colour chosen = MakeColour(10, 20, 30);
    Answer(1, chosen);
    DialogHook hook([&](WindowHandle dialog) {
        EXPECT_EQ(GetDialogPixel(dialog, 50, 100), 0u);
        ClickDialog(dialog, 50, 100);
        EXPECT_EQ(GetDialogPixel(dialog, 50, 100), chosen);
        EXPECT_EQ(GetDialogPixel(dialog, 20, 80), 0u); // the black outline
        // This point lies far from the boxes, in the sample area, which has to follow the new
        // background at once.
        EXPECT_EQ(GetDialogPixel(dialog, 470, 265), chosen);
        EXPECT_EQ(GetDialogPixel(dialog, 170, 100), MakeColour(255, 255, 255));
        // The first sample line is drawn in the unprotected normal colour.
        bool sampleText = false;
        // Where the glyphs have ink depends on the font, so one text row is scanned until a pixel
        // in the text colour turns up.
        for (int y = 200; y < 200 + Screen.CellHeight && !sampleText; ++y)
            for (int x = 30; x < 200 && !sampleText; ++x)
                sampleText = GetDialogPixel(dialog, x, y) == MakeColour(255, 255, 255);
        EXPECT_TRUE(sampleText);
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RunColoursDialog(), 1);
    // One colour was changed, yet OK writes the other four as well, each as decimal red, green and
    // blue.
    EXPECT_EQ(Ini("BACKGROUND"), "10,20,30");
    EXPECT_EQ(Ini("UNPROTDIM"), "255,255,255");
    EXPECT_EQ(Ini("UNPROTBRT"), "255,255,0");
    EXPECT_EQ(Ini("PROTDIM"), "0,255,255");
    EXPECT_EQ(Ini("PROTBRT"), "255,0,0");
    EXPECT_EQ(Settings.colours.background, chosen);
    // Pending paint messages must be handled before the main window's pixels can show the new
    // background.
    Pump();
    const Rect client = GetClientRect(MainWindow.window);
    EXPECT_EQ(GetBackingPixel(MainWindow.window, client.right - 2, client.bottom - 2), chosen);
}

TEST_F(ColoursTest, CancelAfterAChoiceChangesNothing) {
    ASSERT_TRUE(Start());
    Answer(1, MakeColour(10, 20, 30));
    DialogHook hook([&](WindowHandle dialog) {
        ClickDialog(dialog, 450, 100);
        // The close box takes the place of the Cancel button here and must give the same result,
        // 0, with the choice discarded.
        SendDialogMessage(dialog, WM_CLOSE);
    });
    EXPECT_EQ(RunColoursDialog(), 0);
    EXPECT_EQ(Settings.colours.protectedBright, MakeColour(255, 0, 0));
    EXPECT_EQ(ReadIni(), "");
}

TEST_F(ColoursTest, CustomColoursAreKeptFromOneUseToTheNext) {
    ASSERT_TRUE(Start());
    CustomColours[0] = MakeColour(1, 1, 1);
    const Colour picked = MakeColour(200, 100, 50);
    const Colour custom = MakeColour(7, 8, 9);
    // The real chooser, answered as a user would.
    QTimer answer;
    // Fires every 10 ms inside the chooser's own event loop. Until a QColorDialog is the active
    // modal widget the cast gives null and the tick does nothing.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 1, 1));
        EXPECT_EQ(chooser->currentColor(), QColor(0, 0, 0));
        // Entry 5 is set in Qt's own list, so finding it in CustomColours afterwards proves the
        // copy back. Entry 0 proves the copy in the other direction.
        QColorDialog::setCustomColor(5, QColor(7, 8, 9));
        chooser->setCurrentColor(QColor(200, 100, 50));
        chooser->accept();
    });
    answer.start(10);
    DialogHook hook([&](WindowHandle dialog) {
        ClickDialog(dialog, 50, 100);
        EXPECT_EQ(GetDialogPixel(dialog, 50, 100), picked);
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RunColoursDialog(), 1);
    answer.stop();
    EXPECT_EQ(Settings.colours.background, picked);
    EXPECT_EQ(CustomColours[0], MakeColour(1, 1, 1));
    EXPECT_EQ(CustomColours[5], custom);

    Answer(0, 0);
    Colour seen = 0;
    // On the second use the responder looks at the custom colours handed to it, which must still
    // include the one added in the first.
    SetColourChooserResponder([&](ChooseColourRecord& record) {
        seen = record.customColours[5];
        return 0;
    });
    DialogHook again([&](WindowHandle dialog) {
        ClickDialog(dialog, 50, 100);
        ClickControl(dialog, IDCANCEL);
    });
    RunColoursDialog();
    EXPECT_EQ(seen, custom);
}

} // namespace

namespace {

// The seven host colours have boxes of their own and INI keys beside the
// display classes'; a start-up reads them back.
TEST_F(ColoursTest, HostColoursArePickedAndWrittenLikeTheOthers) {
    ASSERT_TRUE(Start());
    const ColourSet before = Settings.colours;
    const Colour chosen = MakeColour(1, 2, 250);
    Answer(1, chosen);
    DialogHook hook([&](WindowHandle dialog) {
        ClickDialog(dialog, 40, 300); // the blue box
        EXPECT_EQ(GetDialogPixel(dialog, 40, 300), chosen);
        EXPECT_EQ(GetDialogPixel(dialog, 440, 300), before.white);
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RunColoursDialog(), 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], before.blue);
    EXPECT_EQ(Ini("BLUE"), "1,2,250");
    EXPECT_EQ(Ini("TURQUOISE"), "60,230,230");
    EXPECT_EQ(Ini("PROTBRT"), "255,0,0");
    // Memory is reset to the defaults first, so the values compared below come from ReadColours
    // and not from what OK left behind.
    Settings.colours = ColourSet{};
    ReadColours();
    EXPECT_EQ(Settings.colours.blue, chosen);
    EXPECT_EQ(Settings.colours.red, before.red);
}

} // namespace
