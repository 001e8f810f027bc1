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
};

} // namespace fuzz
