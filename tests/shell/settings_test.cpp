/*
 * Checks how the INI file is found and how its text, the command line and the built-in defaults
 * become the program's settings. The usual path is WriteIni, a reset, ReadAllSettings with a
 * command line, and then a look at the global Settings, Screen, Terminal and MessageLog. Table
 * rows that read settings begin with a reset, since values left by one row could otherwise pass
 * for those of the next.
 */
#include "core/settings.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/terminal_model.h"
#include "shell/program_state.h"
#include "support/program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

// POSIX leaves this declaration to the program. It is needed here to put a whole environment in
// place of the real one.
extern char** environ;

namespace {

using SettingsTest = ProgramTest;

// The variable names a directory, not a file. Set but empty, it counts as not set, and both cases
// lead to the current directory.
TEST_F(SettingsTest, IniFileFromTheVariableOrTheCurrentDirectory) {
    EXPECT_EQ(LocateIniFile(), directory + "/MRX3270.ini");
    ::setenv("MRX3270", "/ab", 1); // a short directory gets its separator
    EXPECT_EQ(LocateIniFile(), "/ab/MRX3270.ini");
    ::setenv("MRX3270", "/cfg/", 1); // no second separator
    EXPECT_EQ(LocateIniFile(), "/cfg/MRX3270.ini");
    ::setenv("MRX3270", "", 1);
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    EXPECT_EQ(LocateIniFile(), std::string(cwd) + "/MRX3270.ini");
    ::unsetenv("MRX3270");
    EXPECT_EQ(LocateIniFile(), std::string(cwd) + "/MRX3270.ini");
}

TEST_F(SettingsTest, VariableFoundAsFirstEntryAndInAnyLetterCase) {
    // Arrays and not literals, because environ points to characters that aren't const.
    char first[] = "mrx3270=/first";
    char other[] = "PATH=/bin";
    char* entries[] = {first, other, nullptr};
    char** saved = environ;
    // The made-up environment is in place just for the call and is put back before the checks, so
    // the test library and later tests see the real one. Building it by hand puts the variable
    // first in the list, which setenv doesn't promise.
    environ = entries;
    const std::string path = LocateIniFile();
    environ = saved;
    EXPECT_EQ(path, "/first/MRX3270.ini");
    // A longer name is another variable: the file is in the current directory.
    char lookalike[] = "MRX3270X=/wrong";
    // The name must end at the equals sign. MRX3270X begins with the right letters and still must
    // not match.
    char* entries2[] = {lookalike, nullptr};
    environ = entries2;
    const std::string path2 = LocateIniFile();
    environ = saved;
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    EXPECT_EQ(path2, std::string(cwd) + "/MRX3270.ini");
}

// A host on the command line beats HOSTNAME and turns AUTOCONNECT=no into yes. Without a port it
// gets 23 and not the 992 of the INI file, but a port that reads as zero, such as "0" or "x",
// falls back to 992. 70000 keeps its low 16 bits: 70000 - 65536 = 4464.
TEST_F(SettingsTest, CommandLineHostAndPort) {
    WriteIni("[MRX3270]\nPORT=992\nAUTOCONNECT=no\nHOSTNAME=inihost\n");
    const struct {
        const char* line;
        const char* host;
        int port;
    } cases[] = {
        {"hostA", "hostA", 23},    {"hostA 2323", "hostA", 2323},  {"hostA 0", "hostA", 992},
        {"hostA x", "hostA", 992}, {"hostA 70000", "hostA", 4464}, {"hostA   42", "hostA", 42},
    };
    for (const auto& c : cases) {
        ResetSettings();
        ReadAllSettings(c.line);
        EXPECT_EQ(Settings.hostName, c.host) << c.line;
        EXPECT_EQ(Settings.port, c.port) << c.line;
        EXPECT_EQ(Settings.autoConnect, "yes") << c.line;
    }
    // An empty command line leaves the host and the connect switch of the INI file in force.
    ResetSettings();
    ReadAllSettings("");
    EXPECT_EQ(Settings.hostName, "inihost");
    EXPECT_EQ(Settings.autoConnect, "no");
    ResetSettings();
    // A host name of 100 characters is cut to 79 and not refused.
    ReadAllSettings(std::string(100, 'h'));
    EXPECT_EQ(Settings.hostName.size(), 79u);
}

// An unknown type such as IBM-3277-2 or IBM-3278-9 becomes IBM-3278-2. Plain models 3 and 4 start
// at 32 and 43 rows, while IBM-3278-4-E starts at 24. Lower case is recognised too, but what is
// kept differs: ibm-3278-4 stays as written and ibm-3279-4-e is put in capitals.
TEST_F(SettingsTest, TerminalTypeDecidesTheRows) {
    const struct {
        const char* value;
        const char* kept;
        int rows;
    } cases[] = {
        {"IBM-3278-2", "IBM-3278-2", 24}, {"IBM-3278-3", "IBM-3278-3", 32},
        {"ibm-3278-4", "ibm-3278-4", 43}, {"IBM-3277-2", "IBM-3278-2", 24},
        {"ibm-3278-2", "IBM-3278-2", 24}, {"IBM-3278-4-E", "IBM-3278-4-E", 24},
        {"IBM-3279-5", "IBM-3279-5", 24}, {"IBM-DYNAMIC", "IBM-DYNAMIC", 24},
        {"ibm-3279-4-e", "IBM-3279-4-E", 24}, {"IBM-3278-3-X", "IBM-3278-3-X", 32},
        {"IBM-3278-9", "IBM-3278-2", 24},     {"IBM-3279-2-e", "IBM-3279-2-E", 24},
    };
    for (const auto& c : cases) {
        WriteIni(std::string("[MRX3270]\ntermtype=") + c.value + "\n");
        // Resets the screen as well as the settings, so 43 rows from one case can't remain for the
        // next.
        ResetAllState();
        ReadAllSettings("");
        EXPECT_EQ(Settings.termType, c.kept) << c.value;
        EXPECT_EQ(Screen.ScreenRows, c.rows) << c.value;
        // The size follows the rows at 80 columns, for example 43 * 80 = 3440.
        EXPECT_EQ(Screen.ScreenSize, c.rows * 80) << c.value;
    }
}

// Without PORT the security decides: 992 for TLS, 23 for none and for STARTTLS. A PORT in the file
// wins over that, as 2992 shows. An LU name is put in capitals, and one that is too long is
// dropped, not cut.
TEST_F(SettingsTest, SessionKeysTn3270eLuNameAndSecurity) {
    const struct {
        const char* ini;
        bool tn3270e;
        const char* lu;
        Security security;
        int port;
    } cases[] = {
        {"", true, "", Security::None, 23},
        {"TN3270E=no\nLUNAME=demo0002\n", false, "DEMO0002", Security::None, 23},
        {"LUNAME=much too long\nSECURITY=TLS\n", true, "", Security::Tls, 992},
        {"SECURITY=tls\nPORT=2992\n", true, "", Security::Tls, 2992},
        {"SECURITY=starttls\n", true, "", Security::StartTls, 23},
        // A mistyped wish for security never ends in a session in the clear.
        {"SECURITY=tsl\n", true, "", Security::Tls, 992},
    };
    for (const auto& c : cases) {
        WriteIni(std::string("[MRX3270]\n") + c.ini);
        ResetAllState();
        ReadAllSettings("");
        EXPECT_EQ(Settings.tn3270e, c.tn3270e) << c.ini;
        EXPECT_EQ(Settings.luName, c.lu) << c.ini;
        EXPECT_EQ(Settings.security, c.security) << c.ini;
        EXPECT_EQ(Settings.port, c.port) << c.ini;
    }
    WriteIni("[MRX3270]\nSECURITY=tls\n");
    ResetAllState();
    // A host without a port takes the default of the security in force, so TLS gives 992 here
    // where a plain session gives 23. A port that is named wins even with TLS.
    ReadAllSettings("mainframe.example");
    EXPECT_EQ(Settings.port, 992); // the command line named no port
    ReadAllSettings("mainframe.example 23");
    EXPECT_EQ(Settings.port, 23);
}

// ParseColourTriple returns 0 for exactly three numbers, with spaces allowed after the commas, and
// -1 for fewer, more or none. 256 comes out as 0, which is what its low eight bits hold.
TEST_F(SettingsTest, ColourTriples) {
    const struct {
        const char* text;
        int result;
        plat::Colour colour;
    } cases[] = {
        {"0,128,255", 0, plat::MakeColour(0, 128, 255)},
        {"10, 20, 30", 0, plat::MakeColour(10, 20, 30)},
        {"256,0,0", 0, plat::MakeColour(0, 0, 0)},
        {"0,128", -1, 0},
        {"1,2,3,4", -1, 0},
        {"bad", -1, 0},
    };
    for (const auto& c : cases) {
        // A start value unlike the expected colours, so a success that wrote nothing would be
        // noticed.
        plat::Colour colour = 0x123456;
        EXPECT_EQ(ParseColourTriple(c.text, colour), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }
    // The triple for PROTBRT lacks a number, so that colour keeps its default, pure red, while its
    // neighbours are taken from the file.
    WriteIni("[MRX3270]\nBACKGROUND=0,0,128\nPROTBRT=1,2\nUNPROTDIM=9,8,7\n");
    ReadAllSettings("");
    EXPECT_EQ(Settings.colours.background, plat::MakeColour(0, 0, 128));
    EXPECT_EQ(Settings.colours.protectedBright, plat::MakeColour(255, 0, 0));
    EXPECT_EQ(Settings.colours.unprotectedDim, plat::MakeColour(9, 8, 7));
}

// Case is ignored and a longer word passes by its beginning, but a shorter one fails: "onward" is
// on and "o" is not.
TEST_F(SettingsTest, SwitchesCompareTheirLeadingCharacters) {
    EXPECT_TRUE(IsOn("ON"));
    EXPECT_TRUE(IsOn("onward"));
    EXPECT_FALSE(IsOn("o"));
    EXPECT_FALSE(IsOn("off"));
    EXPECT_TRUE(IsYes("YES"));
    EXPECT_TRUE(IsYes("yesterday"));
    EXPECT_FALSE(IsYes("y"));
    // The switches are stored as text and judged when asked, so AUTOCONNECT=y is kept and yet
    // doesn't count as yes.
    WriteIni("[MRX3270]\nAUTOCONNECT=y\nBEEP=ONWARD\nEXITONCLOSE=Yes\nBUTTON LINE 1=0\n"
             "BUTTON LINE 2=3\nYALENULLS=offish\n");
    ReadAllSettings("");
    EXPECT_FALSE(IsYes(Settings.autoConnect));
    EXPECT_TRUE(IsOn(Settings.beep));
    EXPECT_TRUE(IsYes(Settings.exitOnClose));
    EXPECT_FALSE(IsOn(Settings.yaleNulls));
    EXPECT_EQ(Settings.buttonLine1, 0);
    EXPECT_EQ(Settings.buttonLine2, 3);
}

TEST_F(SettingsTest, FontSection) {
    // Read before this test writes an INI file, these are the built-in font values. A negative
    // height gives the size of the characters in pixels.
    ReadAllSettings("");
    EXPECT_EQ(Settings.font.lfHeight, -12);
    EXPECT_EQ(Settings.font.lfWeight, 400);
    EXPECT_EQ(Settings.font.lfItalic, 0);
    EXPECT_EQ(Settings.font.lfCharSet, 0);
    EXPECT_EQ(Settings.font.lfFaceName, "Fixedsys");
    // Not all keys are read as numbers. Height, width and weight are, but charset is the value of
    // its one byte, so \xff gives 255 and not -1, and pitch=1 gives the character '1', not the
    // number 1.
    WriteIni("[fontdata]\nheight=-16\nwidth=8\nweight=700\nitalic=0\ncharset=\xff\npitch=1\n"
             "fontname=IBM 3270\n");
    ReadAllSettings("");
    EXPECT_EQ(Settings.font.lfHeight, -16);
    EXPECT_EQ(Settings.font.lfWidth, 8);
    EXPECT_EQ(Settings.font.lfWeight, 700);
    EXPECT_EQ(Settings.font.lfItalic, 1); // only a value starting with 9 is upright
    EXPECT_EQ(Settings.font.lfCharSet, 255);
    EXPECT_EQ(Settings.font.lfPitchAndFamily, '1');
    EXPECT_EQ(Settings.font.lfOutPrecision, 0);
    EXPECT_EQ(Settings.font.lfFaceName, "IBM 3270");
}

} // namespace

namespace {

// IBM-DYNAMIC takes its alternate size from rows and columns; a size out of
// bounds is reported and 24 x 80 used. Every other type has the size its
// model names.
TEST_F(SettingsTest, TerminalModelsAndTheDynamicSize) {
    // The sizes stand on both sides of the limits: 62 * 160 = 9920 cells fit, 100 * 200 = 20000
    // exceed 16383, and 20 rows are fewer than 24. The last member is the exact log line expected,
    // or null where there is none to look for.
    const struct {
        const char* ini;
        int alternateRows, alternateColumns;
        bool fixed, extended, colour;
        const char* logged;
    } cases[] = {
        {"termtype=IBM-DYNAMIC\nrows=62\ncolumns=160\n", 62, 160, false, true, true, nullptr},
        {"termtype=ibm-dynamic\nrows=20\ncolumns=80\n", 24, 80, false, true, true,
         "rows=20 columns=80: a dynamic screen needs at least 24 rows and 80 columns; 24 x 80 "
         "is used"},
        {"termtype=IBM-DYNAMIC\nrows=100\ncolumns=200\n", 24, 80, false, true, true,
         "rows=100 columns=200: a dynamic screen holds at most 16383 cells; 24 x 80 is used"},
        {"termtype=IBM-3278-5\n", 27, 132, false, false, false, nullptr},
        {"termtype=IBM-3279-3-E\n", 32, 80, false, true, true, nullptr},
        {"termtype=IBM-3278-4\n", 43, 80, true, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(std::string("[MRX3270]\n") + c.ini);
        ResetAllState();
        ReadAllSettings("");
        EXPECT_EQ(Terminal.model.alternateRows, c.alternateRows);
        EXPECT_EQ(Terminal.model.alternateColumns, c.alternateColumns);
        EXPECT_EQ(Terminal.model.fixedSize, c.fixed);
        EXPECT_EQ(Terminal.model.extended, c.extended);
        EXPECT_EQ(Terminal.model.colour, c.colour);
        // A fixed model starts at its alternate size. The others start at 24 rows and hold the
        // larger size in reserve: IBM-3278-5 has 27 x 132 as its alternate but starts at 24.
        EXPECT_EQ(Screen.ScreenRows, c.fixed ? c.alternateRows : 24);
        // A null text skips the search. Otherwise the whole line must match, so the wording of the
        // message is part of the check.
        const bool logged = c.logged && std::find(MessageLog.lines.begin(), MessageLog.lines.end(),
                                                  c.logged) != MessageLog.lines.end();
        EXPECT_EQ(logged, c.logged != nullptr);
    }
}

} // namespace
