#include "oracle_screen.h"

#include "checks.h"

#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "telnet/tn3270e_session.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace fuzz {

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t size, std::size_t from, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = from; i < size && i < from + count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        out += ' ';
    }
    return out;
}

// The address of two address bytes: 14-bit binary when the first byte's top
// two bits are clear, else 12-bit, six bits in each byte.
int AddressOf(std::uint8_t first, std::uint8_t second) {
    if ((first & 0xC0) == 0) return (first & 0x3F) * 256 + second;
    return (first & 0x3F) * 64 + (second & 0x3F);
}

// The character plane holds the display class of a field at its attribute
// position: 0 non-display, 1/2 unprotected normal/intensified, 3/4 protected.
std::uint8_t DisplayClass(std::uint8_t attribute) {
    const bool isProtected = attribute & 0x20;
    const int display = (attribute >> 2) & 3;
    if (display == 3) return 0;
    if (display == 2) return isProtected ? 4 : 2;
    return isProtected ? 3 : 1;
}

} // namespace

void OracleReply::Close(const std::uint8_t* end) {
    used = static_cast<std::size_t>(end - room.data());
    if (used > limit) Fail("a Read Buffer reply of the oracle", "past the room made for it");
}

void OracleScreen::CopyFromProgram() {
    size = Screen.ScreenSize;
    chars.resize(static_cast<std::size_t>(size));
    attrs.resize(static_cast<std::size_t>(size));
    std::memcpy(chars.data(), Screen.CharBuffer.data(), chars.size());
    std::memcpy(attrs.data(), Screen.AttrBuffer.data(), attrs.size());
    cursor = Screen.CursorAddress;
    bufferAddress = Screen.BufferAddress;
    lastAid = Screen.LastAid;
    CopyExtendedFromProgram();
    applied = false;
    displayClassesStale = true;
}

void OracleScreen::Entered3270Mode() {
    size = Screen.ScreenSize;
    chars.assign(static_cast<std::size_t>(size), 0);
    attrs.assign(static_cast<std::size_t>(size), 0);
    cursor = 0;
    bufferAddress = 0;
    lastAid = 0x60;
    EraseExtended();
    ext.replyMode = 0;
    displayClassesStale = true;
}

bool OracleScreen::IsAttribute(int p) const {
    return attrs[static_cast<std::size_t>(p)] != 0;
}

// A word of the attribute plane holds its first position in its lowest byte.
static_assert(std::endian::native == std::endian::little);

int OracleScreen::NextAttribute(int p) const {
    const std::uint8_t* const plane = attrs.data();
    for (; p + 8 <= size; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, plane + p, sizeof word);
        if (word != 0) return p + std::countr_zero(word) / 8;
    }
    while (p < size && plane[p] == 0)
        ++p;
    return p;
}

int OracleScreen::Next(int p) const {
    return p + 1 == size ? 0 : p + 1;
}

int OracleScreen::LastCharacterOfStretch(int p) const {
    for (int q = NextAttribute(p) - 1; q >= p; --q)
        if (chars[static_cast<std::size_t>(q)] != 0) return q;
    return -1;
}

int OracleScreen::PreviousAttribute(int p) const {
    const std::uint8_t* const plane = attrs.data();
    for (; p >= 7; p -= 8) {
        std::uint64_t word;
        std::memcpy(&word, plane + p - 7, sizeof word);
        if (word != 0) return p - std::countl_zero(word) / 8;
    }
    while (p >= 0 && plane[p] == 0)
        --p;
    return p;
}

bool OracleScreen::ProtectedAt(int p) const {
    // The field of p starts at the nearest attribute at or before it,
    // wrapping past the start of the screen.
    int at = PreviousAttribute(p);
    if (at < 0) at = PreviousAttribute(size - 1);
    return at >= 0 && (attrs[static_cast<std::size_t>(at)] & 0x20) != 0;
}

void OracleScreen::Apply(const std::uint8_t* record, std::size_t n) {
    // Copied with memcpy: the sanitizer's memmove moves one byte at a time.
    lastRecord.resize(n);
    if (n > 0) std::memcpy(lastRecord.data(), record, n);
    applied = true;
    comparable = true;
    replyExpected = false;
    replyUnknown = false;
    reply.Clear();
    replyHeader.clear();
    // Keys typed ahead run when a write unlocks the keyboard: not modelled here.
    if (Screen.TypeAheadQueue.writeIndex > Screen.TypeAheadQueue.readIndex) comparable = false;
    // The comparison takes the program's screen over then: nothing to model.
    if (!comparable) return;
    // SA, SFE and MF are taken by every type but the basic IBM-3278-2, -3, -4.
    ext.orders = !Terminal.model.fixedSize;
    if (Tn3270e.active && !Tn3270eData(record, n)) return;
    Command(record, n);
}

