// A fuzz input read as a sequence of operation bytes and operands.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Reads the input byte by byte; past its end every read gives 0.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool Done() const { return at >= size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    // Up to n bytes from the current position.
    std::size_t Take(std::size_t n, const std::uint8_t*& out) {
        out = data + at;
        const std::size_t left = size - at;
        const std::size_t k = n < left ? n : left;
        at += k;
        return k;
    }
    // The bytes of a block step: 00-7F is a block of op+1 bytes, 80-8F one of
    // ((op & 15) << 8 | the next byte) + 1.
    std::size_t Block(std::uint8_t op, const std::uint8_t*& out) {
        const std::size_t n = op < 0x80 ? op + 1u : ((op & 0x0Fu) << 8 | Byte()) + 1u;
        return Take(n, out);
    }
};

} // namespace fuzz
