/*
 * Runs the real program for the print and graphics tests and plays the host and the print system
 * around it. Write hands bytes straight to ProcessTransparentData with one end of a socket pair,
 * and Received reads the answers at the other end. A shell script named lp records its arguments
 * and data in files, which the tests read back once WaitForSpooling finds no job running. PATH
 * belongs to the whole process, so SetUp saves it and TearDown puts it back.
 */
#include "hostprint_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/transparent.h"
#include "platform/drawing.h"
#include "platform/print_spool.h"
#include "platform/window.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The left side is taken by value, extended and moved out, so a long chain of + does not copy its
// temporaries again.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A file that does not exist reads as an empty string; tests use this to show that lp was never
// called.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void HostPrintTest::SetUp() {
    ProgramTest::SetUp();
    WriteIni(OlderIniFont);
    ASSERT_TRUE(Start());
    Screen.CellWidth = 8;
    Screen.CellHeight = 16;
    // Room for the whole 79 x 25 cell picture at 8 x 16.
    plat::MoveWindow(MainWindow.window, 0, 0, 700, 520, false);
    Pump();
    // Whatever start-up showed (the log's first lines) is not part of a picture.
    plat::FillRectangle(MainWindow.window, plat::GetClientRect(MainWindow.window),
                        Settings.colours.background);
    int pair[2];
    // Non-blocking ends let Received stop when nothing is left instead of waiting for more.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    programSide = pair[0];
    hostSide = pair[1];
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    lpDirectory = directory + "/lp";
    std::filesystem::create_directory(lpDirectory);
}

void HostPrintTest::TearDown() {
    // A fake lp still running writes into lpDirectory, so it gets time to end before the rest is
    // taken down.
    plat::WaitForSpoolJobs(5000);
    ::setenv("PATH", savedPath.c_str(), 1);
    ::close(programSide);
    ::close(hostSide);
    ProgramTest::TearDown();
}

int HostPrintTest::Write(const Bytes& data, int bufferAddress) {
    return ProcessTransparentData(programSide, bufferAddress, data.data(), data.size());
}

// Bytes read are gone from the socket: a second call returns only what has come since.
Bytes HostPrintTest::Received() {
    Bytes bytes;
    std::uint8_t block[4096];
    for (;;) {
        const ssize_t n = ::recv(hostSide, block, sizeof block, 0);
        if (n <= 0) break;
        bytes.insert(bytes.end(), block, block + n);
    }
    return bytes;
}

void HostPrintTest::WriteSystemProfile(const std::string& text) {
    std::ofstream(directory + "/WIN.INI", std::ios::binary) << text;
}

void HostPrintTest::InstallFakeLp(int exitStatus) {
    const std::string script = lpDirectory + "/lp";
    // The script appends, so the records of several calls add up within a test. It takes its last
    // argument as the file to print and complains on stderr whatever its exit status.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << lpDirectory
                          << "/args'\n"
                          << "for a in \"$@\"; do last=\"$a\"; done\n"
                          << "cat \"$last\" >> '" << lpDirectory << "/data'\n"
                          << "echo 'lp: printer on fire' >&2\n"
                          << "exit " << exitStatus << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("PATH", (lpDirectory + ":" + savedPath).c_str(), 1);
}

void HostPrintTest::HideLp() {
    ::setenv("PATH", (lpDirectory + "/none").c_str(), 1);
}

bool HostPrintTest::WaitForSpooling() {
    // Also true at once when no job was ever started, so tests check the recorded data or
    // arguments as well.
    return PumpUntil([] { return plat::RunningSpoolJobs() == 0; });
}

std::string HostPrintTest::LpArguments() const {
    return ReadFileText(lpDirectory + "/args");
}

std::string HostPrintTest::LpData() const {
    return ReadFileText(lpDirectory + "/data");
}

std::string HostPrintTest::Row(int r) const {
    const auto* start = Screen.CharBuffer.data() + r * Screen.ScreenColumns;
    return std::string(start, start + Screen.ScreenColumns);
}
