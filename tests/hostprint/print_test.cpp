// Pass-through printing: the print file, jobs that share it, the fifth tick
// and the hand-over to a fake lp.
#include "hostprint_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "hostprint/transparent.h"
#include "hostprint/transparent_state.h"
#include "net/connection.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "shell/message_log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

const Bytes PrintOn = {0x1B, '[', '5', 'i'};
const Bytes PrintOff = {0x1B, '[', '4', 'i'};
const Bytes CRLF = {0x0D, 0x0A};

class PrintTest : public HostPrintTest {
  protected:
    // The base class comes first because it provides directory. TMPDIR is set after the program
    // has started, so these tests depend on it being read when a job opens its file.
    void SetUp() override {
        HostPrintTest::SetUp();
        tempDirectory = directory + "/tmp";
        std::filesystem::create_directory(tempDirectory);
        ::setenv("TMPDIR", tempDirectory.c_str(), 1);
        WriteSystemProfile("[windows]\nspooler=yes\n");
    }
    void TearDown() override {
        HostPrintTest::TearDown();
        ::unsetenv("TMPDIR");
    }
    // The order of directory entries is not defined, so taking element 0 makes sense only while a
    // single file is there.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(tempDirectory))
            files.push_back(entry.path().filename().string());
        return files;
    }
    // Calls the tick handler directly, so a test need not wait for the window's timer.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            FinishPrintJob();
    }
    bool LogHas(const std::string& part) const {
        return std::any_of(MessageLog.lines.begin(), MessageLog.lines.end(),
                           [&](const std::string& line) { return line.find(part) != line.npos; });
    }
    std::string tempDirectory;
};

} // namespace

TEST_F(PrintTest, JobGoesToATemporaryFileAndIsSpooledOnTheFifthTick) {
    InstallFakeLp();
    Write(B("shown only") + CRLF + PrintOn + B("Hello") + CRLF + B("World") + PrintOff +
          B(" after"));
    // Must hold before element 0 is used; an assertion that only reports would go on to read an
    // empty vector.
    ASSERT_EQ(TempFiles().size(), 1u);
    const std::string name = TempFiles()[0];
    EXPECT_EQ(name.rfind("MRX", 0), 0u);
    EXPECT_EQ(ReadFileText(tempDirectory + "/" + name), "Hello\r\nWorld");
    EXPECT_EQ(Transparent.TransparentSession, SessionNone);
    EXPECT_EQ(Row(1), "Hello" + std::string(75, ' '));

    // Four ticks leave the file open for a further job; the fifth closes it and hands it to lp.
    Ticks(4);
    EXPECT_NE(Transparent.PrintFile, -1);
    Ticks(1);
    EXPECT_EQ(Transparent.PrintFile, -1);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpArguments(), "-t\nMRX3270\n-o\nraw\n" + tempDirectory + "/" + name + "\n");
    EXPECT_EQ(LpData(), "Hello\r\nWorld");
    EXPECT_TRUE(TempFiles().empty()); // handed over, then deleted
}

TEST_F(PrintTest, ProgressNoticeOnTheStatusRowInMagenta) {
    Write(PrintOn + B("x"));
    bool magenta = false;
    // The status row starts right below the screen rows. The search covers 12 cells from column 10
    // and stops at the first magenta pixel.
    const int top = Screen.ScreenRows * Screen.CellHeight;
    for (int x = 10 * 8 + 1; x < 10 * 8 + 1 + 8 * 12 && !magenta; ++x)
        for (int y = top; y < top + 16 && !magenta; ++y)
            magenta =
                plat::GetBackingPixel(MainWindow.window, x, y) == plat::MakeColour(255, 0, 255);
    EXPECT_TRUE(magenta);
}

TEST_F(PrintTest, BackToBackJobsShareOneFileAndOneSpoolJob) {
    InstallFakeLp();
    Write(PrintOn + B("one") + PrintOff + B("not printed") + PrintOn + B("two") + PrintOff);
    // Three ticks are too few to close the file, so the next job still joins it.
    Ticks(3);
    Write(PrintOn + B("three"));
    Ticks(10); // the job still runs: nothing happens
    EXPECT_NE(Transparent.PrintFile, -1);
    Write(B("four") + PrintOff);
    Ticks(5);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "onetwothreefour");
    const std::string arguments = LpArguments();
    // One call writes five lines: -t, MRX3270, -o, raw and the file name. A second call would have
    // made it ten.
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), '\n'), 5); // one call of lp
}

