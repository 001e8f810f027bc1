// Building outbound 3270 records (commands, WCC, orders) and taking apart
// what a terminal sends back (AID records, read replies).
#pragma once

#include "ebcdic.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demohost {

constexpr int kColumns = 80;

// Write commands (the EBCDIC forms hosts send over TN3270).
constexpr std::uint8_t CMD_WRITE = 0xF1, CMD_ERASE_WRITE = 0xF5, CMD_READ_BUFFER = 0xF2,
                       CMD_READ_MODIFIED = 0xF6, CMD_ERASE_WRITE_ALTERNATE = 0x7E,
                       CMD_WRITE_STRUCTURED_FIELD = 0xF3;
// Write control character: keyboard restore, reset MDT, alarm; 0xC0 keeps it a graphic code.
constexpr std::uint8_t WCC_RESTORE = 0xC2, WCC_RESTORE_RESET_MDT = 0xC3, WCC_RESTORE_ALARM = 0xC6;
// Orders.
constexpr std::uint8_t ORDER_SF = 0x1D, ORDER_SBA = 0x11, ORDER_IC = 0x13, ORDER_PT = 0x05,
                       ORDER_RA = 0x3C, ORDER_EUA = 0x12, ORDER_GE = 0x08, ORDER_SFE = 0x29,
                       ORDER_SA = 0x28;
// Extended attribute types and values.
constexpr std::uint8_t XA_FIELD = 0xC0, XA_HIGHLIGHT = 0x41, XA_FOREGROUND = 0x42,
                       XA_BACKGROUND = 0x45, XA_OUTLINE = 0xC2;
constexpr std::uint8_t HL_BLINK = 0xF1, HL_REVERSE = 0xF2, HL_UNDERSCORE = 0xF4,
                       HL_INTENSIFY = 0xF8;
constexpr std::uint8_t COLOUR_BLUE = 0xF1, COLOUR_RED = 0xF2, COLOUR_PINK = 0xF3,
                       COLOUR_GREEN = 0xF4, COLOUR_TURQUOISE = 0xF5, COLOUR_YELLOW = 0xF6,
                       COLOUR_WHITE = 0xF7;
// Field attribute bits (6-bit value, sent as its graphic code).
constexpr std::uint8_t ATTR_UNPROTECTED = 0x00, ATTR_PROTECTED = 0x20, ATTR_NUMERIC = 0x10,
                       ATTR_INTENSIFIED = 0x08, ATTR_NONDISPLAY = 0x0C, ATTR_MDT = 0x01;

// The bytes that start every transparent write: SBA 1919, SBA 0, then the
// reply mode (0x00 acknowledged at once, 0x01 answered by the next key).
constexpr std::uint8_t TRANSPARENT_ACK = 0x00, TRANSPARENT_REPLY = 0x01;

class RecordWriter {
  public:
    explicit RecordWriter(int rows) : rows_(rows) {}

    int Rows() const { return rows_; }
    int Size() const { return rows_ * kColumns; }
    static int At(int row, int col) { return row * kColumns + col; }

    RecordWriter& Command(std::uint8_t command, std::uint8_t wcc);
    RecordWriter& SetAddress(int address);            // SBA
    RecordWriter& StartField(std::uint8_t attribute); // SF
    RecordWriter& Text(std::string_view latin1);
    RecordWriter& HostCode(std::uint8_t code);         // one data byte as it is, 0x40 and above
    RecordWriter& InsertCursor();                      // IC
    RecordWriter& ProgramTab();                        // PT
    RecordWriter& RepeatToAddress(int stop, char c);   // RA
    RecordWriter& EraseUnprotectedToAddress(int stop); // EUA
    RecordWriter& GraphicEscape(std::uint8_t code);    // GE
    // SFE with the field attribute and (type, value) pairs.
    RecordWriter&
    StartFieldExtended(std::uint8_t attribute,
                       std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> pairs);
    RecordWriter& SetAttribute(std::uint8_t type, std::uint8_t value); // SA
    RecordWriter& Raw(std::initializer_list<std::uint8_t> bytes);

    // A protected text at (row, col), its attribute in the position before.
    RecordWriter& Label(int row, int col, std::string_view text,
                        std::uint8_t attribute = ATTR_PROTECTED);
    // An input field of 'length' positions starting at (row, col), closed by
    // a protected attribute behind it; returns its first data position.
    int Field(int row, int col, int length, std::uint8_t attribute, std::string_view initial = {});

    const Bytes& bytes() const { return bytes_; }

  private:
    int rows_;
    Bytes bytes_;
};

// A whole transparent write: command, WCC, signature, then ASCII text as is.
Bytes TransparentRecord(std::uint8_t replyMode, std::string_view ascii);

// AID bytes of the 3270 keyboard and of the replies to read commands.
constexpr std::uint8_t AID_ENTER = 0x7D, AID_CLEAR = 0x6D, AID_PA1 = 0x6C, AID_PA2 = 0x6E,
                       AID_PA3 = 0x6B, AID_NONE = 0x60, AID_TRANSPARENT = 0xE8,
                       AID_STRUCTURED_FIELD = 0x88;
// 1..24 for PF1..PF24, 0 for any other byte.
int PfNumber(std::uint8_t aid);
// "ENTER", "PF8", "CLEAR", ... or "0x.." for an unknown byte.
std::string AidName(std::uint8_t aid);
bool IsShortAid(std::uint8_t aid); // Clear and PA keys: no cursor, no data

// One field of a reply: the address of its first data position (-1 for the
// text of an unformatted screen) and its EBCDIC contents.
struct ReplyField {
    int address = -1;
    Bytes data;
};

struct AidRecord {
    std::uint8_t aid = 0;
    int cursor = -1; // -1 when the record carries none
    std::vector<ReplyField> fields;
};

// An AID record or Read Modified reply: AID, cursor, then SBA-led fields.
AidRecord ParseAidRecord(const Bytes& record);

// What a Read Buffer reply described, position by position.
struct BufferImage {
    std::uint8_t aid = 0;
    int cursor = -1;
    int positions = 0;                   // character and attribute positions received
    int fields = 0;                      // Start Field orders
    std::vector<std::string> rows;       // the text, attribute positions as blanks
    std::vector<int> fieldStarts;        // address of each field's first data position
    std::vector<std::string> fieldTexts; // printable contents of each field
};

BufferImage ParseReadBuffer(const Bytes& record, int rows);

} // namespace demohost
