/*
 * Turns calls into the bytes of a 3270 record, and terminal replies back into structures. The
 * writer methods append to one byte vector and return the writer, so call order is stream order: a
 * command first, then an address before whatever belongs there. Nothing tracks the current screen
 * position. The two parsers share no state with the writer; they walk a reply once and return
 * early, with defaults in place, when it is too short.
 */
#include "datastream.h"

#include <cstdio>

namespace demohost {

RecordWriter& RecordWriter::Command(std::uint8_t command, std::uint8_t wcc) {
    bytes_.push_back(command);
    bytes_.push_back(wcc);
    return *this;
}

RecordWriter& RecordWriter::SetAddress(int address) {
    bytes_.push_back(ORDER_SBA);
    AppendAddress(bytes_, address);
    return *this;
}

RecordWriter& RecordWriter::StartField(std::uint8_t attribute) {
    bytes_.push_back(ORDER_SF);
    bytes_.push_back(SixBitCode(attribute));
    return *this;
}

RecordWriter& RecordWriter::Text(std::string_view latin1) {
    AppendEbcdic(bytes_, latin1);
    return *this;
}

RecordWriter& RecordWriter::HostCode(std::uint8_t code) {
    bytes_.push_back(code);
    return *this;
}

RecordWriter& RecordWriter::InsertCursor() {
    bytes_.push_back(ORDER_IC);
    return *this;
}

RecordWriter& RecordWriter::ProgramTab() {
    bytes_.push_back(ORDER_PT);
    return *this;
}

RecordWriter& RecordWriter::RepeatToAddress(int stop, char c) {
    bytes_.push_back(ORDER_RA);
    AppendAddress(bytes_, stop);
    bytes_.push_back(ToEbcdic(static_cast<unsigned char>(c)));
    return *this;
}

RecordWriter& RecordWriter::EraseUnprotectedToAddress(int stop) {
    bytes_.push_back(ORDER_EUA);
    AppendAddress(bytes_, stop);
    return *this;
}

RecordWriter& RecordWriter::GraphicEscape(std::uint8_t code) {
    bytes_.push_back(ORDER_GE);
    bytes_.push_back(code);
    return *this;
}

RecordWriter& RecordWriter::StartFieldExtended(
    std::uint8_t attribute, std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> pairs) {
    bytes_.push_back(ORDER_SFE);
    // The count covers pairs, not bytes, and includes the XA_FIELD pair written below: two extra
    // pairs give 3, followed by six bytes.
    bytes_.push_back(static_cast<std::uint8_t>(pairs.size() + 1));
    bytes_.push_back(XA_FIELD);
    bytes_.push_back(SixBitCode(attribute));
    for (const auto& [type, value] : pairs) {
        bytes_.push_back(type);
        bytes_.push_back(value);
    }
    return *this;
}

RecordWriter& RecordWriter::SetAttribute(std::uint8_t type, std::uint8_t value) {
    bytes_.push_back(ORDER_SA);
    bytes_.push_back(type);
    bytes_.push_back(value);
    return *this;
}

RecordWriter& RecordWriter::Raw(std::initializer_list<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

RecordWriter& RecordWriter::Label(int row, int col, std::string_view text, std::uint8_t attribute) {
    // The attribute takes the position before the text, so row 0, column 0 cannot be used: it
    // would give address -1, outside 0..4095.
    SetAddress(At(row, col) - 1);
    StartField(attribute | ATTR_PROTECTED);
    return Text(text);
}

// For row 4, column 24 and length 30, the data covers 344..373, with attributes at 343 and 374.
int RecordWriter::Field(int row, int col, int length, std::uint8_t attribute,
                        std::string_view initial) {
    const int start = At(row, col);
    SetAddress(start - 1);
    StartField(attribute);
    // Longer text is cut, or it would run past the place of the closing attribute; shorter text
    // leaves the remaining positions unwritten.
    Text(initial.substr(0, static_cast<std::size_t>(length)));
    SetAddress(start + length);
    StartField(ATTR_PROTECTED);
    return start;
}

Bytes TransparentRecord(std::uint8_t replyMode, std::string_view ascii) {
    static constexpr std::uint8_t kHead[] = {
        CMD_WRITE, WCC_RESTORE_RESET_MDT, ORDER_SBA, 0x5D, 0x7F, ORDER_SBA, 0x00};
    Bytes record;
    record.reserve(sizeof kHead + 1 + ascii.size());
    for (std::uint8_t b : kHead)
        record.push_back(b);
    // Completes the second SBA as its low address byte. The text after it goes out without EBCDIC
    // conversion.
    record.push_back(replyMode);
    for (char c : ascii)
        record.push_back(static_cast<std::uint8_t>(c));
    return record;
}

namespace {

struct AidEntry {
    std::uint8_t aid;
    const char* name;
};

constexpr AidEntry kAidNames[] = {
    {AID_ENTER, "ENTER"},
    {AID_CLEAR, "CLEAR"},
    {AID_PA1, "PA1"},
    {AID_PA2, "PA2"},
    {AID_PA3, "PA3"},
    {AID_NONE, "READ-MODIFIED-REPLY"},
    {AID_TRANSPARENT, "TRANSPARENT-REPLY"},
};

// PF1..PF24 in order.
constexpr std::uint8_t kPfAids[24] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
                                      0xF9, 0x7A, 0x7B, 0x7C, 0xC1, 0xC2, 0xC3, 0xC4,
                                      0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C};

} // namespace

int PfNumber(std::uint8_t aid) {
    for (int i = 0; i < 24; ++i)
        if (kPfAids[i] == aid) return i + 1;
    return 0;
}

std::string AidName(std::uint8_t aid) {
    if (const int pf = PfNumber(aid)) return "PF" + std::to_string(pf);
    for (const AidEntry& e : kAidNames)
        if (e.aid == aid) return e.name;
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", aid);
    return text;
}

bool IsShortAid(std::uint8_t aid) {
    return aid == AID_CLEAR || aid == AID_PA1 || aid == AID_PA2 || aid == AID_PA3;
}

AidRecord ParseAidRecord(const Bytes& record) {
    AidRecord r;
    if (record.empty()) return r;
    r.aid = record[0];
    // A reply with only an AID, as Clear sends, ends here: cursor stays -1 and fields stays empty.
    if (record.size() < 3) return r;
    r.cursor = DecodeAddress(record[1], record[2]);
    std::size_t i = 3;
    while (i < record.size()) {
        if (record[i] == ORDER_SBA) {
            if (i + 2 >= record.size()) break; // address cut short: nothing more to read
            // The field is recorded before any data is seen, so one the user emptied still
            // appears, with no bytes. C5 D8 decodes to 5 * 64 + 24 = 344.
            r.fields.push_back({DecodeAddress(record[i + 1], record[i + 2]), {}});
            i += 3;
            continue;
        }
        if (r.fields.empty()) r.fields.push_back({-1, {}}); // unformatted screen text
        r.fields.back().data.push_back(record[i]);
        ++i;
    }
    return r;
}

BufferImage ParseReadBuffer(const Bytes& record, int rows) {
    BufferImage image;
    // rows must be positive, as size is the divisor for field starts.
    const int size = rows * kColumns;
    image.rows.assign(static_cast<std::size_t>(rows), std::string(kColumns, ' '));
    if (record.empty()) return image;
    image.aid = record[0];
    if (record.size() < 3) return image;
    image.cursor = DecodeAddress(record[1], record[2]);
    Bytes fieldBytes;
    // Runs before the field count goes up, so the first SF closes nothing, and once more after the
    // loop for the last field. This keeps fieldTexts and fieldStarts at matching indexes.
    auto closeField = [&] {
        if (image.fields > 0)
            image.fieldTexts.push_back(PrintableText(fieldBytes.data(), fieldBytes.size()));
        fieldBytes.clear();
    };
    for (std::size_t i = 3; i < record.size(); ++i) {
        // Counts screen positions, not bytes: SF and its attribute are two bytes but occupy one
        // position.
        const int position = image.positions++;
        if (record[i] == ORDER_SF) {
            closeField();
            ++image.fields;
            // A field whose attribute sits in the last position starts at 0: with 24 rows, (1919 +
            // 1) % 1920.
            image.fieldStarts.push_back((position + 1) % size);
            ++i; // the attribute byte
            continue;
        }
        if (image.fields > 0) fieldBytes.push_back(record[i]);
        if (position < size) {
            const std::string c = PrintableText(&record[i], 1);
            // A null gives no text and a non-ASCII character gives several UTF-8 bytes; both leave
            // a blank, so columns stay aligned.
            if (!c.empty() && c.size() == 1)
                image.rows[static_cast<std::size_t>(position / kColumns)]
                          [static_cast<std::size_t>(position % kColumns)] = c[0];
        }
    }
    closeField();
    return image;
}

} // namespace demohost
