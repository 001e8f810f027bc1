/*
 * Checks the screen model's own arithmetic and rules without any host record: tests set the global
 * Screen directly, call the function in question and read the result back. SetUp resets the state
 * and fixes 24 rows, because the expected positions assume 1920 cells in rows of 80.
 */
#include "core/screen_model.h"

#include "recording_view.h"

#include "core/settings.h"
#include "tn3270/protocol_state.h"

#include <gtest/gtest.h>

namespace {

class ScreenModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProtocolState();
        SetScreenGeometry(24);
    }
    void Attribute(int p, std::uint8_t a) {
        Screen.AttrBuffer[static_cast<std::size_t>(p)] =
            static_cast<std::uint8_t>(0xC0 | (a & 0x3F));
    }
};

TEST_F(ScreenModelTest, CursorWrapsAtTheEdgesOfTheScreen) {
    // Positions are taken modulo 1920: 5 - 80 = -75 becomes 1845, which is row 23, column 5.
    const struct {
        int from, step, to;
    } cases[] = {
        {5, -80, 1845}, // up from row 0: same column of the last row
        {1845, 80, 5},  // down from the last row
        {0, -1, 1919},  // left from 0
        {1919, 1, 0},   // right from the last position
        {10, 1920 * 3, 10}, {10, -1920, 10},
    };
    for (const auto& c : cases) {
        Screen.CursorAddress = c.from;
        MoveCursor(c.step);
        EXPECT_EQ(Screen.CursorAddress, c.to) << c.from << " " << c.step;
        EXPECT_EQ(Screen.CaretX, (c.to % 80) * Screen.CellWidth + 1);
        EXPECT_EQ(Screen.CaretY, (c.to / 80) * Screen.CellHeight);
    }
}

TEST_F(ScreenModelTest, FieldsAndTheirAttributes) {
    EXPECT_FALSE(IsFormatted());
    // Without fields the position itself comes back, so the result alone does not prove a field;
    // SetFieldModified must then leave the plane alone.
    EXPECT_EQ(FieldAttributeOf(100), 100);
    SetFieldModified(100);
    for (int p = 0; p < Screen.ScreenSize; ++p)
        ASSERT_EQ(Screen.AttrBuffer[p], 0);

    Attribute(1919, 0x20); // a field whose attribute is the last position
    EXPECT_TRUE(IsFormatted());
    EXPECT_EQ(FieldAttributeOf(0), 1919);
    EXPECT_EQ(FieldAttributeOf(500), 1919);
    EXPECT_EQ(FieldAttributeOf(1919), 1919); // the walk comes round to p itself
    Attribute(100, 0x00);
    // The search starts before p, so an attribute position gets the preceding field's attribute.
    // SetFieldModified(1919) below still tags 1919 itself.
    EXPECT_EQ(FieldAttributeOf(1919), 100);
    EXPECT_EQ(FieldAttributeOf(100), 1919);
    SetFieldModified(150);
    EXPECT_EQ(Screen.AttrBuffer[100] & 0x01, 1);
    SetFieldModified(1919);
    EXPECT_EQ(Screen.AttrBuffer[1919] & 0x01, 1);
}

TEST_F(ScreenModelTest, DisplayClasses) {
    // With 0x08 and 0x04 both set the class is 0. Otherwise it is 1, plus 1 for 0x08 and 2 for
    // 0x20, so 0x38 gives 4; 0x10 changes nothing.
    const struct {
        std::uint8_t attribute;
        int displayClass;
    } cases[] = {
        {0xEC, 0}, {0x0C, 0}, {0x28, 4}, {0x20, 3}, {0x24, 3},
        {0x08, 2}, {0x00, 1}, {0x04, 1}, {0x30, 3}, {0x38, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayClassOf(c.attribute), c.displayClass) << int(c.attribute);
}

TEST_F(ScreenModelTest, ClearNullsThePlanesAndHomesTheCursor) {
    Screen.CharBuffer[5] = 'A';
    Attribute(6, 0x20);
    Screen.CursorAddress = 300;
    Screen.BufferAddress = 400;
    ClearScreenModel();
    EXPECT_EQ(Screen.CharBuffer[5], 0);
    EXPECT_FALSE(IsAttributePosition(6));
    EXPECT_EQ(Screen.CursorAddress, 0);
    EXPECT_EQ(Screen.BufferAddress, 0);
}

TEST_F(ScreenModelTest, ErrorBeepFollowsTheBeepSetting) {
    RecordingView view;
    Settings.beep = "ON";
    ErrorBeep();
    Settings.beep = "off";
    ErrorBeep();
    Settings.beep = "o";
    ErrorBeep();
    // Upper-case ON sounds; off and the bare prefix o do not.
    EXPECT_EQ(view.beeps, 1);
}

TEST_F(ScreenModelTest, StatusLineIsFiftyEightBlanks) {
    ResetStatusLine();
    EXPECT_EQ(std::string(Screen.StatusLine.data()), std::string(58, ' '));
    SetStatusText(50, "x SYS ");
    // From 56 just two of the 58 cells remain, so TO is kept and the rest cut.
    SetStatusText(56, "TOOLONG");
    EXPECT_EQ(std::string(Screen.StatusLine.data()).substr(50), "x SYS TO");
}

} // namespace
