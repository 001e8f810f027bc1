/*
 * Opens the About dialog and looks at its texts, its logo and its ways of closing while it runs.
 * The dialog holds up its caller until it ends, so a DialogHook is set up first, and its callback
 * makes the checks and then closes the dialog. The count of the hook is checked afterwards,
 * because expectations in a callback that never ran could not fail. The logo's data has a test of
 * its own that needs no dialog.
 */
#include "dialog_test_support.h"

#include "dialogs/dialogs.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "resources/logo.h"
#include "resources/strings.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace plat;

using AboutTest = DialogsTest;

TEST_F(AboutTest, ShowsTheVersionAndTheLogo) {
    ASSERT_TRUE(Start());
    DialogHook hook([&](WindowHandle dialog) {
        EXPECT_EQ(Text(dialog, IDC_VERSION).toStdString(), LoadString(IDS_VERSION));
        // Every pixel of the logo, painted at (240, 90) on each repaint.
        int wrong = 0;
        // The mismatches are summed up, so that a logo in the wrong place gives one failure and
        // not one per pixel.
        const QImage shown = WidgetOf(dialog)->grab().toImage();
        for (int y = 0; y < LogoHeight; ++y)
            for (int x = 0; x < LogoWidth; ++x) {
                // The pixels lie row by row and hold palette indexes: the one at (x, y) is number
                // y * LogoWidth + x and appears at (240 + x, 90 + y).
                const Colour c = LogoPalette[LogoPixels()[y * LogoWidth + x]];
                const QRgb p = shown.pixel(240 + x, 90 + y);
                wrong += MakeColour(qRed(p), qGreen(p), qBlue(p)) != c;
            }
        EXPECT_EQ(wrong, 0);
        ClickControl(dialog, IDOK);
    });
    Command(IDM_ABOUT);
    EXPECT_EQ(hook.count, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AboutTest, TitleNamesTheProgram) {
    ASSERT_TRUE(Start());
    DialogHook hook([&](WindowHandle dialog) {
        const QString title = QStringLiteral("MRX3270 TN3270 Terminal Emulator");
        EXPECT_EQ(WidgetOf(dialog)->windowTitle(), title);
        int shown = 0;
        // Searched by text, so the label needs no id. Exactly one must carry the title, and it
        // must be wide enough for it in its own font.
        for (const QLabel* label : WidgetOf(dialog)->findChildren<QLabel*>())
            if (label->text() == title) {
                ++shown;
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(title), label->width());
            }
        EXPECT_EQ(shown, 1);
        ClickControl(dialog, IDOK);
    });
    Command(IDM_ABOUT);
    EXPECT_EQ(hook.count, 1);
}

TEST_F(AboutTest, VersionTextFitsOnItsOneLine) {
    ASSERT_TRUE(Start());
    DialogHook hook([&](WindowHandle dialog) {
        const QWidget* version = DialogControlWidget(dialog, IDC_VERSION);
        ASSERT_NE(version, nullptr);
        const QString text = Text(dialog, IDC_VERSION);
        EXPECT_LE(QFontMetrics(version->font()).horizontalAdvance(text), version->width())
            << text.toStdString();
        ClickControl(dialog, IDOK);
    });
    Command(IDM_ABOUT);
    EXPECT_EQ(hook.count, 1);
}

TEST_F(AboutTest, OkEscapeAndTheCloseBoxEndIt) {
    ASSERT_TRUE(Start());
    DialogHook ok([](WindowHandle dialog) { ClickControl(dialog, IDOK); });
    // The result tells how the dialog ended: 1 for OK, 0 for Escape and for the close box.
    EXPECT_EQ(RunAboutDialog(), 1);
    DialogHook escape(
        [](WindowHandle dialog) { QTest::keyClick(WidgetOf(dialog), Qt::Key_Escape); });
    EXPECT_EQ(RunAboutDialog(), 0);
    EXPECT_EQ(escape.count, 1);
    DialogHook closeBox([](WindowHandle dialog) {
        QCloseEvent close;
        QCoreApplication::sendEvent(WidgetOf(dialog), &close);
    });
    EXPECT_EQ(RunAboutDialog(), 0);
    EXPECT_EQ(closeBox.count, 1);
}

TEST(Logo, IsSixteenColoursOfTheRightSize) {
    // Rows of equal width come first, since the index y * LogoWidth + x depends on them.
    for (int row = 0; row < LogoHeight; ++row)
        ASSERT_EQ(std::string(LogoRows[row]).size(), static_cast<std::size_t>(LogoWidth)) << row;
    bool used[16] = {};
    for (std::uint8_t p : LogoPixels()) {
        // Has to be a fatal check: p is the index into used on the next line, which has 16
        // entries.
        ASSERT_LT(p, 16);
        used[p] = true;
    }
    int colours = 0;
    for (bool u : used)
        colours += u;
    // Guards against a logo that is blank or nearly so, which would pass the checks of size and
    // range.
    EXPECT_GT(colours, 4);
}

} // namespace
