// The status row of the real window explains a refused key, shows the
// cursor's row and column and a notice of a line logged during the session,
// and the caret shows the insert mode.
#include "keyboard_fixture.h"

#include "core/key_refusal.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "net/connection.h"
#include "platform/caret.h"
#include "platform/message_box.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/status_row.h"
#include "support/program_fixture.h"

#include <QTest>

#include <array>

namespace {

// Runs the started program with its real window, but sets the connection state by hand, so no host
// or negotiation is needed. ScreenHelpers adds the standard screen and the text helpers.
class StatusRowTest : public ProgramTest, public ScreenHelpers {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        WriteIni("[MRX3270]\nBEEP=on\n");
        // The program has to be running before the rest: the client widget that takes the keys and
        // the screen state set below belong to it. A failed start ends SetUp here.
        ASSERT_TRUE(Start());
        InstallTestTranslation();
        MainWindow.ConnectionState = Mode3270;
        Screen.ScreenShown = 1;
        CurrentSocket = sockets.program;
        LayOutStandardScreen();
        client = plat::MainData()->client;
        beeps = plat::BeepCount();
    }
    void TearDown() override {
        // The socket belongs to the sockets member, so the program is made to forget it before the
        // base class shuts things down.
        CurrentSocket = -1;
        MainWindow.ConnectionState = NotConnected;
        ProgramTest::TearDown();
    }
    // Pumping after the click lets the messages it caused run, so a check on the next line sees
    // their effect.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(client, key, modifiers);
        Pump();
    }
    // The status row as it is drawn.
    static std::string Row(int column, int count) {
        std::array<std::uint8_t, StatusLineLength> row{};
        ComposeStatusRow(row.data(), StatusLineLength);
        return std::string(reinterpret_cast<const char*>(row.data()) + column,
                           static_cast<std::size_t>(count));
    }
    SocketPair sockets;
    QWidget* client = nullptr;
    int beeps = 0;
};

TEST_F(StatusRowTest, EachRefusedKeySaysWhyUntilTheNextKeyOrReset) {
    const struct {
        int cursor;
        bool insert;
        const char* typed;
        const char* reason;
        Qt::Key clearing;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {1, false, "a", "X PROT", Qt::Key_Right, Qt::NoModifier},
        {10, false, "a", "X PROT", Qt::Key_Left, Qt::NoModifier}, // the attribute position
        {31, false, "x", "X NUM ", Qt::Key_R, Qt::ControlModifier},
        {11, true, "z", "X FULL", Qt::Key_Tab, Qt::NoModifier},
    };
    SetStatusText(0, "TLS LU LU0001");
    // The four refusals are a protected position, an attribute position, a letter in a numeric
    // field and an insert into a full field. The reason has to go away both for a key that moves
    // the cursor and for Ctrl+R, even though the keyboard is not locked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Refilled for each case, since the insert at 11 is refused only while all five positions
        // hold text.
        Text(11, "ABCDE");
        Screen.CursorAddress = c.cursor;
        Screen.InsertMode = c.insert ? 1 : 0;
        const int before = plat::BeepCount();
        QTest::keyClicks(client, c.typed);
        Pump();
        EXPECT_EQ(Row(RefusalColumn, 6), c.reason);
        EXPECT_EQ(plat::BeepCount(), before + 1);
        Key(c.clearing, c.modifiers);
        EXPECT_EQ(Row(RefusalColumn, 6), "      ");
        EXPECT_EQ(CurrentKeyRefusal(), KeyRefusal::None);
        EXPECT_EQ(Row(0, 13), "TLS LU LU0001"); // the session's part stays
    }
}

