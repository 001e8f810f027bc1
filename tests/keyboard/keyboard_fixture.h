// A fresh 24 x 80 model in 3270 mode with a few helpers to lay out fields,
// read the planes back and capture the bytes sent on a socket pair.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct ScreenHelpers {
    // An attribute position with the 3270 attribute bits a, then text after it.
    static void Field(int p, std::uint8_t a, const std::string& text = "");
    static void Text(int p, const std::string& text);
    // n characters from p; nulls read as '_', DUP as '*', field mark as ';'.
    static std::string Chars(int p, int n);
    static bool Modified(int attribute);
    // A key or function as the keyboard would give it while unlocked.
    static void Press(std::uint16_t code);
    static void Press(const std::vector<std::uint16_t>& codes);
    static Bytes Address(int p);
    static Bytes Concat(std::initializer_list<Bytes> parts);
    // EBCDIC for the characters the tests type, so that expected bytes do not
    // depend on which code tables are loaded.
    static void InstallTestTranslation();
    // The standard test screen:
    //   0 protected (1..9)   10 unprotected (11..15)  16 protected (17..29)
    //  30 numeric (31..34)   35 protected (36..159)  160 unprotected (161..169)
    // 170 unprotected (171..1919)
    static void LayOutStandardScreen();
};

// A connected pair of sockets: the program's end and the host's.
struct SocketPair {
    SocketPair();
    ~SocketPair();
    // Everything the program has sent so far.
    Bytes Received() const;
    int program = -1;
    int host = -1;
};

class KeyboardTest : public ::testing::Test, public ScreenHelpers {
  protected:
    void SetUp() override;
    void TearDown() override;
    int Beeps() const;
    Bytes Received() const { return sockets.Received(); }

    SocketPair sockets;
    int socket = sockets.program;

  private:
    int beepsAtStart = 0;
};
