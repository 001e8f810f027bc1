// A confirmed dialog whose INI file cannot be written says so once, naming
// the file, and what it set holds for this run.
#include "dialog_test_support.h"

#include "core/settings.h"
#include "dialogs/colours_dialog.h"
#include "dialogs/dialogs.h"
#include "platform/choose_colour.h"
#include "platform/choose_font.h"
#include "platform/printer.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "shell/printer_access.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace plat;

// Points the program at an INI file in a directory that is never created, so that every attempt to
// write it fails while the program otherwise runs normally.
class UnwritableIniTest : public DialogsTest {
  protected:
    // The base set-up goes first so that nothing it prepares can replace the variable set here.
    // Start comes later, in the test, and finds this path. setenv copies the string, so the
    // temporary may go.
    void SetUp() override {
        DialogsTest::SetUp();
        // A directory that does not exist cannot take the file, not even for root.
        ::setenv("MRX3270", MissingDirectory().c_str(), 1);
    }
    // The responders outlive a single dialog, and the printer's captures this fixture. They are
    // cleared before the fixture goes away so that no later test calls into it.
    void TearDown() override {
        SetColourChooserResponder({});
        SetFontChooserResponder({});
        SetPrinterSetupResponder({});
        DialogsTest::TearDown();
    }
    std::string MissingDirectory() const { return directory + "/gone"; }
};

TEST_F(UnwritableIniTest, EachConfirmedDialogSaysOnceWhichFileItCouldNotWrite) {
    ASSERT_TRUE(Start());
    const std::string file = MissingDirectory() + "/MRX3270.ini";
    // Without this path in force, the searches for the file name below would prove nothing.
    ASSERT_EQ(Settings.iniPath, file);
    const Colour picked = MakeColour(1, 2, 3);
    // Each row has a name for failure messages, a step that opens and confirms the dialog, and a
    // check that its value holds in memory despite the failed write.
    const struct {
        const char* dialog;
        std::function<void()> confirm;
        std::function<bool()> inForce;
    } cases[] = {
        {"Options",
         [] {
             DialogHook hook([](WindowHandle dialog) {
                 SetDlgItemText(dialog, IDC_HOST_NAME, "delta");
                 ClickControl(dialog, IDOK);
             });
             EXPECT_EQ(RunOptionsDialog(), 1);
         },
         [] { return Settings.hostName == "delta"; }},
        {"Colours",
         [picked] {
             // Answers the colour chooser in place of a user. It must be set before the click on
             // the background box, which opens the chooser.
             SetColourChooserResponder([picked](ChooseColourRecord& record) {
                 record.rgbResult = picked;
                 return 1;
             });
             DialogHook hook([](WindowHandle dialog) {
                 ClickDialog(dialog, 50, 100); // the background box
                 ClickControl(dialog, IDOK);
             });
             EXPECT_EQ(RunColoursDialog(), 1);
         },
         [picked] { return Settings.colours.background == picked; }},
        {"Fonts",
         [] {
             // The font dialog is answered here directly, so this row needs no DialogHook. As in a
             // Windows LOGFONT, a negative height gives the character height.
             SetFontChooserResponder([](ChooseFontRecord& record) {
                 record.logFont->lfHeight = -20;
                 return 1;
             });
             EXPECT_EQ(RunFontDialog(), 1);
         },
         [] { return Settings.font.lfHeight == -20; }},
        {"Printer",
         [this] {
             // The printer set-up is reached through the menu command, which returns no result
             // here, so success is judged by PrinterSetupDone.
             SetPrinterSetupResponder([this](PrinterNames& names) {
                 names = {"PDF", "PDF", directory + "/chosen.pdf"};
                 return true;
             });
             Command(IDM_PRINTER);
         },
         [] { return PrinterSetupDone == 1; }},
    };
    for (const auto& c : cases) {
        // Clearing makes the count below belong to this dialog alone: one box, neither none nor
        // one per key.
        boxes.clear();
        c.confirm();
        ASSERT_EQ(boxes.size(), 1u) << c.dialog;
        // The path is searched for within the message, so the test does not depend on the rest of
        // the wording.
        EXPECT_NE(boxes[0].first.find(file), std::string::npos)
            << c.dialog << ": " << boxes[0].first;
        EXPECT_EQ(boxes[0].second, WindowCaption) << c.dialog;
        EXPECT_TRUE(c.inForce()) << c.dialog;
    }
}

} // namespace