TEST_F(PrintTest, PrintWithTheDisplayOff) {
    // With the parameters 5;6 the text goes to the file only, so row 0 must stay blank.
    Write(Bytes{0x1B, '[', '5', ';', '6', 'i'} + B("secret") + CRLF + PrintOff);
    EXPECT_EQ(Row(0), std::string(80, ' '));
    ASSERT_EQ(TempFiles().size(), 1u);
    EXPECT_EQ(ReadFileText(tempDirectory + "/" + TempFiles()[0]), "secret\r\n");
}

TEST_F(PrintTest, AnyOtherFinalByteStopsPrinting) {
    // ESC [ 2 J is no print sequence, yet its J ends the job: b goes to the screen, not to the
    // file.
    Write(PrintOn + B("a") + Bytes{0x1B, '[', '2', 'J'} + B("b"));
    EXPECT_EQ(Transparent.TransparentSession, SessionNone);
    EXPECT_EQ(Transparent.PrintJobEnded, 1);
    EXPECT_EQ(ReadFileText(tempDirectory + "/" + TempFiles()[0]), "a");
}

TEST_F(PrintTest, OrdinaryWriteStopsARunningJobSoItIsStillPrinted) {
    InstallFakeLp();
    Write(PrintOn + B("cut short"));
    // The job is marked as ended without its closing sequence; ticks that find a job still running
    // would never print it.
    EndTransparentSession();
    Ticks(5);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "cut short");
}

TEST_F(PrintTest, GraphicsInTheMiddleOfAJobLoseNothing) {
    InstallFakeLp();
    // The job switches to graphics, sends two address bytes and leaves again with ESC CAN. None of
    // these bytes may reach the file, and printing has to go on both in this write and in the
    // next.
    Write(PrintOn + B("before ") + Bytes{0x1B, '[', '<', '1', 'h', 0x1D, 0x20, 0x40, 0x1B, 0x18} +
          B("after"));
    Write(B(" next write") + PrintOff);
    Ticks(5);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "before after next write");
}

TEST_F(PrintTest, LongJobInOneWriteKeepsEveryByte) {
    InstallFakeLp();
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    // The text is 31890 bytes long, so it cannot fit into a few blocks of 4096.
    ASSERT_GT(text.size(), 4096u * 4);
    Write(PrintOn + B(text) + PrintOff);
    Ticks(5);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), text);
}

TEST_F(PrintTest, PrinterDescriptionNamesTheDestination) {
    InstallFakeLp();
    WriteSystemProfile("[windows]\nspooler=Yes\ndevice=Office Laser,PSCRIPT,LPT2:\n");
    Write(PrintOn + B("x") + PrintOff);
    Ticks(5);
    ASSERT_TRUE(WaitForSpooling());
    // The name stays one argument in spite of its space; the fake lp writes one argument a line.
    EXPECT_NE(LpArguments().find("-d\nOffice Laser\n"), std::string::npos);

    // The program's own key comes first; a description of one part is enough.
    WriteIni("[MRX3270]\ndevice=Basement\n");
    Write(PrintOn + B("y") + PrintOff);
    Ticks(5);
    ASSERT_TRUE(WaitForSpooling());
    // The record still holds the first call, but only the second can have added Basement.
    EXPECT_NE(LpArguments().find("-d\nBasement\n"), std::string::npos);
}

TEST_F(PrintTest, WithoutAPrintSystemTheFileIsKeptAndTheLogSaysSo) {
    HideLp();
    Write(PrintOn + B("kept") + PrintOff);
    const std::string name = tempDirectory + "/" + TempFiles()[0];
    Ticks(5);
    // No lp is started here, so the message is there right after the fifth tick, without waiting
    // for a spool job.
    EXPECT_TRUE(LogHas("Print file " + name + " kept: no print system (lp) is installed"));
    EXPECT_EQ(ReadFileText(name), "kept");
}

