// The real program with its window on the offscreen platform, 8 x 16 cells,
// a socket pair standing in for the host connection, a WIN.INI beside the
// INI file and, on request, a fake "lp" first on PATH.
#pragma once

#include "support/program_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& text);
Bytes operator+(Bytes a, const Bytes& b);

class HostPrintTest : public ProgramTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // One transparent write: the bytes after the signature.
    int Write(const Bytes& data, int bufferAddress = 0);
    // Everything the program has sent to the host so far.
    Bytes Received();
    void WriteSystemProfile(const std::string& text);

    // Puts a fake lp first on PATH; it records its arguments (one a line)
    // and the bytes of the file it was given in lpDirectory.
    void InstallFakeLp(int exitStatus = 0);
    // PATH without any lp.
    void HideLp();
    bool WaitForSpooling();
    std::string LpArguments() const;
    std::string LpData() const;

    // The text of CharBuffer row r.
    std::string Row(int r) const;

    int hostSide = -1;
    int programSide = -1;
    std::string lpDirectory;
    std::string savedPath;
};

std::string ReadFileText(const std::string& path);
