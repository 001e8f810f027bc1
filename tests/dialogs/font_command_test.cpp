/*
 * Changes the screen font through the font chooser and follows the choice into the INI section,
 * Settings, the character cell and the size of the main window. Most tests call Choose first,
 * which installs a responder that answers in the chooser's place, and then run the font command or
 * RunFontDialog. Reading the section back with ReadFontSection stands for a restart. Two tests use
 * the real Qt chooser, answered from a timer because the call blocks while it is open. The last
 * test needs no running program and checks the conversion between LogFont and QFont alone.
 */
#include "dialog_test_support.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "dialogs/dialogs.h"
#include "dialogs/font_data.h"
#include "platform/caret.h"
#include "platform/choose_font.h"
#include "platform/choose_font_mapping.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/layout.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace plat;

class FontTest : public DialogsTest {
  protected:
    void TearDown() override {
        // The responder set by Choose points to this fixture and must not outlive it.
        SetFontChooserResponder({});
        DialogsTest::TearDown();
    }
    // Takes a copy of the font, since the chooser is asked after Choose has returned. The face
    // name is compared before the record is overwritten: the chooser has to start from the font in
    // use.
    void Choose(const LogFont& font) {
        SetFontChooserResponder([this, font](ChooseFontRecord& record) {
            ++asked;
            EXPECT_EQ(record.flags, 0x4041u);
            EXPECT_EQ(record.fontType, 0x2000u);
            EXPECT_EQ(record.logFont->lfFaceName, Settings.font.lfFaceName);
            *record.logFont = font;
            return 1;
        });
    }
    // A negative height is the character height in pixels without the internal leading; a positive
    // one would mean the height of the cell.
    static LogFont Mono(int height) {
        LogFont f;
        f.lfHeight = height;
        f.lfWeight = 700;
        f.lfFaceName = "DejaVu Sans Mono";
        f.lfPitchAndFamily = FixedPitchModern;
        return f;
    }
    int asked = 0;
};

TEST_F(FontTest, ChosenFontIsWrittenSoThatARestartRebuildsIt) {
    // Both keys are left over from an earlier font. The font chosen below has neither italic nor
    // quality, so they must be removed, or a restart would bring back the slant.
    WriteIni("[fontdata]\nitalic=1\nquality=x\n");
    ASSERT_TRUE(Start());
    LogFont font = Mono(-16);
    font.lfCharSet = 255;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 0;
    Choose(font);
    Command(IDM_FONTS);
    ASSERT_EQ(asked, 1);
    const std::string ini = ReadIni();
    EXPECT_NE(ini.find("height=-16\n"), std::string::npos);
    EXPECT_NE(ini.find("width=0\n"), std::string::npos);
    EXPECT_NE(ini.find("weight=700\n"), std::string::npos);
    // Height and weight are written as decimal text, but this key holds one raw byte: 255 is
    // stored as the character 0xFF and 3 as the character 0x03.
    EXPECT_NE(ini.find("charset=\xff\n"), std::string::npos);
    EXPECT_NE(ini.find("outprec=\x03\n"), std::string::npos);
    EXPECT_NE(ini.find("clipprec=\x02\n"), std::string::npos);
    EXPECT_NE(ini.find("pitch=1\n"), std::string::npos);
    EXPECT_NE(ini.find("fontname=DejaVu Sans Mono\n"), std::string::npos);
    EXPECT_EQ(ini.find("italic="), std::string::npos);
    EXPECT_EQ(ini.find("quality="), std::string::npos);

    ReadFontSection();
    const LogFont& back = Settings.font;
    EXPECT_EQ(back.lfHeight, -16);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 0);
    EXPECT_EQ(back.lfCharSet, 255);
    EXPECT_EQ(back.lfOutPrecision, 3);
    EXPECT_EQ(back.lfClipPrecision, 2);
    EXPECT_EQ(back.lfQuality, 0);
    EXPECT_EQ(back.lfPitchAndFamily, FixedPitchModern);
    EXPECT_EQ(back.lfFaceName, "DejaVu Sans Mono");
}

TEST_F(FontTest, ByteKeysSurviveTheProfileOrAreDropped) {
    ASSERT_TRUE(Start());
    // A raw byte has to survive a line-based file. Line feed and carriage return would break the
    // line, so they are expected back as 0, while blanks, quotes, the equals sign and the
    // semicolon must come back unchanged.
    const struct {
        int byte;
        int readBack;
    } cases[] = {{0, 0},    {1, 1},     {' ', ' '}, {'\t', '\t'}, {'"', '"'}, {'\n', 0},
                 {'\r', 0}, {'=', '='}, {';', ';'}, {128, 128},   {255, 255}};
    for (const auto& c : cases) {
        LogFont font = Mono(-12);
        font.lfQuality = c.byte;
        // Italic and the face name are set beside the awkward byte to show that it does not damage
        // the other keys of the section.
        font.lfItalic = 1;
        WriteFontData(font);
        ReadFontSection();
        EXPECT_EQ(Settings.font.lfQuality, c.readBack) << c.byte;
        EXPECT_EQ(Settings.font.lfItalic, 1) << c.byte;
        EXPECT_EQ(Settings.font.lfFaceName, "DejaVu Sans Mono") << c.byte;
    }
}

