// A TN3270E session on the program's one connection: the option and its
// subnegotiation, then every record with its header both ways, the system
// screen of the SSCP-LU session, BIND and UNBIND, responses and the keys
// that become Telnet commands.
#pragma once

#include "telnet/tn3270e_negotiation.h"

#include <cstdint>
#include <string>

struct Tn3270eSessionState {
    tn3270e::Negotiation negotiation;
    bool offered = false;  // WILL TN3270E sent, negotiation running
    bool active = false;   // agreed: every record has a header
    bool declined = false; // given up for this connection: DO is answered WONT
    std::uint16_t sendSequence = 0;
    bool systemScreen = false; // the screen shows SSCP-LU output
    int inputStart = 0;        // where the operator's text starts on the system screen
    bool nvtView = false;      // NVT-DATA shown as line mode
};
extern Tn3270eSessionState Tn3270e;

// What the user asked for: from the settings at connect time.
struct Tn3270eWish {
    bool enabled = true;
    std::string deviceType = "IBM-3278-2";
    std::string luName;
};
void SetTn3270eWish(const Tn3270eWish& wish);
// The device type RFC 2355 allows for a terminal type: IBM-3278-n[-E] or
// IBM-DYNAMIC. The 3279 names of plain TN3270 become the 3278 ones (colour
// is reported by query, not by name), a name cut short its model's.
std::string Tn3270eDeviceType(const std::string& termType);

// The option commands for TN3270E; false for any other option.
bool AnswerTn3270eOption(int socket, std::uint8_t command, std::uint8_t option);
// body: the bytes after IAC SB TN3270E up to IAC SE, undoubled.
void Tn3270eSubnegotiation(int socket, const std::uint8_t* body, std::size_t length);
// A whole record (after IAC EOR), header first.
void Tn3270eRecord(int socket, const std::uint8_t* start, const std::uint8_t* end);

bool Tn3270eFunctionAgreed(tn3270e::Function f);
// The header an outbound record starts with, written at out; the sequence
// number is counted for 3270-DATA when RESPONSES is agreed.
void WriteOutboundHeader(std::uint8_t* out);
// ATTN and SysReq as Telnet commands; false when plain TN3270 rules apply.
bool SendTn3270eAttention(int socket);
bool SendTn3270eSysReq(int socket);
// A typed line in NVT mode, as an NVT-DATA record.
int SendNvtRecord(int socket, const std::string& line);

void ResetTn3270e(); // on close and for a new run