TEST_F(StatusRowTest, FullTypeAheadWhileWaitingForTheHostSaysSys) {
    Screen.CursorAddress = 171;
    Key(Qt::Key_Return); // the host now owns the keyboard
    ASSERT_EQ(Screen.KeyboardLocked, 1);
    // The 64 letters fill the queue without a reason showing. Only the next one is refused, and it
    // says SYS because it is the host that is being waited for.
    for (int i = 0; i < TypeAheadCapacity; ++i)
        QTest::keyClick(client, Qt::Key_A);
    Pump();
    EXPECT_EQ(Row(RefusalColumn, 6), "      ");
    Key(Qt::Key_A);
    EXPECT_EQ(Row(RefusalColumn, 6), "X SYS ");
    // Reset also replays the 64 queued letters, and the row must be blank after that too.
    Key(Qt::Key_R, Qt::AltModifier); // Reset
    EXPECT_EQ(Row(RefusalColumn, 6), "      ");
}

TEST_F(StatusRowTest, CursorRowAndColumnFollowTheCursor) {
    Screen.CursorAddress = 11;
    // Addresses count from 0 and the row shows both numbers from 1: address 12 is 01/013, 31 is
    // 01/032, and Down adds 80 to give 111, shown as 02/032.
    Key(Qt::Key_Right);
    EXPECT_EQ(Row(CursorPositionColumn, 6), "01/013");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Row(CursorPositionColumn, 6), "01/032");
    Key(Qt::Key_Down);
    EXPECT_EQ(Row(CursorPositionColumn, 6), "02/032");
    Screen.CursorAddress = Screen.ScreenSize - 1;
    // Shift doesn't move the cursor, so the row shows the last position itself: 1919 is row 24,
    // column 80.
    Key(Qt::Key_Shift);
    EXPECT_EQ(Row(CursorPositionColumn, 6), "24/080");
}

TEST_F(StatusRowTest, InsertModeShowsAsABarCaret) {
    // The caret exists only while the client has the focus, so this comes before its size is read.
    client->setFocus();
    Pump();
    ASSERT_TRUE(plat::GetCaretInfo().exists);
    EXPECT_EQ(plat::GetCaretInfo().width, Screen.CellWidth);
    Key(Qt::Key_Insert);
    ASSERT_EQ(Screen.InsertMode, 1);
    // Insert mode narrows the caret to less than half a cell but keeps its height; overtyping uses
    // the full cell width.
    EXPECT_LT(plat::GetCaretInfo().width, Screen.CellWidth / 2);
    EXPECT_EQ(plat::GetCaretInfo().height, Screen.CellHeight);
    Key(Qt::Key_Insert);
    EXPECT_EQ(plat::GetCaretInfo().width, Screen.CellWidth);
}

TEST_F(StatusRowTest, LoggedLineIsANoticeUntilTheNextKeyAndTheLogIsACommandAway) {
    MessageLogAppend("Print job failed: no printer");
    EXPECT_EQ(Screen.ScreenShown, 1); // the screen stays
    // The notice area is 22 columns wide and the message has 28 characters, so 19 are kept and
    // three dots show that the text was cut.
    EXPECT_EQ(Row(NoticeColumn, NoticeEnd - NoticeColumn), "Print job failed: n...");
    Key(Qt::Key_Right);
    EXPECT_FALSE(LogNoticeShown());
    EXPECT_EQ(Row(NoticeColumn, 6), "      ");

    // Beside a reason the notice follows it.
    Screen.CursorAddress = 1;
    // The key comes before the log line, because a later key would remove the notice. The reason
    // takes 6 columns, then a blank, then the 15 characters of the notice, which makes the 22
    // compared.
    QTest::keyClicks(client, "a");
    MessageLogAppend("Record too long");
    EXPECT_EQ(Row(RefusalColumn, 22), "X PROT Record too long");

    // The command switches between the two views, and its menu text names the one it would bring
    // up next, so the text has to change on each use.
    Command(IDM_SHOW_LOG);
    Pump();
    EXPECT_EQ(Screen.ScreenShown, 0);
    EXPECT_EQ(plat::GetMenuCommandText(MainWindow.window, IDM_SHOW_LOG), "Show &Screen  ");
    Command(IDM_SHOW_LOG);
    Pump();
    EXPECT_EQ(Screen.ScreenShown, 1);
    EXPECT_EQ(plat::GetMenuCommandText(MainWindow.window, IDM_SHOW_LOG), "Show &Log  ");
}

} // namespace