void OracleScreen::Command(const std::uint8_t* record, std::size_t n) {
    if (n == 0) return;
    const std::uint8_t command = record[0];
    if (command == 0xF3 || command == 0x11) { // Write Structured Field
        StructuredFields(record + 1, n - 1);
        return;
    }
    if (n == 1) {
        if (command == 0x02 || command == 0xF2)
            ReadBuffer();
        else if (command == 0x06 || command == 0xF6 || command == 0x6E)
            replyUnknown = true; // Read Modified: the screen stays as it is
        else if (command == 0x0F || command == 0x6F)
            Write(command, 0x02, nullptr, 0);
        return;
    }
    Write(command, record[1], record + 2, n - 2);
}

void OracleScreen::EraseAllUnprotected() {
    // Position 0 lies in the field that runs on from the end of the screen.
    // Field by field: the characters up to the next attribute are nulled
    // where the field is unprotected, and its modified bit is reset.
    bool isProtected = ProtectedAt(size - 1);
    for (int p = 0; p < size;) {
        const int a = NextAttribute(p);
        if (!isProtected) std::fill(chars.begin() + p, chars.begin() + a, std::uint8_t{0});
        if (a == size) break;
        auto& attribute = attrs[static_cast<std::size_t>(a)];
        isProtected = (attribute & 0x20) != 0;
        if (!isProtected) attribute = static_cast<std::uint8_t>(attribute & ~0x01);
        p = a + 1;
    }
    // The cursor goes to the first position of the first unprotected field.
    cursor = 0;
    for (int p = NextAttribute(0); p < size; p = NextAttribute(p + 1))
        if (!(attrs[static_cast<std::size_t>(p)] & 0x20)) {
            cursor = Next(p);
            break;
        }
    lastAid = 0x60;
}

