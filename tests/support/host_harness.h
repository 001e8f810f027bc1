// Drives the real demohost binary: the process with its log, a raw TN3270
// client socket, and a small screen image to read the host's writes. The
// test has its own encoding tables, so it checks the host against a second,
// independent reading of the data stream.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t IAC = 0xFF, DONT = 0xFE, DO = 0xFD, WONT = 0xFC, WILL = 0xFB, SB = 0xFA,
                       SE = 0xF0, EOR = 0xEF, BRK = 0xF3;
constexpr std::uint8_t BINARY = 0x00, SGA = 0x03, TTYPE = 0x18, EOR_OPT = 0x19, TN3270E = 0x28;

std::uint8_t Ebcdic(char ascii); // printable ASCII only
char Ascii(std::uint8_t ebcdic); // '?' outside printable ASCII, ' ' for null
Bytes EbcdicText(const std::string& text);
Bytes Address(int address);
int DecodeAddress(std::uint8_t high, std::uint8_t low);

class HostProcess {
  public:
    explicit HostProcess(const std::vector<std::string>& args = {});
    ~HostProcess();
    bool Started() const { return port > 0; }
    // Everything logged so far on standard error.
    const std::string& Log();
    bool WaitForLog(const std::string& text, int timeoutMs = 3000);
    // SIGTERM; returns the exit status, or -1 when it did not end in time.
    int Stop();
    bool Running();

    int port = 0;
    int linePort = 0;
    int tlsPort = 0;

  private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int stderrFd_ = -1;
    std::string log_;
};

// What the client has read, Telnet taken apart.
class Client {
  public:
    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connect(int port);
    void Close();
    void SendRaw(const Bytes& bytes);
    void SendRecord(const Bytes& record); // 0xFF doubled, IAC EOR added
    // Reads until the condition holds, the peer closes or the time is up.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 3000);
    // The next record not yet taken; empty when none arrived in time.
    Bytes NextRecord(int timeoutMs = 3000);
    // Answers the host's negotiation as a TN3270 terminal until the first record.
    bool Negotiate(const std::string& terminalType = "IBM-3278-2");

    std::vector<std::pair<std::uint8_t, std::uint8_t>> options; // (verb, option) received
    std::vector<Bytes> subnegotiations;
    std::vector<Bytes> records;
    std::string text; // NVT data outside records
    bool closed = false;
    std::size_t taken = 0;

  private:
    void Parse(std::uint8_t b);
    int fd_ = -1;
    enum { Data, Iac, Verb, Sub, SubIac } state_ = Data;
    std::uint8_t verb_ = 0;
    Bytes sub_, record_;
    bool inRecords_ = false;
};

// The terminal side of a screen, enough to read the host's writes.
struct Screen {
    explicit Screen(int rows = 24) : rows(rows), chars(rows * 80, 0), attrs(rows * 80, -1) {}
    int Size() const { return rows * 80; }
    // Applies a write (Erase/Write or Write); false for any other record.
    bool Apply(const Bytes& record);
    std::string Row(int row) const;
    std::string Text() const; // every row, one line each
    // First data positions of the unprotected fields, in screen order.
    std::vector<int> InputFields() const;
    std::string FieldText(int start) const;
    int Attribute(int start) const { return attrs[(start + Size() - 1) % Size()]; }

    int rows;
    std::vector<std::uint8_t> chars; // EBCDIC, 0 for null
    std::vector<int> attrs;          // 6-bit attribute, -1 for a character position
    int cursor = 0;
    std::uint8_t wcc = 0;
};

// An AID record with the given fields typed (data start, text).
Bytes AidRecord(std::uint8_t aid, int cursor,
                const std::vector<std::pair<int, std::string>>& fields);

} // namespace hosttest
