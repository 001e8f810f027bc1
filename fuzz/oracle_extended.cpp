// The oracle's extended data stream: screen sizes, SA/SFE/MF, Write
// Structured Field, the reply modes of Read Buffer and TN3270E's header on
// 3270-DATA records; the rest of the oracle is in oracle_screen.cpp.
#include "oracle_extended.h"
#include "oracle_screen.h"

#include "core/code_tables.h"
#include "core/extended_attributes.h"
#include "core/screen_model.h"
#include "core/terminal_model.h"
#include "telnet/tn3270e_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace fuzz {

bool SetOracleCellAttribute(OracleCell& cell, std::uint8_t type, std::uint8_t value) {
    switch (type) {
    case 0x00:
        cell = {};
        return true;
    case 0x41:
        cell.highlight = value;
        return true;
    case 0x42:
        cell.foreground = value;
        return true;
    case 0x43:
        cell.characterSet = value;
        return true;
    case 0x45:
        cell.background = value;
        return true;
    default:
        return false;
    }
}

std::uint8_t OracleCellAttribute(const OracleCell& cell, std::uint8_t type) {
    switch (type) {
    case 0x41:
        return cell.highlight;
    case 0x42:
        return cell.foreground;
    case 0x43:
        return cell.characterSet;
    case 0x45:
        return cell.background;
    default:
        return 0;
    }
}

// Validation and outlining keep only the bits that mean something.
bool SetOracleFieldAttribute(OracleField& field, std::uint8_t type, std::uint8_t value) {
    switch (type) {
    case 0x41:
        field.highlight = value;
        return true;
    case 0x42:
        field.foreground = value;
        return true;
    case 0x43:
        field.characterSet = value;
        return true;
    case 0x45:
        field.background = value;
        return true;
    case 0xC1:
        field.validation = value & 0x07;
        return true;
    case 0xC2:
        field.outline = value & 0x0F;
        return true;
    default:
        return false;
    }
}

void OracleScreen::CopyExtendedFromProgram() {
    ReadProgramCells(ext.cells, size);
    ReadProgramFields(ext.fields, size);
    ext.replyMode = static_cast<std::uint8_t>(Extended.replyMode);
    ext.replyTypes.assign(Extended.replyTypes.begin(),
                          Extended.replyTypes.begin() + Extended.replyTypeCount);
}

void OracleScreen::EraseExtended() {
    // All zero bytes are the defaults of both: cleared in place.
    static_assert(std::is_trivially_copyable_v<OracleCell> &&
                  std::is_trivially_copyable_v<OracleField>);
    if (ext.cells.size() < PlaneSize) ext.cells.resize(PlaneSize);
    if (ext.fields.size() < PlaneSize) ext.fields.resize(PlaneSize);
    const auto n = static_cast<std::size_t>(size);
    std::memset(static_cast<void*>(ext.cells.data()), 0, n * sizeof(OracleCell));
    std::memset(static_cast<void*>(ext.fields.data()), 0, n * sizeof(OracleField));
    ext.current = {};
}

// Erase/Write takes the default 24 x 80, Erase/Write Alternate the type's
// alternate size; the basic types keep their one size.
void OracleScreen::SelectSize(bool alternate) {
    const TerminalModel& m = Terminal.model;
    if (m.fixedSize) return;
    size = alternate ? m.alternateRows * m.alternateColumns : 24 * 80;
}

// SFE starts a field at BA with default extended attributes (and without a
// C0 pair an unprotected, normal one); MF changes the field whose attribute
// is at BA and does nothing elsewhere. Both move BA one position on when
// they act.
void OracleScreen::ExtendedField(bool modify, const std::uint8_t* pairs, std::size_t count) {
    const int at = bufferAddress;
    const auto i = static_cast<std::size_t>(at);
    if (!modify) {
        attrs[i] = 0xC0;
        chars[i] = 0;
        ext.fields[i] = {};
        ext.cells[i] = {};
    } else if (!IsAttribute(at)) {
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t type = pairs[2 * k], value = pairs[2 * k + 1];
        if (type == 0xC0)
            attrs[i] = static_cast<std::uint8_t>(0xC0 | (value & 0x3F));
        else
            SetOracleFieldAttribute(ext.fields[i], type, value); // unknown types are skipped
    }
    bufferAddress = Next(at);
}

