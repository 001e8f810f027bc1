#include "tn3270/query_reply.h"

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t QueryReplyId = 0x81;

void Put16(Bytes& b, int value) {
    b.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    b.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint8_t CellByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 1, 255));
}

// One reply: length, 81, the code, then the body.
void AppendReply(Bytes& out, QueryCode code, const Bytes& body) {
    Put16(out, static_cast<int>(body.size()) + 4);
    out.push_back(QueryReplyId);
    out.push_back(static_cast<std::uint8_t>(code));
    out.insert(out.end(), body.begin(), body.end());
}

Bytes Summary(const TerminalModel&, CellSize) {
    Bytes b;
    for (QueryCode code : SupportedQueryCodes)
        b.push_back(static_cast<std::uint8_t>(code));
    return b;
}

// The largest size the terminal shows, with fixed cells and 12/14-bit addressing.
Bytes UsableArea(const TerminalModel& m, CellSize cell) {
    Bytes b = {0x01, 0x00};
    Put16(b, m.alternateColumns);
    Put16(b, m.alternateRows);
    // Millimetres; the distance between addressable points as commonly reported.
    const Bytes metrics = {0x01, 0x00, 0x0A, 0x02, 0xE5, 0x00, 0x02, 0x00, 0x6F};
    b.insert(b.end(), metrics.begin(), metrics.end());
    b.push_back(CellByte(cell.width));
    b.push_back(CellByte(cell.height));
    Put16(b, m.alternateColumns * m.alternateRows);
    return b;
}

// Only the implicit partition, with storage for the largest screen.
Bytes AlphanumericPartitions(const TerminalModel& m, CellSize) {
    Bytes b = {0x00};
    Put16(b, m.alternateColumns * m.alternateRows);
    b.push_back(0x00);
    return b;
}

// The base set and the line-drawing and APL set that GE reaches.
Bytes CharacterSets(const TerminalModel&, CellSize cell) {
    Bytes b = {0x82, 0x00, CellByte(cell.width), CellByte(cell.height), 0x00, 0x00, 0x00,
               0x00, 0x07};
    const Bytes base = {0x00, 0x10, 0x00, 0x02, 0xB9, 0x00, 0x25}; // GCSGID 697, code page 37
    const Bytes apl = {0x01, 0x00, 0xF1, 0x03, 0xC3, 0x01, 0x36};  // GCSGID 963, code page 310
    b.insert(b.end(), base.begin(), base.end());
    b.insert(b.end(), apl.begin(), apl.end());
    return b;
}

// The seven colours and the default (green); a monochrome display maps
// every colour to its default.
Bytes Color(const TerminalModel& m, CellSize) {
    Bytes b = {0x00, 0x08, 0x00, 0xF4};
    for (std::uint8_t c = 0xF1; c <= 0xF7; ++c) {
        b.push_back(c);
        b.push_back(m.colour ? c : 0x00);
    }
    return b;
}

Bytes Highlighting(const TerminalModel&, CellSize) {
    return {0x05, 0x00, 0xF0, 0xF1, 0xF1, 0xF2, 0xF2, 0xF4, 0xF4, 0xF8, 0xF8};
}

Bytes ReplyModes(const TerminalModel&, CellSize) {
    return {0x00, 0x01, 0x02};
}

// Default 24 x 80 and the model's alternate size.
Bytes ImplicitPartition(const TerminalModel& m, CellSize) {
    Bytes b = {0x00, 0x00, 0x0B, 0x01, 0x00};
    Put16(b, DefaultColumns);
    Put16(b, DefaultRows);
    Put16(b, m.alternateColumns);
    Put16(b, m.alternateRows);
    return b;
}

struct ReplyBuilder {
    QueryCode code;
    Bytes (*build)(const TerminalModel&, CellSize);
};
constexpr ReplyBuilder Builders[] = {
    {QueryCode::Summary, Summary},
    {QueryCode::UsableArea, UsableArea},
    {QueryCode::AlphanumericPartitions, AlphanumericPartitions},
    {QueryCode::CharacterSets, CharacterSets},
    {QueryCode::Color, Color},
    {QueryCode::Highlighting, Highlighting},
    {QueryCode::ReplyModes, ReplyModes},
    {QueryCode::ImplicitPartition, ImplicitPartition},
};

} // namespace

std::vector<std::uint8_t> BuildQueryReplies(const TerminalModel& model, CellSize cell,
                                            const std::vector<std::uint8_t>* codes) {
    Bytes out;
    for (const ReplyBuilder& r : Builders) {
        const auto code = static_cast<std::uint8_t>(r.code);
        if (codes && std::find(codes->begin(), codes->end(), code) == codes->end()) continue;
        AppendReply(out, r.code, r.build(model, cell));
    }
    if (out.empty()) AppendReply(out, QueryCode::Null, {});
    return out;
}
