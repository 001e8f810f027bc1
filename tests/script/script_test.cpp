// The real mrx3270 --script process, with no display, against the demo host
// and scripted hosts on loopback sockets.
#include "script_client.h"
#include "support/host_process.h"
#include "support/host_harness.h"
#include "support/scripted_host.h"
#include "support/test_certificates.h"
#include "support/tn3270_negotiation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <chrono>
#include <memory>
#include <thread>
#include <sstream>

namespace {

std::string HostAddress(int port) {
    return "127.0.0.1:" + std::to_string(port);
}

// A missing row becomes a text that names it, so a comparison fails with a readable message
// instead of reading past the end.
std::string Row(const ScriptReply& ascii, std::size_t row) {
    return row < ascii.data.size() ? ascii.data[row] : "<no row " + std::to_string(row) + ">";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The host logs from its own process: what it has to say may come a little
// after the program's answer.
bool HostLogs(DemoHostProcess& host, const std::string& text) {
    // Up to 300 looks 10 ms apart, about three seconds, ending at the first hit.
    for (int i = 0; i < 300 && !host.LogHas(text); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return host.LogHas(text);
}

::testing::AssertionResult Ok(const ScriptReply& reply) {
    // Carries the program's own words into the failure message, and tells an error answer from one
    // that was cut short or never came.
    if (reply.complete && reply.ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (reply.complete ? "error: " : "no whole answer: ") << reply.Text() << reply.status;
}

// GoogleTest builds the fixture anew for each test, so every test talks to its own host process
// and finds none of the state another test left behind.
class ScriptSession : public ::testing::Test {
  protected:
    DemoHostProcess host;

    // Connects and logs on as 'user': the main menu is on the screen.
    void LogOn(ScriptProgram& program, const std::string& user = "alice") {
        // A failed ASSERT leaves only LogOn; the calling test is marked as failed but runs on.
        ASSERT_TRUE(program.Run("Connect(" + HostAddress(host.Port()) + ")").ok);
        // String needs an unprotected field under the cursor, so the logon screen must be there
        // before anything is typed.
        ASSERT_TRUE(program.Run("Wait(InputField)").ok);
        ASSERT_TRUE(program.Run("String(\"" + user + "\")").ok);
        ASSERT_TRUE(program.Run("Tab()").ok);
        ASSERT_TRUE(program.Run("String(\"secret\")").ok);
        // Enter() returns with the host's answer, which is why the menu can be read next without a
        // wait.
        const ScriptReply enter = program.Run("Enter()");
        ASSERT_TRUE(enter.ok) << enter.Text();
        ASSERT_TRUE(Contains(program.Run("Ascii(0,0,80)").Text(), "MAIN MENU"));
    }
};

// Follows one user from logon through the menu to a saved form. The same facts are checked from
// both sides where possible: on the screen the script reads and in the host's log.
TEST_F(ScriptSession, LogsOnFillsTheFormAndReadsItsFields) {
    ScriptProgram program({"--script"});
    const ScriptReply connected = program.Run("Connect(" + HostAddress(host.Port()) + ")");
    ASSERT_TRUE(connected.complete && connected.ok) << connected.Text() << program.ErrorOutput();
    const ScriptReply ready = program.Run("wait(inputfield)"); // names in any case
    ASSERT_TRUE(ready.ok) << ready.Text();
    // Formatted, unprotected field at the cursor (user id at row 6,
    // column 30), 3270 mode, model 2 of 24 x 80, no window.
    EXPECT_EQ(ready.Field(0), "U");
    EXPECT_EQ(ready.Field(1), "F");
    EXPECT_EQ(ready.Field(2), "U");
    EXPECT_EQ(ready.Field(3), "C(127.0.0.1)");
    EXPECT_EQ(ready.Field(4), "I");
    // Starts behind field 4 and cuts off the last field, the wait's time, which differs from run
    // to run. What remains is fields 5 to 10: model, rows, columns, cursor row, cursor column and
    // window id.
    const std::string tail = ready.status.substr(ready.status.find(" I ") + 3);
    EXPECT_EQ(tail.substr(0, tail.rfind(' ')), "2 24 80 6 30 0x0");
    EXPECT_NE(ready.Field(11), "-"); // a wait has its time

    ScriptReply screen = program.Run("Ascii()");
    // Rows come at full width, trailing blanks included, so that columns can be counted in the
    // text.
    ASSERT_EQ(screen.data.size(), 24u);
    for (const std::string& row : screen.data)
        EXPECT_EQ(row.size(), 80u) << row;
    EXPECT_EQ(Row(screen, 0).substr(0, 16), " DEMOHOST  LOGON");
    // The last field is the time a command waited; a dash stands for no wait.
    EXPECT_EQ(screen.status.back(), '-'); // reading the screen waits for nothing

    EXPECT_TRUE(Ok(program.Run("String(\"alice\")")));
    EXPECT_TRUE(Ok(program.Run("Tab()")));
    EXPECT_TRUE(Ok(program.Run("String(\"secret\")")));
    // The password field is non-display: the screen never shows it.
    EXPECT_FALSE(Contains(program.Run("Ascii()").Text(), "secret"));
    const ScriptReply enter = program.Run("Enter()");
    ASSERT_TRUE(enter.ok) << enter.Text();
    // Field 0 is the keyboard: U for unlocked, L for locked by the host or for want of a session,
    // E after a refused key.
    EXPECT_EQ(enter.Field(0), "U") << "Enter returns with the host's answer";
    EXPECT_TRUE(Contains(program.Run("Ascii(0,0,80)").Text(), "MAIN MENU"));
    EXPECT_TRUE(HostLogs(host, "logged on as ALICE"));

    EXPECT_TRUE(Ok(program.Run("String(\"1\")")));
    EXPECT_TRUE(Ok(program.Run("Enter()")));
    // Rows and columns count from 0. The form opens with the cursor at the start of the name
    // field.
    EXPECT_EQ(program.Run("Query(Cursor)").data, std::vector<std::string>{"4 24"});
    // \t is Tab: the name, then the account number.
    EXPECT_TRUE(Ok(program.Run("String(\"Ann \\\"Q\\\" Smith\\t123456\")")));
    EXPECT_TRUE(Ok(program.Run("MoveCursor(8, 24)")));
    EXPECT_TRUE(Ok(program.Run("String(\"7\")")));
    EXPECT_TRUE(Ok(program.Run("MoveCursor(10, 24)")));
    EXPECT_TRUE(Ok(program.Run("String(\"café\")")));
    // The field has 40 positions: four characters and 36 blanks. The é takes two bytes in the
    // answer but one position on the screen.
    EXPECT_EQ(program.Run("ReadField()").data,
              std::vector<std::string>{"café" + std::string(36, ' ')});
    // Column 30 lies inside the name field, which starts at 24. ReadField gives the whole field,
    // not the part from the cursor on: 13 characters and 17 blanks make its 30 positions.
    EXPECT_TRUE(Ok(program.Run("MoveCursor(4, 30)")));
    EXPECT_EQ(program.Run("ReadField()").data,
              std::vector<std::string>{"Ann \"Q\" Smith" + std::string(17, ' ')});
    // With three numbers Ascii takes row, column and length. The digits are here because the \t in
    // the name's text moved on to this field.
    EXPECT_EQ(program.Run("Ascii(6, 24, 6)").data, std::vector<std::string>{"123456"});
    // With four numbers Ascii takes row, column, rows and columns. Columns 20 to 25 of row 8 hold
    // a period, three blanks, the 7 typed at column 24 and a blank; row 9 is empty there.
    EXPECT_EQ(program.Run("Ascii(8, 20, 2, 6)").data,
              (std::vector<std::string>{".   7 ", "      "}));
    const ScriptReply saved = program.Run("Enter()");
    EXPECT_TRUE(saved.ok) << saved.Text();
    EXPECT_TRUE(HostLogs(host, "form record 1 saved")) << host.Log();
    EXPECT_TRUE(Contains(program.Run("Ascii(22,0,80)").Text(),
                         "Saved record 1: Ann \"Q\" Smith, account 123456, quantity 7."));
    // The fields were erased by the host, the cursor put back in the name.
    EXPECT_EQ(program.Run("ReadField()").data, std::vector<std::string>{std::string(30, ' ')});
    EXPECT_EQ(program.CloseInputAndWait(), 0) << "the end of input ends the program";
}

// Option 2 opens a text to page through. The first page is kept whole, so PF7 must bring back
// exactly the same screen and not merely the same line range.
TEST_F(ScriptSession, BrowsesWithPf8AndPf7) {
    ScriptProgram program({"--script"});
    LogOn(program);
    EXPECT_TRUE(Ok(program.Run("String(\"2\")")));
    EXPECT_TRUE(Ok(program.Run("Enter()")));
    // Taken after Enter() has returned, so it holds the host's answer and not the menu.
    const std::string first = program.Run("Ascii()").Text();
    EXPECT_TRUE(Contains(first, "Lines 1-")) << first;
    EXPECT_TRUE(Contains(first, "A 3270 display does not talk to the host")) << first;
    const ScriptReply down = program.Run("PF(8)");
    ASSERT_TRUE(down.ok) << down.Text();
    const std::string second = program.Run("Ascii()").Text();
    EXPECT_FALSE(Contains(second, "Lines 1-")) << second;
    EXPECT_FALSE(Contains(second, "A 3270 display does not talk to the host"));
    EXPECT_TRUE(Ok(program.Run("PF(7)")));
    EXPECT_EQ(program.Run("Ascii()").Text(), first);
    EXPECT_TRUE(Ok(program.Run("PF(3)")));
    EXPECT_TRUE(Contains(program.Run("Ascii(0,0,80)").Text(), "MAIN MENU"));
}

TEST_F(ScriptSession, EachWaitHoldsOrTimesOut) {
    ScriptProgram program({"--script"});
    // Without a session only Disconnect holds; the others fail at once.
    EXPECT_TRUE(Ok(program.Run("Wait(Disconnect)")));
    // Each gets five seconds but must fail in under one: that proves the missing session ended the
    // wait and not the clock.
    for (const char* condition : {"Unlock", "InputField", "Output", "3270Mode"}) {
        const ScriptReply r = program.Run(std::string("Wait(5, ") + condition + ")");
        EXPECT_FALSE(r.ok) << condition;
        EXPECT_EQ(r.data, std::vector<std::string>{"Not connected"}) << condition;
        // stod throws on a dash, so a status line without a time fails the test as well.
        EXPECT_LT(std::stod(r.Field(11)), 1.0) << condition << " failed at once";
    }
    ASSERT_TRUE(program.Run("Connect(" + HostAddress(host.Port()) + ")").ok);
    EXPECT_TRUE(Ok(program.Run("Wait(3270Mode)")));
    // This wait takes the logon screen's output. Without it the Wait(0.3, Output) below would find
    // that output and succeed at once.
    EXPECT_TRUE(Ok(program.Run("Wait(Output)"))); // the logon screen
    EXPECT_TRUE(Ok(program.Run("Wait(InputField)")));
    EXPECT_TRUE(Ok(program.Run("Wait(Unlock)")));

    // Nothing more comes from an idle host: each wait ends after its time.
    struct Timeout {
        const char* command;
        const char* error;
        double seconds;
    };
    // Neither condition can come true here: the output so far has been taken, and the host keeps
    // the connection open. The message gives the time with three decimals, however it was written.
    for (const Timeout& t : {Timeout{"Wait(0.3, Output)", "Wait(Output) timed out after 0.300 seconds", 0.3},
                             Timeout{"Wait(0.2,Disconnect)",
                                     "Wait(Disconnect) timed out after 0.200 seconds", 0.2}}) {
        const ScriptReply r = program.Run(t.command);
        EXPECT_FALSE(r.ok) << t.command;
        EXPECT_EQ(r.data, std::vector<std::string>{t.error});
        // Only a lower bound, since a busy machine may take longer.
        EXPECT_GE(std::stod(r.Field(11)), t.seconds) << r.status;
    }
    // Output after an attention key: whether Wait comes before or after the
    // answer arrived.
    EXPECT_TRUE(Ok(program.Run("Enter()")));
    // Enter() has already waited for this output, yet a Wait(Output) after it still succeeds once.
    // The next one finds nothing new and times out.
    EXPECT_TRUE(Ok(program.Run("Wait(2, Output)")));
    EXPECT_FALSE(program.Run("Wait(0.2, Output)").ok) << "that output was taken";

    // Log off: the host says goodbye and closes.
    EXPECT_TRUE(Ok(program.Run("String(\"bob\")")));
    EXPECT_TRUE(Ok(program.Run("Enter()")));
    EXPECT_TRUE(Ok(program.Run("String(\"x\")")));
    // The host closes the connection on this key, so how the command ends is not judged. Its
    // answer must still be read, or the Wait below would be handed it in place of its own.
    program.Write("Enter()\n");
    program.Output().ReadReply(10000);
    const ScriptReply gone = program.Run("Wait(10, Disconnect)");
    EXPECT_TRUE(gone.ok) << gone.Text();
    // Field 3 is the connection and field 4 the mode; both turn to N when the session is gone.
    EXPECT_EQ(gone.Field(3), "N");
    EXPECT_EQ(gone.Field(4), "N");
    EXPECT_TRUE(Contains(program.Run("Ascii(1,0,80)").Text(), "Session ended. Goodbye, BOB."))
        << "the last screen stays readable";
}

TEST_F(ScriptSession, ErrorsNameTheirReason) {
    ScriptProgram program({"--script"});
    struct Case {
        const char* command;
        const char* reason;
    };
    // All of these run without a session, which shows the order of the checks. Enter(1) and
    // MoveCursor(24, 0) are refused for their arguments and the euro sign for its code page, while
    // the correct Enter() and String("a") get as far as "Not connected". The 1920 in the message
    // on Ascii is 24 times 80.
    const Case withoutSession[] = {
        {"Frobnicate()", "Unknown command: Frobnicate"},
        {"Enter(", "Bad command: the arguments have no closing parenthesis"},
        {"String(\"open)", "Bad command: a string has no closing quote"},
        {"String(\"a\\q\")", "Bad command: unknown escape \\q"},
        {"Enter() extra", "Bad command: unexpected text after the command: extra"},
        {"(1)", "Bad command: a command starts with its name"},
        {"Enter(1)", "Enter takes no arguments"},
        {"PF(0)", "PF: a number from 1 to 24"},
        {"PF(x)", "PF: a number from 1 to 24"},
        {"PA(4)", "PA: a number from 1 to 3"},
        {"Wait(Forever)", "Wait: InputField, Output, Unlock, Disconnect or 3270Mode, not Forever"},
        {"Wait(-1, Output)", "Wait: the time is a number of seconds above 0, at most 86400"},
        {"Wait(1, 2, Output)", "Wait takes 1 to 2 arguments"},
        {"Connect()", "Connect takes one argument"},
        {"Connect(127.0.0.1:99999)", "Connect: HOST or HOST:PORT with a port from 1 to 65535"},
        {"MoveCursor(24, 0)", "MoveCursor: row 0 to 23 and column 0 to 79"},
        {"Ascii(0, 0, 1921)", "Ascii: the length is 0 to 1920 from there"},
        {"Ascii(20, 0, 5, 1)", "Ascii: the rectangle must lie within the screen (row 0 to 23, "
                               "column 0 to 79)"},
        {"Query(Weather)", "Query: Cursor, Host, Model, Security or LU, not Weather"},
        {"Query(Host)", "Not connected"},
        {"Enter()", "Not connected"},
        {"String(\"a\")", "Not connected"},
        // The euro sign is not on the built-in code page 1047; nor is a
        // byte that is not UTF-8 a character.
        {"String(\"\xE2\x82\xAC\")", "String: the text is not UTF-8 or holds a character that "
                                     "the host code page in force lacks"},
        {"String(\"\xC3\")", "String: the text is not UTF-8 or holds a character that the "
                             "host code page in force lacks"},
        {"ReadField()", "ReadField works in 3270 mode only"},
        {"PrintText(/nonexistent/dir/screen.txt)",
         "PrintText: cannot write /nonexistent/dir/screen.txt: No such file or directory"},
    };
    for (const Case& c : withoutSession) {
        const ScriptReply r = program.Run(c.command);
        EXPECT_TRUE(r.complete) << c.command;
        EXPECT_FALSE(r.ok) << c.command;
        // Exactly one data line is expected, so a second message or an echo of the command would
        // fail too.
        EXPECT_EQ(r.data, std::vector<std::string>{c.reason}) << c.command;
        // Joined in one string: L for the locked keyboard, N for no connection and a dash for no
        // wait.
        EXPECT_EQ(r.Field(0) + r.Field(3) + r.Field(11), "LN-") << c.command << ": " << r.status;
    }
    // An empty line answers with the status alone; a line of more than a
    // mebibyte is refused whole, and the next line is read as usual.
    EXPECT_TRUE(Ok(program.Run("")));
    // 1,100,000 letters are more than the limit of 1,048,576 bytes.
    const ScriptReply huge = program.Run("String(\"" + std::string(1100000, 'a') + "\")");
    EXPECT_FALSE(huge.ok);
    EXPECT_EQ(huge.data,
              std::vector<std::string>{"Bad command: the line is longer than 1048576 bytes"});
    // Proves that the answers are still in step: had the rest of the long line been taken for
    // further commands, their errors would be read here.
    EXPECT_TRUE(Ok(program.Run("Query(Cursor)")));

    // A refused connection gives the socket layer's words.
    const ScriptReply refused = program.Run("Connect(127.0.0.1:1)");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(Contains(refused.Text(), "Can't connect to 127.0.0.1 port 1\nconnection refused\n"))
        << refused.Text();
    EXPECT_EQ(refused.Field(3), "N");

    // A key the terminal refuses locks the keyboard until Reset.
    LogOn(program);
    // A second Connect during a session is an error, and the first session goes on: the steps
    // below still use it.
    EXPECT_FALSE(program.Run("Connect(" + HostAddress(host.Port()) + ")").ok);
    EXPECT_TRUE(Ok(program.Run("MoveCursor(0, 5)")));
    // Typing stops at the first character refused. Both z's would fail, but the answer names one,
    // at column 5 where the cursor stood.
    const ScriptReply typed = program.Run("String(\"zz\")");
    EXPECT_FALSE(typed.ok);
    EXPECT_EQ(typed.data,
              std::vector<std::string>{"Typing \"z\" at row 0 column 5 was refused: the field is "
                                       "protected"});
    EXPECT_EQ(typed.Field(0), "E");
    // Field 2 describes the field at the cursor: P for protected, U for unprotected.
    EXPECT_EQ(typed.Field(2), "P");
    // Keys that would work on this screen are refused as well, and so is Wait(5, Unlock): the host
    // does not hold this lock, so its next write is not what the script has to wait for.
    for (const char* key :
         {"Enter()", "Tab()", "String(\"1\")", "PF(3)", "Attn()", "Wait(5, Unlock)"}) {
        const ScriptReply r = program.Run(key);
        EXPECT_EQ(r.data,
                  std::vector<std::string>{"Keyboard locked: a key was refused; Reset() unlocks it"})
            << key;
        EXPECT_EQ(r.Field(0), "E") << key;
    }
    const ScriptReply reset = program.Run("Reset()");
    EXPECT_TRUE(reset.ok);
    EXPECT_EQ(reset.Field(0), "U");
    EXPECT_TRUE(Ok(program.Run("Home()"))); // the option field
    EXPECT_TRUE(Ok(program.Run("String(\"1\")")));
    EXPECT_TRUE(Ok(program.Run("Enter()")));
    EXPECT_TRUE(Ok(program.Run("MoveCursor(6, 24)"))); // the account number: digits only
    // The 1 is accepted at column 24 and moves the cursor on, so the refusal names the x at column
    // 25. What was typed before a refusal is not taken back.
    EXPECT_EQ(program.Run("String(\"1x\")").data,
              std::vector<std::string>{"Typing \"x\" at row 6 column 25 was refused: the field "
                                       "takes digits, minus and period only"});
}

// A host that answers Enter with a write that leaves the keyboard locked.
TEST(ScriptLockedKeyboard, KeysAreRefusedUntilTheHostOrResetUnlocks) {
    using tn3270test::Wire;
    // A scripted host instead of the demo host, because the test needs writes that leave the
    // keyboard locked at chosen moments.
    ScriptedHost host;
    // Erase/Write, keyboard restored: an input field at 0 holding "AB", the
    // cursor at 1.
    const std::string unlockingWrite =
        Wire({0xF5, 0xC2, 0x1D, 0x40, 0xC1, 0xC2, 0x11, 0x40, 0xC1, 0x13, 0xFF, 0xEF});
    // A plain Write. Its control byte 0x00 lacks the keyboard restore bit, 0x02, which the 0xC2 of
    // the write above has set.
    const std::string lockingWrite = Wire({0xF1, 0x00, 0xFF, 0xEF});
    // The steps follow the commands below one for one: the logon write, Enter, an answer that
    // keeps the lock, ATTN, another such answer, and after 300 ms the write that unlocks. The long
    // pause at the end keeps the connection open while the last String runs.
    host.Send(tn3270test::HostNegotiation())
        .Expect(tn3270test::NegotiationReplies())
        .Send(unlockingWrite)
        .Receive(1 + 2 + 2) // Enter, the cursor, IAC EOR: nothing was modified
        .Send(lockingWrite)
        .Expect({0xFF, 0xF3}) // ATTN as Telnet BREAK
        .Send(lockingWrite)
        .Pause(300)
        .Send(unlockingWrite)
        .Pause(5000);
    host.Start();
    ScriptProgram program({"--script"});
    ASSERT_TRUE(program.Run("Connect(127.0.0.1:" + std::to_string(host.Port()) + ")").ok);
    ASSERT_TRUE(program.Run("Wait(InputField)").ok);
    // Any write from the host counts as the answer to Enter, so the command succeeds although the
    // keyboard stays locked.
    const ScriptReply enter = program.Run("Enter()");
    EXPECT_TRUE(enter.ok) << "the host answered, if without unlocking: " << enter.Text();
    EXPECT_EQ(enter.Field(0), "L");
    // Moving the cursor is refused too. The words differ from those after a refused key, because
    // here the script should wait for the host and not call Reset().
    for (const char* key : {"String(\"a\")", "Enter()", "Tab()", "MoveCursor(1,1)"}) {
        const ScriptReply r = program.Run(key);
        EXPECT_FALSE(r.ok) << key;
        EXPECT_EQ(r.data, std::vector<std::string>{"Keyboard locked: the host has not unlocked "
                                                   "it; Wait(Unlock) first"})
            << key;
    }
    // Must time out: the host's next write comes only after ATTN, which has not been sent yet.
    EXPECT_FALSE(program.Run("Wait(0.2, Unlock)").ok);
    // ATTN is taken while the host keeps the keyboard locked, as on a
    // terminal; this host answers it with another locking write.
    const ScriptReply attention = program.Run("Attn()");
    EXPECT_TRUE(Ok(attention));
    EXPECT_EQ(attention.Field(0), "L");
    // The host's next write unlocks; then keys work again.
    const ScriptReply unlocked = program.Run("Wait(10, Unlock)");
    EXPECT_TRUE(unlocked.ok) << unlocked.Text();
    EXPECT_EQ(unlocked.Field(0), "U");
    EXPECT_TRUE(Ok(program.Run("String(\"a\")")));
    // Also shows that the refused keys sent nothing: their bytes would have reached the host ahead
    // of the ATTN it expects next.
    EXPECT_EQ(host.Failure(), "");
}

// Every key name reaches its own key: a sequence on the data-entry form
// whose fields and cursor show what each key did.
TEST_F(ScriptSession, EachKeyDoesItsOwnWork) {
    ScriptProgram program({"--script"});
    LogOn(program);
    ASSERT_TRUE(Ok(program.Run("String(\"1\")")));
    ASSERT_TRUE(Ok(program.Run("Enter()"))); // the cursor in the name field at 4,24
    // One command, then one query whose only data line must equal the text in shows.
    struct Step {
        const char* command;
        const char* query; // Query(Cursor), ReadField() or an Ascii
        const char* shows;
    };
    // Each step builds on the one before, so the order matters. "abcdef" fills columns 24 to 29;
    // Left and BackSpace go back to 28 without erasing, and Delete takes the e there. With insert
    // on, X pushes the text to the right; with insert off, Y replaces the a. Right then leads to
    // 27, where EraseEOF leaves "XYb". EraseInput stands twice because a step checks one thing
    // only: first the erased text, then the cursor.
    const Step steps[] = {
        {"String(\"abcdef\")", "Query(Cursor)", "4 30"},
        {"Left()", "Query(Cursor)", "4 29"},
        {"BackSpace()", "Query(Cursor)", "4 28"},
        {"Delete()", "Ascii(4,24,6)", "abcdf "},
        {"Home()", "Query(Cursor)", "4 24"},
        {"Insert()", "Ascii(4,24,6)", "abcdf "},
        {"String(\"X\")", "Ascii(4,24,7)", "Xabcdf "},
        {"Insert()", "Query(Cursor)", "4 25"},
        {"String(\"Y\")", "Ascii(4,24,7)", "XYbcdf "},
        {"Right()", "Query(Cursor)", "4 27"},
        {"EraseEOF()", "Ascii(4,24,6)", "XYb   "},
        {"Tab()", "Query(Cursor)", "6 24"},
        {"Dup()", "Ascii(6,24,2)", "* "},
        {"BackTab()", "Query(Cursor)", "6 24"},
        {"Right()", "Query(Cursor)", "6 25"},
        {"FieldMark()", "Ascii(6,24,3)", "*; "},
        {"Down()", "Query(Cursor)", "7 26"},
        {"Up()", "Query(Cursor)", "6 26"},
        {"NewLine()", "Query(Cursor)", "8 24"},
        {"EraseInput()", "Ascii(4,24,4)", "    "},
        {"EraseInput()", "Query(Cursor)", "4 24"},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(Ok(program.Run(step.command))) << step.command;
        // Comparing the whole list also fails when the query gives an error or more than one line.
        EXPECT_EQ(program.Run(step.query).data, std::vector<std::string>{step.shows})
            << step.command << " then " << step.query;
    }
    // The attention keys each reach the host, which answers on its message row.
    const Step attentions[] = {
        {"PA(1)", "Ascii(22,0,40)", " PA1 is not used on this screen.        "},
        {"PF(9)", "Ascii(22,0,40)", " PF9 is not used on this screen.        "},
        {"Clear()", "Ascii(22,0,40)", " Screen redrawn after Clear.            "},
        {"Attn()", "Ascii(22,0,40)", " Attention received; screen redrawn.    "},
        // Over TN3270E SysReq goes to the host's system screen and back.
        {"SysReq()", "Ascii(0,0,51)", "SYSTEM REQUEST - the demo application is suspended."},
        {"SysReq()", "Ascii(0,0,21)", " DEMOHOST  DATA ENTRY"},
        // The host first reads the fields (a read command is no answer),
        // then writes.
        {"PF(5)", "Ascii(22,0,40)", " Read Modified: 0 modified fields.      "},
    };
    // These keys wait for the host, so each must come back with the keyboard unlocked and a time
    // in field 11. For PF(5) that means the wait did not end at the read command that comes before
    // the write.
    for (const Step& step : attentions) {
        const ScriptReply key = program.Run(step.command);
        EXPECT_TRUE(Ok(key)) << step.command;
        EXPECT_EQ(key.Field(0), "U") << step.command;
        EXPECT_NE(key.Field(11), "-") << step.command;
        EXPECT_EQ(program.Run(step.query).data, std::vector<std::string>{step.shows})
            << step.command;
    }
}

// The same commands on a host that stays in line mode: text goes out by line, and field keys have
// no meaning.
TEST_F(ScriptSession, DrivesALineModeSession) {
    // A host of its own, started with a line port; the fixture's host is not used here.
    DemoHostProcess lineHost(true);
    ScriptProgram program({"--script"});
    ASSERT_TRUE(Ok(program.Run("Connect(" + HostAddress(lineHost.LinePort()) + ")")));
    const ScriptReply greeting = program.Run("Wait(5, Output)");
    EXPECT_TRUE(Ok(greeting));
    // L in field 4 is line mode, whereas L in field 0 would be a locked keyboard. Here the
    // keyboard is free.
    EXPECT_EQ(greeting.Field(4), "L");
    EXPECT_EQ(greeting.Field(0), "U");
    // The host never switches to 3270 mode, so this wait can only time out.
    EXPECT_FALSE(program.Run("Wait(0.3, 3270Mode)").ok);
    // The script sees \n inside the string and sends the line with it. The "quit" below goes the
    // other way, with a separate Enter().
    EXPECT_TRUE(Ok(program.Run("String(\"alice\\n\")")));
    EXPECT_TRUE(Ok(program.Run("Wait(5, Output)")));
    const ScriptReply screen = program.Run("Ascii()");
    // Line mode output is read through the same 24 rows as a 3270 screen.
    EXPECT_EQ(screen.data.size(), 24u);
    EXPECT_TRUE(Contains(screen.Text(), "You typed: alice")) << screen.Text();
    EXPECT_EQ(program.Run("Tab()").data,
              std::vector<std::string>{"Tab works in 3270 mode only; in line mode String and "
                                       "Enter do"});
    EXPECT_TRUE(Ok(program.Run("String(\"quit\")")));
    EXPECT_TRUE(Ok(program.Run("Enter()")));
    EXPECT_TRUE(Ok(program.Run("Wait(5, Disconnect)")));
}

TEST_F(ScriptSession, ReportsQueriesAndPrintsTheScreenToAFile) {
    ScriptProgram program({"--script"});
    // The model comes from the settings, so it is known before there is a session.
    EXPECT_EQ(program.Run("Query(Model)").data, std::vector<std::string>{"IBM-3278-2 2 24 80"});
    EXPECT_EQ(program.Run("Query(Security)").data, std::vector<std::string>{"none"});
    LogOn(program);
    // Unlike Query(Model) this needs a session; without one it answers "Not connected".
    EXPECT_EQ(program.Run("Query(Host)").data,
              std::vector<std::string>{"127.0.0.1 " + std::to_string(host.Port())});
    // The cursor as the status line has it, in the menu's option field.
    const ScriptReply cursor = program.Run("Query(Cursor)");
    // Fields 8 and 9 are the cursor's row and column, so the query and its own status line must
    // agree.
    EXPECT_EQ(cursor.data, std::vector<std::string>{cursor.Field(8) + " " + cursor.Field(9)});
    EXPECT_EQ(cursor.Field(9), "22");
    // The prompt is 11 characters long and fills columns 10 to 20; the option field with the
    // cursor begins at column 22.
    EXPECT_TRUE(Contains(program.Run("Ascii(" + cursor.Field(8) + ", 10, 11)").Text(),
                         "Option ===>"));
    EXPECT_EQ(program.Run("Query(LU)").data, std::vector<std::string>{"DEMO0001"})
        << "the LU the host assigned over TN3270E";

    // In the program's own directory, which the destructor of ScriptProgram removes together with
    // the file.
    const std::string path = program.Directory() + "/screen.txt";
    EXPECT_TRUE(Ok(program.Run("PrintText(\"" + path + "\")")));
    std::ifstream file(path);
    std::stringstream printed;
    printed << file.rdbuf();
    // Text() ends each row with a line feed, so the printed file must do the same, blanks at the
    // row ends included.
    EXPECT_EQ(printed.str(), program.Run("Ascii()").Text());
}

// Settings come from the INI file and the command line, as for the window.
TEST_F(ScriptSession, TakesTheTerminalTypeFromTheIniAndTheHostFromTheCommandLine) {
    // Host and port on the command line open the session at the start: the script sends no Connect
    // and only waits for the input field.
    ScriptProgram program({"--script", "127.0.0.1", std::to_string(host.Port())},
                          "[MRX3270]\ntermtype=IBM-3278-4\nTN3270E=no\n");
    const ScriptReply ready = program.Run("Wait(10, InputField)");
    ASSERT_TRUE(ready.ok) << ready.Text() << program.ErrorOutput();
    // Model 4 from the INI file has 43 rows of 80 columns.
    EXPECT_EQ(ready.Field(5) + " " + ready.Field(6) + " " + ready.Field(7), "4 43 80");
    const ScriptReply screen = program.Run("Ascii()");
    EXPECT_EQ(screen.data.size(), 43u);
    EXPECT_TRUE(Contains(screen.Text(), "IBM-3278-4, 43 x 80")) << screen.Text();
    const ScriptReply lu = program.Run("Query(LU)");
    // Having no LU is an answer without data, not an error.
    EXPECT_TRUE(lu.ok);
    EXPECT_TRUE(lu.data.empty()) << "plain TN3270 binds no LU";
    // Quit() is answered before the program ends, so a whole reply can be checked first and the
    // exit code after it.
    EXPECT_TRUE(Ok(program.Run("Quit()")));
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(HostLogs(host, "disconnect")) << host.Log();
}

// The window's command-line options reach the script mode: a euro code page
// types and shows the euro sign, model 3 has 32 rows.
TEST_F(ScriptSession, TakesTheWindowsCommandLineOptions) {
    // The options stand before and after --script: their order must not matter.
    ScriptProgram program({"--codepage", "1140", "--script", "--model", "3"});
    ASSERT_TRUE(Ok(program.Run("Connect(" + HostAddress(host.Port()) + ")")));
    const ScriptReply ready = program.Run("Wait(InputField)");
    EXPECT_EQ(ready.Field(5) + " " + ready.Field(6), "3 32");
    // The three bytes are the euro sign in UTF-8. Code page 1140 has it, while the built-in 1047
    // refuses the same character in the test of errors above.
    EXPECT_TRUE(Ok(program.Run("String(\"5\xE2\x82\xAC\")")));
    // Three positions give five bytes: the 5, the three bytes of the euro sign and a blank.
    EXPECT_EQ(program.Run("Ascii(6, 30, 3)").data, std::vector<std::string>{"5\xE2\x82\xAC "});
    // The user id field has eight positions: two typed characters and six blanks.
    EXPECT_EQ(program.Run("ReadField()").data,
              std::vector<std::string>{"5\xE2\x82\xAC" + std::string(6, ' ')});

    // Model 7 does not exist. The program ends by itself with code 2 and points to its help text
    // on the error output.
    ScriptProgram wrong({"--script", "--model", "7"});
    EXPECT_EQ(wrong.WaitForExit(), 2);
    EXPECT_TRUE(Contains(wrong.ErrorOutput(), "mrx3270 --help")) << wrong.ErrorOutput();
}

// Model 5 shows 24 x 80 until the host asks for its alternate 27 x 132.
TEST_F(ScriptSession, StatusFollowsTheScreenSizeInUse) {
    // The INI file chooses the model; its alternate size comes into use only when the host asks
    // for it.
    ScriptProgram program({"--script"}, "[MRX3270]\ntermtype=IBM-3278-5-E\n");
    LogOn(program);
    // Fields 5 to 7: the model's number, then the rows and columns now in use.
    const auto size = [](const ScriptReply& r) {
        return r.Field(5) + " " + r.Field(6) + " " + r.Field(7);
    };
    EXPECT_EQ(size(program.Run("Query(Cursor)")), "5 24 80");
    // Option 9 leads to the screen that the host writes in the alternate size.
    EXPECT_TRUE(Ok(program.Run("String(\"9\")")));
    const ScriptReply wide = program.Run("Enter()");
    EXPECT_EQ(size(wide), "5 27 132") << wide.status;
    const ScriptReply screen = program.Run("Ascii()");
    ASSERT_EQ(screen.data.size(), 27u);
    EXPECT_EQ(screen.data[0].size(), 132u);
    EXPECT_TRUE(Contains(screen.data[0], "132 x 27")) << screen.data[0];
    // The query follows the size in use as well: the model's name stays, but rows and columns are
    // now 27 and 132.
    EXPECT_EQ(program.Run("Query(Model)").data,
              std::vector<std::string>{"IBM-3278-5-E 5 27 132"});
    // The last position of the large screen. On 24 x 80 the same command would be out of range.
    EXPECT_EQ(program.Run("MoveCursor(26, 131)").Field(8), "26");
    // Going back to the menu brings the default size back, so the status must change in both
    // directions.
    EXPECT_EQ(size(program.Run("PF(3)")), "5 24 80");
}

// TLS from the INI file: a certificate that is not trusted is an error
// with its fingerprint, never trusted by the script; with the CA it signs,
// the session is secure and TN3270E gives it an LU.
TEST(ScriptTls, AnUntrustedCertificateIsAnErrorWithItsFingerprint) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok) << "the openssl command failed";
    // Port 0 lets the system choose a free port; the one in use is read from host.tlsPort.
    hosttest::HostProcess host({"--tls-port", "0", "--cert", certs.hostCert, "--key", certs.hostKey});
    ASSERT_GT(host.tlsPort, 0) << host.Log();
    const std::string address = "localhost:" + std::to_string(host.tlsPort);
    {
        // TLS is demanded but no CA is given, so nothing vouches for the host's certificate.
        ScriptProgram program({"--script"}, "[MRX3270]\nSECURITY=tls\n");
        const ScriptReply refused = program.Run("Connect(" + address + ")");
        EXPECT_FALSE(refused.ok) << refused.Text();
        EXPECT_EQ(refused.Field(3), "N");
        const std::string text = refused.Text();
        const std::size_t at = text.find("  SHA-256 fingerprint: ");
        ASSERT_NE(at, std::string::npos) << text;
        // The label searched for is 23 characters long, so the fingerprint runs from there to the
        // end of its line. Its 32 bytes make 64 hex digits and 31 colons, 95 characters.
        const std::string fingerprint = text.substr(at + 23, text.find('\n', at) - at - 23);
        EXPECT_EQ(fingerprint.size(), 95u) << fingerprint; // 32 bytes as XX:XX:...
        EXPECT_TRUE(Contains(text, "TLS: secure connection to " + address + " failed")) << text;
        EXPECT_FALSE(Contains(program.Run("Query(Security)").Text(), "tls"));
        // Nothing was trusted on the script's behalf.
        EXPECT_TRUE(Ok(program.Run("Quit()")));
        // The same file that the constructor of ScriptProgram wrote. A certificate accepted for
        // later sessions would have left its fingerprint here.
        std::ifstream ini(program.Directory() + "/MRX3270.ini");
        std::stringstream kept;
        kept << ini.rdbuf();
        EXPECT_FALSE(Contains(kept.str(), fingerprint)) << kept.str();
    }
    // Differs from the first program by CAFILE alone, so it is the CA that turns the refusal into
    // a secure session.
    ScriptProgram program({"--script"}, "[MRX3270]\nSECURITY=tls\nCAFILE=" + certs.caFile + "\n");
    const ScriptReply secure = program.Run("Connect(" + address + ")");
    ASSERT_TRUE(Ok(secure));
    EXPECT_TRUE(Ok(program.Run("Wait(InputField)")));
    EXPECT_EQ(program.Run("Query(Security)").data, std::vector<std::string>{"tls"});
    const ScriptReply lu = program.Run("Query(LU)");
    ASSERT_EQ(lu.data.size(), 1u) << lu.Text();
    // Which LU the host assigns does not matter here, only that there is one.
    EXPECT_FALSE(lu.data[0].empty());
    EXPECT_TRUE(Contains(program.Run("Ascii(0,0,80)").Text(), "LOGON"));
}

// The session belongs to the program and not to a client: a client may go and the next one finds
// the same connection and screen.
TEST_F(ScriptSession, ServesOneClientAtATimeOnTheScriptPort) {
    ScriptProgram program({"--script", "--script-port", "0"});
    std::string line;
    // With port 0 the system picks the port, and the program's first line of output is the only
    // place to learn it.
    ASSERT_TRUE(program.Output().ReadLine(line, 10000)) << program.ErrorOutput();
    const int port = ScriptPortOf(line);
    ASSERT_GT(port, 0) << line;
    {
        // The block ends this client's life, and with it its connection, before the next client is
        // tried.
        ScriptClient first(port);
        ASSERT_TRUE(first.Connected());
        EXPECT_TRUE(Ok(first.Run("Connect(" + HostAddress(host.Port()) + ")")));
        ScriptClient second(port);
        // Connecting may well succeed for the second client; what counts is that the program then
        // closes it, while the first goes on undisturbed.
        EXPECT_TRUE(second.ClosedByProgram(5000)) << "one client at a time";
        EXPECT_TRUE(Ok(first.Run("Wait(InputField)")));
        EXPECT_TRUE(Contains(first.Run("Ascii(0,0,80)").Text(), "LOGON"));
    }
    // After the first client the session is still there for the next, once
    // the program has seen the first one go.
    std::unique_ptr<ScriptClient> next;
    ScriptReply status;
    // A client that comes too early is closed without a whole answer, so each round makes a new
    // connection and asks again. The empty command returns the status and changes nothing.
    for (int i = 0; i < 50 && !status.complete; ++i) {
        next = std::make_unique<ScriptClient>(port);
        status = next->Run("", 2000);
    }
    // The next client did not connect to the host itself: this is the session the first one
    // opened.
    EXPECT_EQ(status.Field(3), "C(127.0.0.1)") << status.status;
    EXPECT_TRUE(Ok(next->Run("String(\"carol\")")));
    EXPECT_TRUE(Ok(next->Run("Quit()")));
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST_F(ScriptSession, ServesTheScriptPortBesideTheWindow) {
    // Without --script the program opens its window; the last argument gives it Qt's offscreen
    // platform, so no real display is needed.
    ScriptProgram program({"--script-port", "0"}, "", true);
    std::string line;
    ASSERT_TRUE(program.Output().ReadLine(line, 20000)) << program.ErrorOutput();
    const int port = ScriptPortOf(line);
    ASSERT_GT(port, 0) << line;
    ScriptClient client(port);
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(Ok(client.Run("Connect(" + HostAddress(host.Port()) + ")")));
    const ScriptReply ready = client.Run("Wait(InputField)");
    ASSERT_TRUE(ready.ok) << ready.Text();
    // Field 10 is 0x0 in script mode without a window, as the first test checks.
    EXPECT_NE(ready.Field(10), "0x0") << "the window's id";
    EXPECT_TRUE(Ok(client.Run("String(\"dave\")")));
    EXPECT_TRUE(Ok(client.Run("Enter()")));
    EXPECT_TRUE(Contains(client.Run("Ascii(0,0,80)").Text(), "MAIN MENU"));
    // A client's Quit() ends the program with its window, with the same exit code 0 as in script
    // mode.
    EXPECT_TRUE(Ok(client.Run("Quit()")));
    EXPECT_EQ(program.WaitForExit(20000), 0) << program.ErrorOutput();
}

// Tells two kinds of failure apart by exit code: 2 for an option that is wrong in itself, 4 for a
// valid port that cannot be had.
TEST(ScriptOptions, BadOptionsAndPortsAreRefused) {
    ScriptProgram badPort({"--script", "--script-port", "70000"});
    EXPECT_EQ(badPort.WaitForExit(), 2);
    // Read after the exit, when all the program had to say is in the pipe; earlier the text might
    // still be missing.
    EXPECT_TRUE(Contains(badPort.ErrorOutput(), "--script-port needs a port number from 0 to 65535"));

    // Keeps its port for as long as it runs, so that the second program is sure to find it taken.
    ScriptProgram holder({"--script", "--script-port", "0"});
    std::string line;
    ASSERT_TRUE(holder.Output().ReadLine(line, 10000));
    const std::string taken = std::to_string(ScriptPortOf(line));
    ScriptProgram second({"--script", "--script-port", taken});
    EXPECT_EQ(second.WaitForExit(), 4);
    EXPECT_TRUE(Contains(second.ErrorOutput(), "cannot listen on 127.0.0.1 port " + taken))
        << second.ErrorOutput();
    // Headless on a port, the program ends with a client's Quit().
    EXPECT_TRUE(Ok(ScriptClient(ScriptPortOf(line)).Run("Quit()")));
    // The holder's standard input is still open here, so it was Quit() that ended it and not the
    // end of input.
    EXPECT_EQ(holder.WaitForExit(), 0);
}

} // namespace
