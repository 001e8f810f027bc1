// The Host dialog's host field as a list: typing into it and Enter still
// confirm the dialog, as the plain field did.
#include "dialog_test_support.h"

#include "dialogs/dialogs.h"
#include "resources/dialog_templates.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using HostListTest = DialogsTest;

TEST_F(HostListTest, TypedHostAndEnterConfirm) {
    WriteIni("[hosts]\nhost1=listed.example,992,,none\n");
    ASSERT_TRUE(Start());
    DialogHook hook([&](plat::WindowHandle dialog) {
        auto* combo = qobject_cast<QComboBox*>(plat::DialogControlWidget(dialog, IDC_HOST_NAME));
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->lineEdit(), nullptr);
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), "typed.example");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(RunHostDialog(), 1);
    EXPECT_FALSE(hook.leftOpen);
    EXPECT_EQ(Settings.hostName, "typed.example");
    EXPECT_EQ(Settings.port, 23); // typing a host leaves the port as it was
}

} // namespace
