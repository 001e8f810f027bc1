// The orders and data of one 3270 write, interpreted into the screen model.
#pragma once

#include <array>
#include <cstdint>

// Where the interpretation of one write stands.
struct WriteCursor {
    const std::uint8_t* next = nullptr; // next byte to interpret
    const std::uint8_t* end = nullptr;  // one past the record's last byte
    bool dataCharacter = false;         // the last item was a data character (for PT)
    bool badAddressReported = false;    // one message per record is enough
    bool extendedOrders = false;        // SFE, MF and SA are taken, not skipped
    bool unknownTypeReported = false;   // one message per record for unknown attribute types
    // The positions where this write started fields, so that the end of an
    // erasing write looks at them only; past the room, just their count grows.
    static constexpr int FieldStartRoom = 128;
    int fieldStartCount = 0;
    std::array<int, FieldStartRoom> fieldStarts;
};

// Interprets every order and data byte up to the end, or up to an order
// whose parameters the record cuts off.
void InterpretOrders(WriteCursor& cursor);

// The buffer address of two address bytes. A first byte with its top two
// bits clear starts the 14-bit binary form; any other is the 12-bit coded
// form, whose top two bits in each byte carry no address.
inline int DecodeBufferAddress(std::uint8_t b1, std::uint8_t b2) {
    if ((b1 & 0xC0) == 0) return ((b1 & 0x3F) << 8) | b2;
    return ((b1 & 0x3F) << 6) | (b2 & 0x3F);
}
