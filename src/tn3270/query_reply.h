// The Query Replies a display sends for a Read Partition Query or Query
// List: what the terminal model can show, in one fixed order.
#pragma once

#include "core/terminal_model.h"

#include <cstdint>
#include <vector>

// Query codes of the replies this terminal sends, in the order it sends them.
enum class QueryCode : std::uint8_t {
    Summary = 0x80,
    UsableArea = 0x81,
    AlphanumericPartitions = 0x84,
    CharacterSets = 0x85,
    Color = 0x86,
    Highlighting = 0x87,
    ReplyModes = 0x88,
    ImplicitPartition = 0xA6,
    Null = 0xFF,
};
inline constexpr QueryCode SupportedQueryCodes[] = {
    QueryCode::Summary,
    QueryCode::UsableArea,
    QueryCode::AlphanumericPartitions,
    QueryCode::CharacterSets,
    QueryCode::Color,
    QueryCode::Highlighting,
    QueryCode::ReplyModes,
    QueryCode::ImplicitPartition,
};

// The character cell the terminal reports (AW and AH, slot width and height).
struct CellSize {
    int width = 9;
    int height = 12;
};

// The inbound structured fields, one per code asked for and supported, in
// the fixed order; a Null reply when none is. No list (nullptr) asks for all.
std::vector<std::uint8_t> BuildQueryReplies(const TerminalModel& model, CellSize cell,
                                            const std::vector<std::uint8_t>* codes);
