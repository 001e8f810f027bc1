// A clipboard command on a key of the keyboard map acts as the Edit menu does:
// only when the menu offers them.
#include "selection_fixture.h"

#include "platform/qt_main_window.h"
#include "resources/command_ids.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using MappedCommandsTest = SelectionTest;

TEST_F(MappedCommandsTest, CopyOnAMappedKeyOnlyWhenTheMenuOffersIt) {
    StartIn3270("[keymap]\nCtrl+K=Copy\n");
    QWidget* client = plat::MainData()->client;
    SetClipboard("old");
    ASSERT_FALSE(Enabled(IDM_COPY));
    QTest::keyClick(client, Qt::Key_K, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(ClipboardText(), "old"); // nothing selected: Copy is greyed

    Put(1, 0, "HELLO");
    Drag(1, 0, 1, 4);
    ASSERT_TRUE(Enabled(IDM_COPY));
    QTest::keyClick(client, Qt::Key_K, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(ClipboardText(), "HELLO");
}

} // namespace
