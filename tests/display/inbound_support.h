// Building host records for the inbound tests: EBCDIC text, coded buffer
// addresses and orders.
#pragma once

#include "core/code_tables.h"
#include "tn3270/inbound.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A host record under construction. The methods append bytes and return the record, so calls chain
// in the order the bytes are sent.
struct Record {
    std::vector<std::uint8_t> bytes;

    Record() = default;
    Record(std::initializer_list<int> raw) { Raw(raw); }

    Record& Raw(std::initializer_list<int> raw) {
        for (int b : raw)
            bytes.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    // Text in ISO 8859-1, sent in the built-in EBCDIC.
    Record& Text(const std::string& text) {
        // Unsigned, so that characters from 0x80 up index the table's upper half instead of
        // becoming negative.
        for (unsigned char c : text)
            bytes.push_back(BuiltInAsciiToEbcdic[c]);
        return *this;
    }
    // Twelve bits in two codes, high six first: 1919 gives 29 and 63, coded 0x5D 0x7F. Higher bits
    // are dropped, so 4096 comes out as 0.
    Record& Address(int address) {
        return Raw({AddressCode[static_cast<std::size_t>((address >> 6) & 0x3F)],
                    AddressCode[static_cast<std::size_t>(address & 0x3F)]});
    }
    Record& SBA(int address) {
        Raw({0x11});
        return Address(address);
    }
    Record& SF(int attribute) { return Raw({0x1D, attribute}); }
    Record& IC() { return Raw({0x13}); }
    Record& PT() { return Raw({0x05}); }
    Record& RA(int stop, const std::string& c) {
        Raw({0x3C});
        Address(stop);
        return Text(c);
    }
    Record& EUA(int stop) {
        Raw({0x12});
        return Address(stop);
    }
};

// Without a socket argument, -1 stands for no connection, for tests that look at the screen rather
// than a reply.
inline int Feed(const Record& record, int socket = -1) {
    return ProcessInboundRecord(socket, record.bytes.data(),
                                record.bytes.data() + record.bytes.size());
}
