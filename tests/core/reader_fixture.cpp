/*
 * Drives the Telnet reader without a network: blocks go in through Feed, replies come back over a
 * local socket pair, and records arrive through a tap that copies them into the test object. SetUp
 * opens the sockets and installs the tap; TearDown undoes both.
 */
#include "reader_fixture.h"

#include "core/message_log.h"
#include "telnet/telnet_reader.h"
#include "tn3270/protocol_state.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

void ReaderTest::SetUp() {
    ResetProtocolState();
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    program = fds[0];
    peer = fds[1];
    // The tap captures this, so TearDown has to remove it before the object goes away.
    SetInboundRecordTap([this](const std::uint8_t* start, const std::uint8_t* end) {
        records.emplace_back(reinterpret_cast<const char*>(start),
                             static_cast<std::size_t>(end - start));
    });
}

void ReaderTest::TearDown() {
    SetInboundRecordTap({});
    ::close(program);
    ::close(peer);
    ResetProtocolState();
}

void ReaderTest::Feed(const std::string& block) {
    std::vector<std::uint8_t> buffer(block.begin(), block.end());
    buffer.push_back(0);
    TelnetReader(program, buffer.data(), static_cast<int>(block.size()));
}

std::string ReaderTest::Replies() {
    std::string got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
        // An empty queue ends the loop too, since a non-waiting recv then returns -1.
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

std::vector<std::string> ReaderTest::NewLines() const {
    return {MessageLog.lines.begin(), MessageLog.lines.end()};
}
