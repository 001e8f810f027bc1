/*
 * Plays the host for a terminal under test: records go to the interpreter with one end of a local
 * socket pair as its connection, and whatever the terminal sends is read from the other end. Small
 * builders turn integers into byte strings, structured fields and whole records. ResetAllState
 * runs before and after each test, and a test picks its model with Use before it feeds records.
 */
#include "extended/extended_fixture.h"

#include "core/screen_model.h"
#include "core/terminal_model.h"
#include "shell/message_log.h"
#include "shell/program_state.h"

#include <sys/socket.h>
#include <unistd.h>

Bytes B(std::initializer_list<int> list) {
    Bytes v;
    for (int b : list)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes v;
    for (const Bytes& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

void ExtendedTest::SetUp() {
    ResetAllState();
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
}

void ExtendedTest::TearDown() {
    ::close(pair[0]);
    ::close(pair[1]);
    ResetAllState();
}

void ExtendedTest::Use(const std::string& type, int rows, int columns) {
    const auto model = ParseTerminalType(type, rows, columns);
    ASSERT_TRUE(model.has_value()) << type;
    UseTerminalModel(*model);
    Screen.CellWidth = 9;
    Screen.CellHeight = 12;
}

int ExtendedTest::Feed(const Record& record) {
    return ::Feed(record, pair[0]);
}

int ExtendedTest::FeedBytes(const Bytes& record) {
    return ProcessInboundRecord(pair[0], record.data(), record.data() + record.size());
}

Bytes ExtendedTest::Sent() {
    Bytes bytes;
    std::uint8_t block[65536];
    ssize_t n;
    // MSG_DONTWAIT makes recv fail once the queue is empty, so a record without an answer gives an
    // empty result, not a hang.
    while ((n = ::recv(pair[1], block, sizeof block, MSG_DONTWAIT)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    return bytes;
}

std::vector<std::string> ExtendedTest::Log() const {
    return {MessageLog.lines.begin(), MessageLog.lines.end()};
}

void ExtendedTest::ClearLog() {
    MessageLog.lines.clear();
}

Bytes Field(std::initializer_list<int> idAndData) {
    // The length counts its own two bytes: data 01 FF 02 gives 00 05 in front.
    const int length = static_cast<int>(idAndData.size()) + 2;
    Bytes v = B({length >> 8, length & 0xFF});
    for (int b : idAndData)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

Record Wsf(std::initializer_list<Bytes> fields) {
    Record r{0xF3};
    for (const Bytes& f : fields)
        r.bytes.insert(r.bytes.end(), f.begin(), f.end());
    return r;
}
