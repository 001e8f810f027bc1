// A second model of the 3270 screen, written for the fuzz harness only: one
// byte and one position at a time, no tables of handlers, no fast paths,
// each order as the 3270 data stream describes it. Fed the same records as
// the program, it must end each record with the same characters,
// attributes, cursor and buffer address, and expect the same Read Buffer
// reply.
#pragma once

#include "oracle_extended.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// One data byte of a reply at 'out': 0xFF goes out doubled, as IAC IAC.
// Returns where the next byte goes.
inline std::uint8_t* PutReplyByte(std::uint8_t* out, std::uint8_t b) {
    *out++ = b;
    if (b == 0xFF) *out++ = 0xFF;
    return out;
}

// A reply as it goes to the host, in room kept from reply to reply: each
// reply is written one byte at a time between Open, which makes room for
// the most it can take, and Close.
class OracleReply {
  public:
    // Where the next byte goes, with room for 'most' data bytes, each doubled.
    std::uint8_t* Open(std::size_t most) {
        if (room.size() < used + 2 * most) room.resize(used + 2 * most);
        limit = used + 2 * most;
        return room.data() + used;
    }
    // The bytes up to 'end' are the reply's.
    void Close(const std::uint8_t* end);
    void Clear() { used = 0; }
    std::size_t size() const { return used; }
    const std::uint8_t* data() const { return room.data(); }
    std::uint8_t operator[](std::size_t i) const { return room[i]; }

  private:
    std::vector<std::uint8_t> room;
    std::size_t used = 0;
    std::size_t limit = 0;
};

class OracleScreen {
  public:
    // Takes over the program's screen as it stands (after keys, at the start).
    void CopyFromProgram();
    // What entering 3270 mode does: an empty screen, no AID yet.
    void Entered3270Mode();
    // Applies one record; afterwards Compare says whether the program agrees.
    void Apply(const std::uint8_t* record, std::size_t size);
    // Aborts when the program's screen differs, or when 'sent' does not begin
    // with the reply the last record asked for. Does nothing if no record was
    // applied since the last call.
    void CompareWithProgram(const std::vector<std::uint8_t>& sent, const char* where);

  private:
    // The one step of every write: data bytes and orders.
    void Write(std::uint8_t command, std::uint8_t wcc, const std::uint8_t* data, std::size_t size);
    void EraseAllUnprotected();
    void ReadBuffer();
    bool IsAttribute(int p) const;
    // The first attribute position at or after p, or size: zero words of
    // the attribute plane are passed over eight positions at a time.
    int NextAttribute(int p) const;
    // The last attribute position at or before p, or -1, passing over zero
    // words the same way.
    int PreviousAttribute(int p) const;
    // The last position holding a character from p up to the next
    // attribute or the end of the screen, or -1.
    int LastCharacterOfStretch(int p) const;
    // Whether the field of position p is protected (no field: unprotected).
    bool ProtectedAt(int p) const;
    int Next(int p) const;
    // One command record: a write, a read or Write Structured Field.
    void Command(const std::uint8_t* record, std::size_t size);

    // The extended data stream (oracle_extended.cpp).
    void CopyExtendedFromProgram();
    void EraseExtended();
    void SelectSize(bool alternate);
    void ExtendedField(bool modify, const std::uint8_t* pairs, std::size_t count);
    void StructuredFields(const std::uint8_t* data, std::size_t size);
    bool Tn3270eData(const std::uint8_t*& record, std::size_t& size);
    // Each writes one part of a reply at 'out' and returns where it ends.
    std::uint8_t* AppendAddress(std::uint8_t* out, int p) const;
    std::uint8_t* AppendFieldStart(std::uint8_t* out, int p) const;
    std::uint8_t* AppendCharacter(std::uint8_t* out, int p, std::uint8_t c);
    // The first disagreement on the extended attributes, or nothing.
    std::string CompareExtended();

    int size = 0;
    std::vector<std::uint8_t> chars, attrs;
    int cursor = 0;
    int bufferAddress = 0;
    std::uint8_t lastAid = 0;
    OracleExtended ext;
    std::vector<OracleCell> programCells; // the program's, read for each comparison

    std::vector<std::uint8_t> lastRecord;
    bool applied = false;            // a record since the last comparison
    bool comparable = true;          // false: the program did what the oracle leaves out
    OracleReply reply; // the Read Buffer reply expected, if any
    bool replyExpected = false;
    bool replyUnknown = false;             // a reply asked for that the oracle does not model
    std::vector<std::uint8_t> replyHeader; // TN3270E: the header of a reply
    // Whether characters at attribute positions may not hold their display
    // class yet (a screen taken over); else only fields started or changed
    // since need it.
    bool displayClassesStale = true;
    std::vector<int> changedFields;
};

} // namespace fuzz