TEST_F(PrintTest, FailingLpKeepsTheFileAndReportsItsStatus) {
    InstallFakeLp(3);
    Write(PrintOn + B("kept") + PrintOff);
    const std::string name = tempDirectory + "/" + TempFiles()[0];
    Ticks(5);
    // The status is known only when lp has ended, so the log and the kept file are checked after
    // the wait.
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_TRUE(
        LogHas("Print file " + name + " kept: lp ended with status 3 (lp: printer on fire)"));
    EXPECT_EQ(ReadFileText(name), "kept");
}

TEST_F(PrintTest, SpoolerOffWritesToThePortMappedOntoAFile) {
    InstallFakeLp();
    const std::string port = directory + "/port.out";
    WriteSystemProfile("[windows]\nspooler=no\n[ports]\nlpt1=" + port + "\n");
    Write(PrintOn + B("straight") + PrintOff);
    // The file name stays that of the port; the path it is mapped onto comes from the [ports]
    // section.
    EXPECT_EQ(Transparent.PrintFileName, "lpt1");
    Ticks(5);
    // The second job must be appended, not replace the first: both texts end up in the port file.
    Write(PrintOn + B(" on") + PrintOff);
    Ticks(5);
    EXPECT_EQ(ReadFileText(port), "straight on");
    EXPECT_TRUE(LpArguments().empty()); // nothing spooled
    EXPECT_TRUE(TempFiles().empty());
}

// A job's bytes wait in memory between writes: a job given up midway (the
// session reset) still leaves all of them in a port mapped onto a file.
TEST_F(PrintTest, JobGivenUpMidwayLeavesEveryByteSoFarInThePortFile) {
    const std::string port = directory + "/port.out";
    WriteSystemProfile("[windows]\nspooler=no\n[ports]\nlpt1=" + port + "\n");
    Write(PrintOn + B("first, "));
    Write(B("second"));
    ResetTransparent();
    EXPECT_EQ(ReadFileText(port), "first, second");
    EXPECT_EQ(Transparent.PrintFile, -1);
}

// The settings of a job are kept for the next ones until the profile
// changes: an edit in place to the same length, once the kept reading was
// old enough to be trusted, still reaches the next job.
TEST_F(PrintTest, ProfileEditedInPlaceBetweenJobsIsSeenByTheNextJob) {
    // Both names have the same length, so the edited profile keeps its size and only its time and
    // content can give the change away.
    const std::string first = directory + "/port1.out", second = directory + "/port2.out";
    WriteSystemProfile("[windows]\nspooler=no\n[ports]\nlpt1=" + first + "\n");
    // File times can be as coarse as two seconds: a reading this long after
    // the change is kept without doubt.
    ::sleep(3);
    // The second job runs with the profile unchanged and so can use the settings kept from the
    // first.
    for (const char* text : {"one", "two"}) {
        Write(PrintOn + B(text) + PrintOff);
        Ticks(5);
    }
    WriteSystemProfile("[windows]\nspooler=no\n[ports]\nlpt1=" + second + "\n");
    Write(PrintOn + B("three") + PrintOff);
    Ticks(5);
    EXPECT_EQ(ReadFileText(first), "onetwo");
    EXPECT_EQ(ReadFileText(second), "three");
}

TEST_F(PrintTest, SpoolerOffWithoutMappingSendsRawJobsToTheDefaultDestination) {
    InstallFakeLp();
    WriteSystemProfile("[windows]\nspooler=no\n");
    Write(PrintOn + B("raw") + PrintOff);
    Ticks(5);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "raw");
    // No description names a printer, so lp must be called without -d and choose the destination
    // itself.
    EXPECT_EQ(LpArguments().find("-d\n"), std::string::npos);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PrintTest, UnopenablePortPrintsNothingButTextIsShownAndAcknowledged) {
    WriteSystemProfile("[windows]\nspooler=no\n[ports]\nlpt1=/nonexistent/dir/printer\n");
    Write(PrintOn + B("still shown"));
    EXPECT_EQ(Transparent.PrintFile, -1);
    // When the port cannot be opened the session falls back to plain display, so the host's text
    // is not lost and the write still gets its answer of 5 bytes.
    EXPECT_EQ(Transparent.TransparentSession, SessionDisplaying);
    EXPECT_EQ(Row(0), "still shown" + std::string(69, ' '));
    EXPECT_EQ(Received().size(), 5u);
    EXPECT_TRUE(LogHas("Cannot open print file lpt1"));
}

