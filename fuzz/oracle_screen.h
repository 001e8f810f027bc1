// A second model of the 3270 screen, written for the fuzz harness only: one
// byte and one position at a time, no tables of handlers, no fast paths,
// each order as the 3270 data stream describes it. Fed the same records as
// the program, it must end each record with the same characters,
// attributes, cursor and buffer address, and expect the same Read Buffer
// reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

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
    // Whether the field of position p is protected (no field: unprotected).
    bool ProtectedAt(int p) const;
    int Next(int p) const;

    int size = 0;
    std::vector<std::uint8_t> chars, attrs;
    int cursor = 0;
    int bufferAddress = 0;
    std::uint8_t lastAid = 0;

    std::vector<std::uint8_t> lastRecord;
    bool applied = false;            // a record since the last comparison
    bool comparable = true;          // false: the program did what the oracle leaves out
    std::vector<std::uint8_t> reply; // the Read Buffer reply expected: its first replyLength bytes
    std::size_t replyLength = 0;
    bool replyExpected = false;
    // Whether characters at attribute positions may not hold their display
    // class yet (a screen taken over); else only fields started since need it.
    bool displayClassesStale = true;
    std::vector<int> startedFields;
    // Work buffers, kept from record to record.
    std::vector<char> characterFollows;
};

} // namespace fuzz
