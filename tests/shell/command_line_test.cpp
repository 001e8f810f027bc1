// Argument lists through the program's own parsing into the settings of the
// run, with an INI file that says otherwise.
#include "shell/command_line.h"

#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "support/program_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using CommandLineTest = ProgramTest;

// A host on the command line also turns automatic connection on and sets the INI port aside:
// "hostA" alone gives 23, not 992. A list that names no host keeps all three INI values.
TEST_F(CommandLineTest, HostPortAndOptionsReachTheSettings) {
    WriteIni("[MRX3270]\nHOSTNAME=inihost\nPORT=992\nAUTOCONNECT=no\ntermtype=IBM-3278-2\n");
    // A port of "0" or "x" falls back to the 992 of the INI file, while 70000 is cut to 16 bits:
    // 70000 - 65536 = 4464. After "--" a word that begins with a dash is a host.
    const struct {
        std::vector<std::string> arguments;
        const char* host;
        int port;
        const char* autoConnect;
        int rows;
    } cases[] = {
        {{}, "inihost", 992, "no", 24},
        {{"hostA"}, "hostA", 23, "yes", 24},
        {{"hostA", "2323"}, "hostA", 2323, "yes", 24},
        {{"hostA", "0"}, "hostA", 992, "yes", 24}, // the old form, exactly as before
        {{"hostA", "x"}, "hostA", 992, "yes", 24},
        {{"hostA", "70000"}, "hostA", 4464, "yes", 24},
        {{"hostA:2323"}, "hostA", 2323, "yes", 24},
        {{"[::1]:992"}, "::1", 992, "yes", 24},
        {{"[fe80::1]"}, "fe80::1", 23, "yes", 24},
        {{"fe80::1"}, "fe80::1", 23, "yes", 24}, // a bare IPv6 address has no port
        {{"--model", "4", "hostA"}, "hostA", 23, "yes", 43},
        {{"--model", "5"}, "inihost", 992, "no", 24}, // 27 x 132 only when the host asks
        {{"--model=3"}, "inihost", 992, "no", 32},
        {{"--", "-dash"}, "-dash", 23, "yes", 24},
        {{"--codepage", "273", "--lu", "LU1", "--tls", "h", "24"}, "h", 24, "yes", 24},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        const std::string label = testing::PrintToString(c.arguments);
        // The settings of a run mean something only for the outcome Run, so any other outcome
        // stops the test here with the parser's message.
        ASSERT_EQ(line.outcome, CommandLineOutcome::Run) << label << ": " << line.error;
        // Without the reset, values from the case before could stay and hide a setting that was
        // not read.
        ResetSettings();
        ReadAllSettings(line.run);
        EXPECT_EQ(Settings.hostName, c.host) << label;
        EXPECT_EQ(Settings.port, c.port) << label;
        EXPECT_EQ(Settings.autoConnect, c.autoConnect) << label;
        EXPECT_EQ(Screen.ScreenRows, c.rows) << label;
    }
    // The settings still hold the last case of the table, the one with --codepage, so that case
    // has to stay last.
    EXPECT_EQ(Settings.codePage, "273");
    ResetSettings();
    // Model 5 keeps 24 rows on the screen at first; its 27 x 132 size shows only as the alternate
    // size of the model.
    ReadAllSettings(ParseCommandLine({"--model", "5"}).run);
    EXPECT_EQ(Settings.termType, "IBM-3278-5");
    EXPECT_EQ(Terminal.model.alternateRows, 27);
    EXPECT_EQ(Terminal.model.alternateColumns, 132);
    // The INI file is not changed by options of one run.
    EXPECT_EQ(ReadIni(),
              "[MRX3270]\nHOSTNAME=inihost\nPORT=992\nAUTOCONNECT=no\ntermtype=IBM-3278-2\n");
}

// The look before the application is made answers as the full reading does:
// an option's value is no option of its own.
TEST_F(CommandLineTest, HelpAndVersionAreAskedAlikeByBothReadings) {
    // In "--cafile --help" the second word is the file name, so the outcome is Run. "--cafile=--x"
    // already carries its value, so the --version after it counts. Help wins even when --version
    // comes before it.
    const struct {
        std::vector<std::string> arguments;
        CommandLineOutcome outcome;
    } cases[] = {
        {{"host", "--help"}, CommandLineOutcome::Help},
        {{"--version", "--help"}, CommandLineOutcome::Help},
        {{"--version"}, CommandLineOutcome::Version},
        {{"s", "--cafile", "--help"}, CommandLineOutcome::Run},
        {{"--cafile", "--version", "h"}, CommandLineOutcome::Run},
        {{"--cafile=--x", "--version"}, CommandLineOutcome::Version},
        {{"--", "--help"}, CommandLineOutcome::Run},
    };
    for (const auto& c : cases) {
        const std::string label = testing::PrintToString(c.arguments);
        // Here Run means that neither help nor version was asked for.
        EXPECT_EQ(InformationRequest(c.arguments), c.outcome) << label;
        EXPECT_EQ(ParseCommandLine(c.arguments).outcome, c.outcome) << label;
    }
}

TEST_F(CommandLineTest, IniDirectoryComesBeforeTheVariable) {
    const std::string other = directory + "/other";
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    // The new directory holds no INI file, yet the path still points into it: the choice does not
    // depend on the file being there.
    ReadAllSettings(ParseCommandLine({"--ini", other}).run);
    EXPECT_EQ(Settings.iniPath, other + "/MRX3270.ini");
}

TEST_F(CommandLineTest, SessionOptionsReachTheSettings) {
    WriteIni("[MRX3270]\nLUNAME=INILU\nSECURITY=none\n");
    ReadAllSettings(ParseCommandLine({"--lu", "lu1", "--starttls", "--cafile", "ca.pem", "h"}).run);
    // The LU name is turned into capitals, and the options win over both the LUNAME and the
    // SECURITY of the INI file.
    EXPECT_EQ(Settings.luName, "LU1");
    EXPECT_EQ(Settings.security, Security::StartTls);
    EXPECT_EQ(Settings.caFile, "ca.pem");
    ResetSettings();
    // Without --lu the name from the INI file comes back, which also shows that options do not
    // outlast their own run.
    ReadAllSettings(ParseCommandLine({"--tls", "h"}).run);
    EXPECT_EQ(Settings.security, Security::Tls);
    EXPECT_EQ(Settings.port, DefaultPort(Security::Tls)); // no port given: the secure one
    EXPECT_EQ(Settings.luName, "INILU");
    ResetSettings();
    ReadAllSettings(ParseCommandLine({"--tls", "h", "23"}).run);
    // A port that is given wins over the default that goes with --tls.
    EXPECT_EQ(Settings.port, 23);
    // Nine characters are too many for an LU name, and the two security options exclude each
    // other. Both are errors of parsing, so no settings are read.
    EXPECT_EQ(ParseCommandLine({"--lu", "TOOLONGLU"}).outcome, CommandLineOutcome::Error);
    EXPECT_EQ(ParseCommandLine({"--starttls", "--tls"}).outcome, CommandLineOutcome::Error);
}

} // namespace