TEST_F(PrintTest, EmptyJobIsNotPrinted) {
    InstallFakeLp();
    Write(PrintOn + PrintOff);
    Ticks(5);
    // Gives a job started by mistake time to leave its mark before the records are checked for
    // being empty.
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_TRUE(LpArguments().empty());
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PrintTest, FinishPrintJobNowPrintsAPendingJobAtOnce) {
    InstallFakeLp();
    // The job has no closing sequence and no tick has passed, yet it must be printed at once.
    Write(PrintOn + B("at exit"));
    FinishPrintJobNow();
    EXPECT_EQ(Transparent.PrintFile, -1);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "at exit");
}

TEST_F(PrintTest, CountdownGoesOnWhileTheWindowLacksTheFocus) {
    InstallFakeLp();
    Write(PrintOn + B("unfocused") + PrintOff);
    plat::SendMessage(MainWindow.window, plat::WM_KILLFOCUS);
    // Five real ticks of the window's timer.
    ASSERT_TRUE(PumpUntil([&] { return LpData() == "unfocused"; }, 15000));
    // The data can be complete while lp is still running; the file is deleted only after it ends,
    // hence the second wait.
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PrintTest, PendingJobIsPrintedWhenTheProgramExits) {
    InstallFakeLp();
    MainWindow.ConnectionState = Mode3270;
    // A duplicate lets the program close its socket while programSide stays open for TearDown to
    // close.
    CurrentSocket = ::dup(programSide);
    // One job has ended and waits for its ticks, the other still runs; both share one file and
    // must come out as one.
    Write(PrintOn + B("at exit") + PrintOff + PrintOn + B(", still running"));
    answer = 2; // Cancel keeps the session, and the job with it
    plat::SendMessage(MainWindow.window, plat::WM_CLOSE);
    ASSERT_TRUE(plat::IsWindowAlive(MainWindow.window));
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "");
    answer = 1;
    plat::SendMessage(MainWindow.window, plat::WM_CLOSE);
    EXPECT_FALSE(plat::IsWindowAlive(MainWindow.window));
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "at exit, still running");
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PrintTest, PrintTicksOfTheWindowFinishTheJob) {
    InstallFakeLp();
    Write(PrintOn + B("ticked") + PrintOff);
    // Goes through the window's own message handling, which the direct calls in Ticks pass by.
    for (int i = 0; i < 5; ++i)
        plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_PRINT_TICK, 0);
    ASSERT_TRUE(WaitForSpooling());
    EXPECT_EQ(LpData(), "ticked");
}

TEST_F(PrintTest, SequencesAndLineEndsCutBetweenWritesStillPrintRight) {
    // The cuts fall inside the opening sequence, between CR and LF, and inside the closing
    // sequence. The state must carry over each time without a byte lost, doubled or printed by
    // mistake.
    Write(Bytes{0x1B, '['});
    Write(B("5iline\r"));
    Write(B("\nend") + Bytes{0x1B, '[', '4'});
    Write(B("i"));
    EXPECT_EQ(Transparent.PrintJobEnded, 1);
    EXPECT_EQ(ReadFileText(tempDirectory + "/" + TempFiles()[0]), "line\r\nend");
}

TEST_F(PrintTest, MissingTemporaryDirectoryIsReported) {
    ::setenv("TMPDIR", (directory + "/gone").c_str(), 1);
    Write(PrintOn + B("nowhere"));
    EXPECT_EQ(Transparent.PrintFile, -1);
    EXPECT_TRUE(LogHas("Cannot create a print file in "));
    // Without a file to print into, the text is still shown.
    EXPECT_EQ(Row(0), "nowhere" + std::string(73, ' '));
}