void OracleScreen::Write(std::uint8_t command, std::uint8_t wcc, const std::uint8_t* data,
                         std::size_t n) {
    const bool write = command == 0x01 || command == 0xF1;
    const bool eraseWrite =
        command == 0x05 || command == 0xF5 || command == 0x0D || command == 0x7E;
    const bool eraseUnprotected = command == 0x0F || command == 0x6F;
    // An erase with the WCC's reset bit returns the replies to field mode.
    if (ext.orders && eraseWrite && (wcc & 0x40)) ext.replyMode = 0;
    ext.current = {}; // SA holds for one write
    if (write && (wcc & 0x01))
        for (int p = NextAttribute(0); p < size; p = NextAttribute(p + 1))
            attrs[static_cast<std::size_t>(p)] &= 0xFE;
    if (write) bufferAddress = cursor;
    if (eraseWrite) {
        SelectSize(command == 0x0D || command == 0x7E);
        EraseExtended();
        chars.assign(static_cast<std::size_t>(size), 0);
        attrs.assign(static_cast<std::size_t>(size), 0);
        cursor = 0;
        bufferAddress = 0;
    }
    if (eraseUnprotected) EraseAllUnprotected();
    if (bufferAddress < 0 || bufferAddress >= size) bufferAddress = 0;

    // Transparent data is the transparent target's to check.
    static const std::uint8_t signature[5] = {0x11, 0x5D, 0x7F, 0x11, 0x00};
    if (n >= 6 && std::equal(signature, signature + 5, data) &&
        (data[5] == 0x00 || data[5] == 0x01 || data[5] == 0x05)) {
        comparable = false;
        return;
    }

    // The planes through pointers held here, so that each byte stored does
    // not make them be read again (their sizes stay during the orders).
    std::uint8_t* const charPlane = chars.data();
    std::uint8_t* const attrPlane = attrs.data();
    OracleCell* const cellPlane = ext.cells.data();
    auto store = [&](std::uint8_t host) {
        const auto p = static_cast<std::size_t>(bufferAddress);
        charPlane[p] = CodeTables.EbcdicToAscii[host];
        attrPlane[p] = 0;
        cellPlane[p] = ext.current;
        bufferAddress = Next(bufferAddress);
    };
    // A character of the line-drawing and APL set.
    auto escape = [&](std::uint8_t host) {
        const int p = bufferAddress;
        store(host);
        if (ext.orders) ext.cells[static_cast<std::size_t>(p)].characterSet = 0xF1;
    };
    bool afterData = false; // the last thing written was a data character
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t order = data[i++];
        const std::size_t left = n - i;
        if (order == 0x1D) { // SF
            if (left < 1) break;
            attrs[static_cast<std::size_t>(bufferAddress)] =
                static_cast<std::uint8_t>(0xC0 | (data[i++] & 0x3F));
            chars[static_cast<std::size_t>(bufferAddress)] = 0;
            ext.fields[static_cast<std::size_t>(bufferAddress)] = {};
            ext.cells[static_cast<std::size_t>(bufferAddress)] = {};
            changedFields.push_back(bufferAddress);
            bufferAddress = Next(bufferAddress);
            afterData = false;
        } else if (order == 0x11) { // SBA
            if (left < 2) break;
            const int address = AddressOf(data[i], data[i + 1]);
            i += 2;
            if (address < size) bufferAddress = address;
            afterData = false;
        } else if (order == 0x13) { // IC
            cursor = bufferAddress;
            afterData = false;
        } else if (order == 0x05) { // PT
            if (afterData) {
                // The rest of the field after data is nulled, not past the buffer's end.
                const int end = NextAttribute(bufferAddress);
                std::fill(chars.begin() + bufferAddress, chars.begin() + end, std::uint8_t{0});
            }
            int target = 0;
            for (int p = NextAttribute(bufferAddress); p < size; p = NextAttribute(p + 1))
                if (!(attrs[static_cast<std::size_t>(p)] & 0x20)) {
                    target = Next(p);
                    break;
                }
            bufferAddress = target;
            afterData = false;
        } else if (order == 0x3C) { // RA
            if (left < 3) break;
            const bool escaped = data[i + 2] == 0x08;
            if (escaped && left < 4) break;
            const int stop = AddressOf(data[i], data[i + 1]);
            const std::uint8_t host = escaped ? data[i + 3] : data[i + 2];
            i += escaped ? 4 : 3;
            afterData = false;
            if (stop >= size) continue;
            do {
                if (escaped)
                    escape(host);
                else
                    store(host);
            } while (bufferAddress != stop);
        } else if (order == 0x12) { // EUA
            if (left < 2) break;
            const int stop = AddressOf(data[i], data[i + 1]);
            i += 2;
            afterData = false;
            if (stop >= size) continue;
            // Stretch by stretch from BA to the stop (all the screen when
            // they are the same), wrapping at the screen's end: the
            // characters up to the next attribute are nulled where the
            // field is unprotected.
            int p = bufferAddress;
            bool isProtected = ProtectedAt(p);
            bool started = false;
            while (!started || p != stop) {
                started = true;
                const int limit = p < stop ? stop : size; // reached without a wrap
                const int attribute = std::min(NextAttribute(p), limit);
                if (!isProtected) std::fill(charPlane + p, charPlane + attribute, std::uint8_t{0});
                if (attribute < limit) {
                    isProtected = (attrPlane[attribute] & 0x20) != 0;
                    p = Next(attribute);
                } else {
                    p = limit == size ? 0 : limit;
                }
            }
            bufferAddress = p;
        } else if (order == 0x08) { // GE
            if (left < 1) break;
            escape(data[i++]);
            afterData = false;
        } else if (order == 0x28) { // SA: skipped by the basic types
            if (left < 2) break;
            if (ext.orders) SetOracleCellAttribute(ext.current, data[i], data[i + 1]);
            i += 2;
            afterData = false;
        } else if (order == 0x29 || order == 0x2C) { // SFE, MF: the basic types move on
            if (left < 1) break;
            const std::size_t pairs = data[i];
            if (left < 1 + 2 * pairs) break;
            if (ext.orders) {
                changedFields.push_back(bufferAddress);
                ExtendedField(order == 0x2C, data + i + 1, pairs);
            }
            else
                bufferAddress = Next(bufferAddress);
            i += 1 + 2 * pairs;
            afterData = false;
        } else {
            store(order);
            afterData = true;
        }
    }

    // Every attribute position shows its field's display class. Only SF,
    // SFE and MF make or change one (its modified bit leaves the class as it
    // is): once all are set, only the fields of this write need it.
    if (displayClassesStale) {
        for (int p = NextAttribute(0); p < size; p = NextAttribute(p + 1))
            chars[static_cast<std::size_t>(p)] = DisplayClass(attrs[static_cast<std::size_t>(p)]);
        displayClassesStale = false;
    } else {
        for (const int p : changedFields)
            if (IsAttribute(p))
                chars[static_cast<std::size_t>(p)] =
                    DisplayClass(attrs[static_cast<std::size_t>(p)]);
    }
    changedFields.clear();
    // Restoring the keyboard resets the AID: the host has taken the attention in.
    if (wcc & 0x02) lastAid = 0x60;
}

