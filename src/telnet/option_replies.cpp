/*
 * Turns each option request from the host into a reply and a change of session flags, looked up in
 * a fixed table. The reader calls the function for the command it read; the TN3270E session is
 * asked first, and otherwise the first matching row decides. The flags live in the shared
 * TelnetOptions and are already updated when the reader calls CheckModeSwitch after the answer.
 */
#include "telnet/option_replies.h"

#include "net/connection.h"
#include "telnet/telnet_bytes.h"
#include "telnet/telnet_reader.h"
#include "telnet/tn3270e_session.h"

using namespace telnet;

namespace {

// Lies outside 0 to 255, so no option byte can equal it; this is why OptionRule::option is an int.
constexpr int AnyOption = -1;
constexpr std::uint8_t NoReply = 0;

// One row per request; the first row that matches the command and option
// answers it. Every request is answered every time it arrives.
struct OptionRule {
    std::uint8_t received;
    int option;                   // AnyOption: every option without a row of its own
    std::uint8_t reply;           // sent with the same option; NoReply: none
    int TelnetOptionFlags::*flag; // set to value, when not null
    int value;
    bool leaves3270; // In3270 := 0 as well
};

// Within one command the AnyOption row must stay last, because the search stops at the first
// match. DO 0x18 hits the TTYPE row and gets WILL; DO 0x01 has no row of its own and gets WONT.
constexpr OptionRule OptionTable[] = {
    {DO, OPT_BINARY, WILL, &TelnetOptionFlags::LocalBinary, 1, false},
    {DO, OPT_TM, WILL, nullptr, 0, false},
    {DO, OPT_TTYPE, WILL, nullptr, 0, false},
    {DO, OPT_EOR, WILL, nullptr, 0, false},
    {DO, AnyOption, WONT, nullptr, 0, false},

    {DONT, OPT_BINARY, WONT, &TelnetOptionFlags::LocalBinary, 0, true},
    {DONT, OPT_ECHO, NoReply, nullptr, 0, false},
    {DONT, AnyOption, WONT, nullptr, 0, false},

    {WILL, OPT_BINARY, DO, &TelnetOptionFlags::RemoteBinary, 1, false},
    {WILL, OPT_ECHO, DO, nullptr, 0, false},
    {WILL, OPT_SGA, DO, &TelnetOptionFlags::RemoteSga, 1, false},
    {WILL, OPT_EOR, DO, nullptr, 0, false},
    {WILL, OPT_TM, NoReply, nullptr, 0, false},
    {WILL, AnyOption, DONT, nullptr, 0, false},

    {WONT, OPT_BINARY, DONT, &TelnetOptionFlags::RemoteBinary, 0, true},
    {WONT, OPT_SGA, DONT, &TelnetOptionFlags::RemoteSga, 0, false},
    {WONT, OPT_TM, NoReply, nullptr, 0, false},
    {WONT, AnyOption, DONT, nullptr, 0, false},
};

void Answer(int socket, std::uint8_t received, std::uint8_t option) {
    // True ends the matter here: no table reply and no flag change.
    if (AnswerTn3270eOption(socket, received, option)) return;
    for (const OptionRule& rule : OptionTable) {
        if (rule.received != received) continue;
        if (rule.option != AnyOption && rule.option != option) continue;
        if (rule.reply != NoReply) SendTelnetCommand(socket, rule.reply, option);
        if (rule.flag) TelnetOptions.*rule.flag = rule.value;
        // Set only by the rows for DONT BINARY and WONT BINARY; no row turns In3270 on.
        if (rule.leaves3270) TelnetOptions.In3270 = 0;
        return;
    }
}

} // namespace

void SendTelnetCommand(int socket, std::uint8_t command, std::uint8_t option) {
    const std::uint8_t bytes[3] = {IAC, command, option};
    SendData(socket, bytes, 3);
}

void AnswerDo(int socket, std::uint8_t option) {
    Answer(socket, DO, option);
}
void AnswerDont(int socket, std::uint8_t option) {
    Answer(socket, DONT, option);
}
void AnswerWill(int socket, std::uint8_t option) {
    Answer(socket, WILL, option);
}
void AnswerWont(int socket, std::uint8_t option) {
    Answer(socket, WONT, option);
}
