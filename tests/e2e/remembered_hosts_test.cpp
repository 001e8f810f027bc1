// Sessions remembered across runs of the real program: each one started
// from the command line against a demo host, then the Host dialog of a new
// run lists them most recent first and fills the fields from a choice.
#include "support/host_process.h"

#include "core/remembered_hosts.h"
#include "dialogs/combo_support.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/dialogs.h"
#include "resources/dialog_templates.h"
#include "support/program_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using RememberedHostsTest = DialogsTest;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(RememberedHostsTest, CommandLineSessionsAreListedMostRecentFirstInTheNextRun) {
    DemoHostProcess first, second;
    ASSERT_GT(first.Port(), 0);
    ASSERT_GT(second.Port(), 0);
    for (DemoHostProcess* host : {&first, &second, &first}) {
        const std::string port = std::to_string(host->Port());
        // Stopped once the session is remembered, as a user would close it.
        const ProgramRun run = RunProgram(
            {"--ini", directory, "127.0.0.1:" + port}, {"QT_QPA_PLATFORM=offscreen"}, [&] {
                return FileText(IniPath()).find("host1=127.0.0.1," + port) != std::string::npos;
            });
        ASSERT_TRUE(run.stopped) << run.err;
    }
    const std::string one = std::to_string(first.Port()), two = std::to_string(second.Port());
    EXPECT_EQ(Ini("host1", "hosts"), "127.0.0.1," + one + ",,none");
    EXPECT_EQ(Ini("host2", "hosts"), "127.0.0.1," + two + ",,none"); // the repeat went first
    EXPECT_EQ(Ini("host3", "hosts"), "<missing>");

    // A new run, in this process: the Host dialog lists them and a choice fills the fields.
    ASSERT_TRUE(Start());
    DialogHook hook([&](plat::WindowHandle dialog) {
        EXPECT_EQ(ComboEntries(dialog, IDC_HOST_NAME).join('|').toStdString(),
                  "127.0.0.1:" + one + "|127.0.0.1:" + two);
        ASSERT_TRUE(ChooseComboEntry(dialog, IDC_HOST_NAME, 1));
        EXPECT_EQ(Text(dialog, IDC_HOST_NAME).toStdString(), "127.0.0.1");
        EXPECT_EQ(Text(dialog, IDC_PORT).toStdString(), two);
        ClickControl(dialog, plat::IDCANCEL);
    });
    EXPECT_EQ(RunHostDialog(), 0);
}

TEST_F(RememberedHostsTest, TenAreKeptAndBadEntriesLeftOut) {
    WriteIni("[hosts]\nhost1=good,992,LU1,tls\nhost2=bad,99999\nhost3=,23\nhost4=plain\n");
    std::vector<RememberedHost> hosts = ReadRememberedHosts(IniPath());
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(RememberedHostLabel(hosts[0]), "good:992 LU LU1 tls");
    EXPECT_EQ(RememberedHostLabel(hosts[1]), "plain:23");
    for (int i = 0; i < 12; ++i) {
        RememberedHost h;
        h.host = "h" + std::to_string(i);
        ASSERT_TRUE(RememberHost(h, IniPath()));
    }
    hosts = ReadRememberedHosts(IniPath());
    ASSERT_EQ(hosts.size(), RememberedHostRoom);
    EXPECT_EQ(hosts.front().host, "h11");
    EXPECT_EQ(hosts.back().host, "h2");
    RememberedHost v6;
    v6.host = "::1";
    EXPECT_EQ(RememberedHostLabel(v6), "[::1]:23");
}

} // namespace
