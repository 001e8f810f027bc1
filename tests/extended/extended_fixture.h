// A terminal of a chosen type whose host end is a socket pair: records are
// fed to the interpreter, and what the terminal sends is read back.
#pragma once

#include "display/inbound_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::initializer_list<int> list);
Bytes Cat(std::initializer_list<Bytes> parts);

class ExtendedTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the terminal one of the given type (default size until the host asks).
    void Use(const std::string& type, int rows = 24, int columns = 80);
    int Feed(const Record& record);
    int FeedBytes(const Bytes& record);
    // Everything the terminal has sent since the last call.
    Bytes Sent();
    std::vector<std::string> Log() const;
    void ClearLog();

    int pair[2] = {-1, -1};
};

// A Write Structured Field record holding the given fields.
Record Wsf(std::initializer_list<Bytes> fields);
// One structured field with its length in front.
Bytes Field(std::initializer_list<int> idAndData);
