// The host's Telnet layer (RFC 854, 856, 885, 1091): a receive parser that
// keeps its state between reads, option negotiation that answers only
// changes of state (so two peers never loop), and record framing.
#pragma once

#include "ebcdic.h"

#include <array>
#include <cstdint>
#include <string>

namespace demohost::telnet {

// RFC 854 commands.
constexpr std::uint8_t IAC = 0xFF, DONT = 0xFE, DO = 0xFD, WONT = 0xFC, WILL = 0xFB, SB = 0xFA,
                       GA = 0xF9, BRK = 0xF3, SE = 0xF0, EOR = 0xEF;
// Options.
constexpr std::uint8_t BINARY = 0x00, ECHO = 0x01, SGA = 0x03, TTYPE = 0x18, EOR_OPTION = 0x19;
// RFC 1091 subnegotiation codes.
constexpr std::uint8_t TTYPE_IS = 0x00, TTYPE_SEND = 0x01;

// Longest subnegotiation kept; the rest of a longer one is dropped and reported.
constexpr std::size_t kMaxSubnegotiation = 256;

// What the parser found; the owner of the connection decides what it means.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void OnData(std::uint8_t byte) = 0;
    virtual void OnOption(std::uint8_t verb, std::uint8_t option) = 0;
    virtual void OnSubnegotiation(const Bytes& body) = 0;
    virtual void OnCommand(std::uint8_t command) = 0; // EOR, BRK, GA, NOP, ...
    virtual void OnProblem(const std::string& text) = 0;
};

struct Parser {
    enum class State { Data, Iac, Verb, Sub, SubIac } state = State::Data;
    std::uint8_t verb = 0;
    Bytes sub;
    bool subOverflow = false;
};

// Consumes bytes in any split; every byte value is acceptable.
void Feed(Parser& parser, const std::uint8_t* data, std::size_t length, Sink& sink);

// One side of one option (RFC 1143, simplified: a request already sent is
// remembered so that its acknowledgement is not answered again).
enum class Side : std::uint8_t { No, Yes, Asked };

struct Options {
    std::array<Side, 256> local{};  // we WILL
    std::array<Side, 256> remote{}; // peer WILL (we DO)
};

// Which options a service accepts on each side.
struct Policy {
    bool (*acceptLocal)(std::uint8_t option);
    bool (*acceptRemote)(std::uint8_t option);
};

// Sends our own request unless it is already in force or asked for.
void Request(Options& options, std::uint8_t verb, std::uint8_t option, std::string& out);
// Answers the peer's WILL/WONT/DO/DONT; returns true when a side changed.
bool Answer(Options& options, const Policy& policy, std::uint8_t verb, std::uint8_t option,
            std::string& out);

std::string OptionName(std::uint8_t option);
std::string VerbName(std::uint8_t verb);

// A 3270 record as it goes on the wire: 0xFF doubled, IAC EOR at the end.
void AppendRecord(std::string& out, const Bytes& record);
// Plain NVT text: 0xFF doubled, nothing appended.
void AppendText(std::string& out, std::string_view text);

} // namespace demohost::telnet