void OracleScreen::ReadBuffer() {
    const bool yale = IsOn(Settings.yaleNulls);
    // The planes are read through pointers held here: each byte stored
    // could otherwise be the vectors' own, to be read again.
    const std::uint8_t* const attribute = attrs.data();
    const std::uint8_t* const character = chars.data();
    // A second reply in a TN3270E record would have the next sequence number.
    if (replyExpected && !replyHeader.empty()) replyUnknown = true;
    // Room for the most a position can take: an SFE with all six pairs, or
    // a character after four SA orders and a GE; IAC EOR at the end.
    std::uint8_t* out = reply.Open(replyHeader.size() + 4 + 16 * static_cast<std::size_t>(size));
    for (std::uint8_t b : replyHeader)
        out = PutReplyByte(out, b);
    out = PutReplyByte(out, lastAid);
    out = AppendAddress(out, cursor);
    ext.announced = {};
    const int positions = size;
    // In the stretch of p (up to the next attribute or the end of the
    // screen): the last position that holds a character, or -1.
    int lastCharacter = -1;
    bool stretchStarts = true;
    for (int p = 0; p < positions; ++p) {
        if (attribute[p] != 0) {
            out = AppendFieldStart(out, p); // SF, or SFE in the extended modes
            stretchStarts = true;
            continue;
        }
        if (stretchStarts && yale) lastCharacter = LastCharacterOfStretch(p);
        stretchStarts = false;
        const std::uint8_t c = character[p];
        if (c != 0) {
            out = AppendCharacter(out, p, c); // with SA and GE where needed
            continue;
        }
        // A null reads as a blank with that setting on, unless only nulls
        // follow it in its stretch.
        *out++ = yale && p < lastCharacter ? 0x40 : 0x00;
    }
    *out++ = 0xFF; // IAC EOR
    *out++ = 0xEF;
    reply.Close(out);
    replyExpected = true;
}

void OracleScreen::CompareWithProgram(const std::vector<std::uint8_t>& sent, const char* where) {
    if (!applied) return;
    applied = false;
    // Back in line mode the character plane gathers the host's lines.
    if (!comparable || MainWindow.ConnectionState != Mode3270) {
        CopyFromProgram();
        return;
    }
    // The record in the message, so that a disagreement can be read off.
    auto disagree = [&](const std::string& what) {
        const std::string after = std::string(where) + " of " + std::to_string(lastRecord.size()) +
                                  " bytes: " + Hex(lastRecord.data(), lastRecord.size(), 0, lastRecord.size()) + "\n";
        fuzz::Fail(after.c_str(), what);
    };
    if (Screen.ScreenSize != size) disagree("the screen size changed");
    const bool same = std::memcmp(Screen.AttrBuffer.data(), attrs.data(), attrs.size()) == 0 &&
                      std::memcmp(Screen.CharBuffer.data(), chars.data(), chars.size()) == 0;
    if (!same)
        for (int p = 0; p < size; ++p) {
            const auto i = static_cast<std::size_t>(p);
            if (Screen.AttrBuffer[i] != attrs[i])
                disagree("oracle: attribute at " + std::to_string(p) + " is " +
                         std::to_string(Screen.AttrBuffer[i]) + ", expected " +
                         std::to_string(attrs[i]));
            if (Screen.CharBuffer[i] != chars[i])
                disagree("oracle: character at " + std::to_string(p) + " is " +
                         std::to_string(Screen.CharBuffer[i]) + ", expected " +
                         std::to_string(chars[i]));
        }
    if (Screen.CursorAddress != cursor)
        disagree("oracle: cursor at " + std::to_string(Screen.CursorAddress) + ", expected " +
                 std::to_string(cursor));
    if (Screen.BufferAddress != bufferAddress)
        disagree("oracle: buffer address " + std::to_string(Screen.BufferAddress) + ", expected " +
                 std::to_string(bufferAddress));
    if (Screen.LastAid != lastAid) disagree("oracle: AID differs");
    if (const std::string what = CompareExtended(); !what.empty()) disagree(what);
    if (replyExpected && !replyUnknown) {
        // Compared at once; where they part is looked for only when they do.
        const bool begins = sent.size() >= reply.size() &&
                            std::memcmp(sent.data(), reply.data(), reply.size()) == 0;
        if (!begins) {
            std::size_t same = 0;
            while (same < reply.size() && same < sent.size() && sent[same] == reply[same])
                ++same;
            disagree("oracle: Read Buffer reply differs at byte " + std::to_string(same) +
                     ": sent " + Hex(sent.data(), sent.size(), same, 8) + "expected " +
                     Hex(reply.data(), reply.size(), same, 8));
        }
    }
}

} // namespace fuzz