TEST_F(FontTest, CancelWritesAndChangesNothing) {
    ASSERT_TRUE(Start());
    const FontHandle before = MainWindow.screenFont;
    SetFontChooserResponder([](ChooseFontRecord& record) {
        // The record is altered and then refused with 0, so the test catches code that works on
        // Settings directly or ignores the result.
        record.logFont->lfHeight = -30;
        return 0;
    });
    EXPECT_EQ(RunFontDialog(), 0);
    EXPECT_EQ(ReadIni(), "");
    EXPECT_EQ(Settings.font.lfHeight, -12);
    EXPECT_EQ(MainWindow.screenFont, before);
}

TEST_F(FontTest, LineModeWindowFitsTheNewCell) {
    ASSERT_TRUE(Start());
    const int oldHeight = Screen.CellHeight;
    Choose(Mono(-24));
    EXPECT_EQ(RunFontDialog(), 1);
    Pump();
    EXPECT_GT(Screen.CellHeight, oldHeight);
    const TextMetrics metrics = GetFontMetrics(MainWindow.screenFont);
    // The cell includes the external leading, the gap the font asks for between lines.
    EXPECT_EQ(Screen.CellHeight, metrics.tmHeight + metrics.tmExternalLeading);
    const Rect client = GetClientRect(MainWindow.window);
    // The window must fit 25 rows and 80 columns plus half a cell. A cell of 10 by 20 pixels would
    // give a client area 805 wide and 500 high.
    EXPECT_EQ(client.Height(), 25 * Screen.CellHeight);
    EXPECT_EQ(client.Width(), 80 * Screen.CellWidth + Screen.CellWidth / 2);
}

TEST_F(FontTest, In3270ModeBarsAreRebuiltAndTheCaretReturnsToTheCursor) {
    ASSERT_TRUE(Start());
    // The state is set by hand, without a host, and the second button line is switched on before
    // the bars are created.
    MainWindow.ConnectionState = Mode3270;
    Settings.buttonLine2 = 1;
    CreateButtonBars();
    // Addresses count cells row by row, 80 to a row: 170 is row 2, column 10, counted from zero.
    // The caret must land there in the new cell size, one pixel to the right.
    Screen.CursorAddress = 2 * 80 + 10;
    Choose(Mono(-20));
    EXPECT_EQ(RunFontDialog(), 1);
    Pump();
    EXPECT_EQ(CountPushButtons(MainWindow.window), 12);
    const CaretInfo caret = GetCaretInfo();
    EXPECT_TRUE(caret.exists);
    EXPECT_EQ(caret.width, Screen.CellWidth);
    EXPECT_EQ(caret.height, Screen.CellHeight);
    EXPECT_EQ(caret.x, 10 * Screen.CellWidth + 1);
    EXPECT_EQ(caret.y, 2 * Screen.CellHeight);
    EXPECT_EQ(GetClientRect(MainWindow.window).Height(),
              25 * Screen.CellHeight + 2 * ButtonLineHeight());
    // Takes back what the test set up by hand, so that the fixture closes a program that is not
    // connected.
    DestroyButtonBars();
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(FontTest, RealChooserOffersFixedPitchFontsAndFillsTheRecord) {
    ASSERT_TRUE(Start());
    bool offeredMonospacedOnly = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The timer ticks inside the chooser's event loop and passes over any tick at which no
        // QFontDialog is the active modal widget.
        auto* chooser = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        offeredMonospacedOnly = chooser->testOption(QFontDialog::MonospacedFonts);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(18);
        font.setItalic(true);
        chooser->setCurrentFont(font);
        chooser->accept();
    });
    answer.start(10);
    EXPECT_EQ(RunFontDialog(), 1);
    answer.stop();
    EXPECT_TRUE(offeredMonospacedOnly);
    EXPECT_EQ(Settings.font.lfFaceName, "DejaVu Sans Mono");
    EXPECT_NE(Settings.font.lfItalic, 0);
    EXPECT_EQ(Settings.font.lfPitchAndFamily, FixedPitchModern);
    EXPECT_EQ(Ini("italic", "fontdata"), "1");
}

TEST_F(FontTest, RealChooserConfirmedUntouchedKeepsTheUprightFont) {
    ASSERT_TRUE(Start());
    QString offeredStyle;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        // Kept for the failure messages below, where it tells which style the chooser started
        // from.
        offeredStyle = chooser->currentFont().styleName();
        chooser->accept();
    });
    answer.start(10);
    EXPECT_EQ(RunFontDialog(), 1);
    answer.stop();
    // Accepting without a change must not alter the font: a style picked by Qt could otherwise
    // turn up as italic or as another weight.
    EXPECT_EQ(Settings.font.lfItalic, 0) << offeredStyle.toStdString();
    EXPECT_EQ(Settings.font.lfWeight, 400) << offeredStyle.toStdString();
    EXPECT_EQ(Ini("italic", "fontdata"), "<missing>");
}

TEST(FontMapping, LogFontRoundTripsThroughQt) {
    LogFont font;
    font.lfHeight = -17;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfQuality = 4;
    font.lfFaceName = "DejaVu Sans Mono";
    // Starts as a copy, so a field the conversion does not set keeps its value, and a field it
    // sets wrongly shows up below.
    LogFont back = font;
    QFontToLogFont(LogFontToQFont(font), back);
    EXPECT_EQ(back.lfHeight, -17);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.lfQuality, 4);
    EXPECT_EQ(back.lfFaceName, "DejaVu Sans Mono");
    // A face that is not installed starts the chooser on one that is.
    LogFont fixedsys;
    EXPECT_TRUE(QFontDatabase::hasFamily(LogFontToQFont(fixedsys).family()));
}

} // namespace
