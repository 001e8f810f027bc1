// The Options dialog's list of host code pages.
#include "combo_support.h"
#include "dialog_test_support.h"

#include "core/code_pages.h"
#include "dialogs/dialogs.h"
#include "resources/dialog_templates.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using CodePageDialogTest = DialogsTest;

// Gives the page's position in HostCodePages(), which serves as a combo box row as long as the
// list shows the pages in that same order. An unknown page gives the size of the vector, a row
// past the last page.
int RowOf(const std::string& page) {
    const std::vector<std::string>& pages = HostCodePages();
    return static_cast<int>(std::find(pages.begin(), pages.end(), page) - pages.begin());
}

TEST_F(CodePageDialogTest, ChosenPageIsAppliedAndWrittenAndTheDefaultAddsNoKey) {
    ASSERT_TRUE(Start());
    DialogHook untouched([&](plat::WindowHandle dialog) {
        EXPECT_EQ(Text(dialog, IDC_CODE_PAGE), "1047");
        EXPECT_EQ(ComboEntries(dialog, IDC_CODE_PAGE).join(' '),
                  "037 273 277 278 280 284 285 297 500 871 1047 1140 1141 1142 1143 1144 1145 "
                  "1146 1147 1148 1149");
        ClickControl(dialog, plat::IDOK);
    });
    EXPECT_EQ(RunOptionsDialog(), 1);
    EXPECT_EQ(Ini("CODEPAGE"), "<missing>"); // no new setting: the file says what it said

    DialogHook german([&](plat::WindowHandle dialog) {
        ASSERT_TRUE(ChooseComboEntry(dialog, IDC_CODE_PAGE, RowOf("273")));
        ClickControl(dialog, plat::IDOK);
    });
    EXPECT_EQ(RunOptionsDialog(), 1);
    EXPECT_EQ(Ini("CODEPAGE"), "273");
    EXPECT_EQ(Settings.codePage, "273");
    // Under 273 the byte 0x4A is the letter Ä, 0xC4 in Latin-1, so one table entry shows that the
    // conversion table changed along with the setting.
    EXPECT_EQ(CodeTables.EbcdicToAscii[0x4A], 0xC4);

    DialogHook back([&](plat::WindowHandle dialog) {
        EXPECT_EQ(Text(dialog, IDC_CODE_PAGE), "273");
        ASSERT_TRUE(ChooseComboEntry(dialog, IDC_CODE_PAGE, RowOf("1047")));
        ClickControl(dialog, plat::IDOK);
    });
    EXPECT_EQ(RunOptionsDialog(), 1);
    // The key exists by now, so a return to 1047 has to overwrite it. A key left at 273 would
    // contradict the choice at the next start.
    EXPECT_EQ(Ini("CODEPAGE"), "1047");
    EXPECT_EQ(CodeTables.EbcdicToAscii, BuiltInEbcdicToAscii);
}

TEST_F(CodePageDialogTest, CancelKeepsThePage) {
    ASSERT_TRUE(Start());
    DialogHook hook([&](plat::WindowHandle dialog) {
        // The row is changed before Cancel, so the checks below show that a selection alone
        // reaches neither Settings nor CodeTables.
        ASSERT_TRUE(ChooseComboEntry(dialog, IDC_CODE_PAGE, RowOf("1141")));
        ClickControl(dialog, plat::IDCANCEL);
    });
    EXPECT_EQ(RunOptionsDialog(), 0);
    EXPECT_EQ(Settings.codePage, "1047");
    EXPECT_EQ(CodeTables.EbcdicToAscii, BuiltInEbcdicToAscii);
}

} // namespace
