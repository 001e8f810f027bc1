// The Telnet reader fed block by block, its replies read from the other end
// of a socket pair, the records it delivers collected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // One received block, as ReadSocket hands it on (a 0 behind it).
    void Feed(const std::string& block);
    // Everything the reader has sent since the last call.
    std::string Replies();
    // MessageLog lines added since SetUp.
    std::vector<std::string> NewLines() const;

    int program = -1; // the reader's socket
    int peer = -1;
    std::vector<std::string> records;
};

std::string Bytes(std::initializer_list<int> bytes);