// A WSF record: structured fields one after another, each with its length
// (0: the rest of the record); a bad length ends the record.
void OracleScreen::StructuredFields(const std::uint8_t* data, std::size_t n) {
    const TerminalModel& m = Terminal.model;
    if (!m.extended && m.fixedSize) return; // a basic type ignores WSF
    std::size_t at = 0;
    while (at < n) {
        const std::size_t left = n - at;
        if (left < 3) return;
        std::size_t length = static_cast<std::size_t>(data[at] << 8 | data[at + 1]);
        if (length == 0) length = left;
        if (length < 3 || length > left) return;
        const std::uint8_t id = data[at + 2];
        const std::uint8_t* body = data + at + 3;
        const std::size_t bodyLength = length - 3;
        at += length;
        if (id == 0x01 && m.extended && bodyLength >= 2) { // Read Partition
            const std::uint8_t partition = body[0], type = body[1];
            if ((type == 0x02 || (type == 0x03 && bodyLength >= 3)) && partition == 0xFF)
                replyUnknown = true; // Query Replies: not modelled, the screen stays
            else if (type == 0xF2 && partition == 0x00)
                ReadBuffer();
            else if ((type == 0xF6 || type == 0x6E) && partition == 0x00)
                replyUnknown = true; // Read Modified: the screen stays
        } else if (id == 0x03) { // Erase/Reset: the size by its flag, field reply mode
            const bool alternate = bodyLength >= 1 && (body[0] & 0x80);
            Write(alternate ? 0x7E : 0xF5, 0x00, nullptr, 0);
            ext.replyMode = 0;
            ext.replyTypes.clear();
        } else if (id == 0x09) { // Set Reply Mode
            if (bodyLength < 2 || body[0] != 0x00 || body[1] > 0x02) continue;
            ext.replyMode = body[1];
            ext.replyTypes.clear();
            if (ext.replyMode != 2) continue;
            for (std::size_t k = 2; k < bodyLength; ++k) {
                const std::uint8_t type = body[k];
                const bool characterType =
                    type == 0x41 || type == 0x42 || type == 0x43 || type == 0x45;
                bool seen = false;
                for (std::uint8_t t : ext.replyTypes)
                    seen = seen || t == type;
                if (characterType && !seen) ext.replyTypes.push_back(type);
            }
        } else if (id == 0x40) { // Outbound 3270DS: a write for partition 0 as if alone
            if (bodyLength < 2 || body[0] != 0x00) continue;
            const std::uint8_t c = body[1];
            if (c == 0xF1 || c == 0x01 || c == 0xF5 || c == 0x05 || c == 0x7E || c == 0x0D ||
                c == 0x6F || c == 0x0F)
                Command(body + 1, bodyLength - 1);
        }
        // Every other structured field is skipped.
    }
}

// Under TN3270E only 3270-DATA records carry a 3270 command, after the
// header; one the program cannot carry out is refused whole. False when
// the record changes nothing the oracle knows.
bool OracleScreen::Tn3270eData(const std::uint8_t*& record, std::size_t& n) {
    if (n < 5) return false; // shorter than its header: ignored
    // Other data types, and the 3270 view coming back from NVT data, are
    // the TN3270E target's to check.
    if (record[0] != 0x00 || Tn3270e.nvtView) {
        comparable = false;
        return false;
    }
    record += 5;
    n -= 5;
    if (n == 0) return false;
    const std::uint8_t c = record[0];
    const bool read = c == 0x02 || c == 0xF2 || c == 0x06 || c == 0xF6 || c == 0x6E;
    const bool withWcc = c == 0x01 || c == 0xF1 || c == 0x05 || c == 0xF5 || c == 0x0D ||
                         c == 0x7E;
    const bool known = read || withWcc || c == 0xF3 || c == 0x11 || c == 0x0F || c == 0x6F;
    if (!known || (withWcc && n < 2)) return false;
    // A reply goes out as 3270-DATA, numbered when responses are agreed.
    const std::uint16_t sequence =
        Tn3270eFunctionAgreed(tn3270e::Function::Responses) ? Tn3270e.sendSequence : 0;
    replyHeader = {0x00, 0x00, 0x00, static_cast<std::uint8_t>(sequence >> 8),
                   static_cast<std::uint8_t>(sequence)};
    return true;
}

std::uint8_t* OracleScreen::AppendAddress(std::uint8_t* out, int p) const {
    // Screens beyond 4096 positions are addressed in 14-bit binary.
    if (size > 4096) {
        out = PutReplyByte(out, static_cast<std::uint8_t>(p >> 8 & 0x3F));
        return PutReplyByte(out, static_cast<std::uint8_t>(p & 0xFF));
    }
    out = PutReplyByte(out, AddressCode[(p >> 6) & 0x3F]);
    return PutReplyByte(out, AddressCode[p & 0x3F]);
}

// Field mode sends SF and the field attribute; the extended modes send SFE
// with the field attribute and every extended attribute not at its default.
std::uint8_t* OracleScreen::AppendFieldStart(std::uint8_t* out, int p) const {
    const std::uint8_t attribute = AddressCode[attrs[static_cast<std::size_t>(p)] & 0x3F];
    if (ext.replyMode == 0) {
        out = PutReplyByte(out, 0x1D);
        return PutReplyByte(out, attribute);
    }
    const OracleField& f = ext.fields[static_cast<std::size_t>(p)];
    const std::uint8_t pairs[6][2] = {{0x41, f.highlight},  {0x42, f.foreground},
                                      {0x43, f.characterSet}, {0x45, f.background},
                                      {0xC1, f.validation}, {0xC2, f.outline}};
    std::uint8_t count = 1;
    for (const auto& pair : pairs)
        if (pair[1] != 0) ++count;
    out = PutReplyByte(out, 0x29);
    out = PutReplyByte(out, count);
    out = PutReplyByte(out, 0xC0);
    out = PutReplyByte(out, attribute);
    for (const auto& pair : pairs)
        if (pair[1] != 0) {
            out = PutReplyByte(out, pair[0]);
            out = PutReplyByte(out, pair[1]);
        }
    return out;
}

// A character: in character mode first an SA for each listed type whose
// value differs from the last one said (nulls say nothing); GE before a
// character of the APL set unless character mode reports the set.
std::uint8_t* OracleScreen::AppendCharacter(std::uint8_t* out, int p, std::uint8_t c) {
    const OracleCell& cell = ext.cells[static_cast<std::size_t>(p)];
    bool setReported = false;
    if (ext.replyMode == 2)
        for (std::uint8_t type : ext.replyTypes) {
            setReported = setReported || type == 0x43;
            const std::uint8_t value = OracleCellAttribute(cell, type);
            if (value == OracleCellAttribute(ext.announced, type)) continue;
            out = PutReplyByte(out, 0x28);
            out = PutReplyByte(out, type);
            out = PutReplyByte(out, value);
            SetOracleCellAttribute(ext.announced, type, value);
        }
    if (cell.characterSet == 0xF1 && !setReported) out = PutReplyByte(out, 0x08);
    return PutReplyByte(out, CodeTables.AsciiToEbcdic[c]);
}

namespace {
std::string Hex4(const OracleCell& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x", c.highlight, c.foreground,
                  c.background, c.characterSet);
    return text;
}
} // namespace

std::string OracleScreen::CompareExtended() {
    // The program's cells are the same bytes: compared where they lie, and
    // read out only to say where they differ.
    const auto n = static_cast<std::size_t>(size);
    if (std::memcmp(Extended.cells.data(), ext.cells.data(), n * sizeof(OracleCell))) {
        ReadProgramCells(programCells, size);
        for (int p = 0; p < size; ++p) {
            const auto i = static_cast<std::size_t>(p);
            if (!(programCells[i] == ext.cells[i]))
                return "oracle: character attributes of cell " + std::to_string(p) + " are " +
                       Hex4(programCells[i]) + ", expected " + Hex4(ext.cells[i]);
        }
    }
    // Fields count at attribute positions only: where all the records are
    // the same bytes, so are those.
    if (std::memcmp(Extended.fields.data(), ext.fields.data(), n * sizeof(OracleField)))
        for (int p = NextAttribute(0); p < size; p = NextAttribute(p + 1))
            if (!(ProgramField(p) == ext.fields[static_cast<std::size_t>(p)]))
                return "oracle: extended attributes of the field at " + std::to_string(p) +
                       " differ";
    if (static_cast<std::uint8_t>(Extended.replyMode) != ext.replyMode)
        return "oracle: reply mode " + std::to_string(int(Extended.replyMode)) + ", expected " +
               std::to_string(ext.replyMode);
    if (ext.replyMode == 2 &&
        !std::equal(Extended.replyTypes.begin(),
                    Extended.replyTypes.begin() + Extended.replyTypeCount,
                    ext.replyTypes.begin(), ext.replyTypes.end()))
        return "oracle: the character mode's attribute types differ";
    return {};
}

} // namespace fuzz
