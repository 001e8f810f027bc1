#include "tn3270/inbound_orders.h"

#include "core/code_tables.h"
#include "core/extended_attributes.h"
#include "core/message_log.h"
#include "core/screen_model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

enum Order : std::uint8_t {
    PT = 0x05,  // Program Tab
    GE = 0x08,  // Graphic Escape
    SBA = 0x11, // Set Buffer Address
    EUA = 0x12, // Erase Unprotected to Address
    IC = 0x13,  // Insert Cursor
    SF = 0x1D,  // Start Field
    SA = 0x28,  // Set Attribute
    SFE = 0x29, // Start Field Extended
    MF = 0x2C,  // Modify Field
    RA = 0x3C,  // Repeat to Address
};

constexpr std::uint8_t ProtectedBit = 0x20;

std::uint8_t* Chars() {
    return Screen.CharBuffer.data();
}
std::uint8_t* Attrs() {
    return Screen.AttrBuffer.data();
}

// The same step as NextAddress, kept here so that the data loop inlines it.
inline int Advance(int p) {
    return p + 1 >= Screen.ScreenSize ? 0 : p + 1;
}

bool Has(const WriteCursor& c, long count) {
    return c.end - c.next >= count;
}

void StoreCharacter(int p, std::uint8_t host) {
    Chars()[p] = CodeTables.EbcdicToAscii[host];
    Attrs()[p] = 0;
    StoreCellAttributes(p);
}

// A character of the line-drawing and APL set.
void StoreEscapedCharacter(const WriteCursor& c, int p, std::uint8_t host) {
    StoreCharacter(p, host);
    if (!c.extendedOrders) return;
    CharacterAttributes& cell = Extended.cells[static_cast<std::size_t>(p)];
    cell = Extended.current;
    cell.characterSet = CharacterSetApl;
    NoteCellAttributes(p);
}

// A field starts at BA with default extended attributes.
void StartFieldAt(WriteCursor& c, int ba, std::uint8_t attribute) {
    if (c.fieldStartCount < WriteCursor::FieldStartRoom)
        c.fieldStarts[static_cast<std::size_t>(c.fieldStartCount)] = ba;
    ++c.fieldStartCount;
    Attrs()[ba] = static_cast<std::uint8_t>(0xC0 | (attribute & 0x3F));
    Chars()[ba] = 0;
    Extended.fields[static_cast<std::size_t>(ba)] = {};
    if (Extended.cellsUsed) Extended.cells[static_cast<std::size_t>(ba)] = {};
}

void ReportUnknownType(WriteCursor& c, const char* order, std::uint8_t type) {
    if (c.unknownTypeReported) return;
    c.unknownTypeReported = true;
    char text[80];
    std::snprintf(text, sizeof text, "%s with unknown attribute type 0x%02x - pair skipped", order,
                  type);
    MessageLogAppendQuiet(text);
}

// The messages live apart from the orders' common paths, which then need
// no buffer of their own.
void ReportBadAddress(WriteCursor& c, int address) {
    if (c.badAddressReported) return;
    char text[80];
    std::snprintf(text, sizeof text, "Buffer address %d outside the screen - order ignored",
                  address);
    MessageLogAppendQuiet(text);
    c.badAddressReported = true;
}

// Reads an address operand; false (after one message per record) when it
// lies outside the screen, so that nothing is written beyond the planes.
bool TakeAddress(WriteCursor& c, int& address) {
    address = DecodeBufferAddress(c.next[0], c.next[1]);
    c.next += 2;
    if (address < Screen.ScreenSize) return true;
    ReportBadAddress(c, address);
    return false;
}

// Each order handler consumes its parameters and returns false when the
// record ends inside them.

bool StartField(WriteCursor& c) { // SF
    if (!Has(c, 1)) return false;
    const int ba = Screen.BufferAddress;
    StartFieldAt(c, ba, *c.next++);
    Screen.BufferAddress = Advance(ba);
    c.dataCharacter = false;
    return true;
}

bool SetBufferAddress(WriteCursor& c) { // SBA
    if (!Has(c, 2)) return false;
    int address = 0;
    if (TakeAddress(c, address)) Screen.BufferAddress = address;
    c.dataCharacter = false;
    return true;
}

bool InsertCursor(WriteCursor& c) { // IC
    Screen.CursorAddress = Screen.BufferAddress;
    c.dataCharacter = false;
    return true;
}

bool ProgramTab(WriteCursor& c) { // PT
    const int size = Screen.ScreenSize;
    int ba = Screen.BufferAddress;
    // After data, the rest of the field is nulled, up to the end of the buffer at most.
    if (c.dataCharacter) {
        const int fieldEnd = FirstAttributeIn(ba, size);
        std::memset(Chars() + ba, 0, static_cast<std::size_t>(fieldEnd - ba));
        std::memset(Attrs() + ba, 0, static_cast<std::size_t>(fieldEnd - ba));
    }
    int found = -1;
    for (int p = FirstAttributeIn(ba, size); p < size; p = FirstAttributeIn(p + 1, size))
        if (!(Attrs()[p] & ProtectedBit)) {
            found = p;
            break;
        }
    ba = (found < 0 || found == size - 1) ? 0 : found + 1;
    Screen.BufferAddress = ba;
    c.dataCharacter = false; // a second PT moves on without nulling
    return true;
}

// The positions from BA up to 'stop' (the whole screen when they are
// equal), wrapping at the end of the buffer, as at most two runs: calls
// visit(from, to) for each in order.
template <typename Visit> void ForEachRunTo(int ba, int stop, Visit visit) {
    if (stop > ba) {
        visit(ba, stop);
        return;
    }
    visit(ba, Screen.ScreenSize);
    if (stop > 0) visit(0, stop);
}

// 'host' into the positions from..to-1, as StoreCharacter or
// StoreEscapedCharacter into each of them.
void StoreRun(const WriteCursor& c, int from, int to, std::uint8_t host, bool escaped) {
    const auto n = static_cast<std::size_t>(to - from);
    std::memset(Chars() + from, CodeTables.EbcdicToAscii[host], n);
    std::memset(Attrs() + from, 0, n);
    if (Extended.cellsUsed || Extended.current != CharacterAttributes{})
        FillCellAttributes(from, to - from);
    if (!escaped || !c.extendedOrders) return;
    CharacterAttributes escapedCell = Extended.current;
    escapedCell.characterSet = CharacterSetApl;
    std::fill(Extended.cells.begin() + from, Extended.cells.begin() + to, escapedCell);
    NoteCellAttributes(from);
    NoteCellAttributes(to - 1);
}

bool RepeatToAddress(WriteCursor& c) { // RA
    if (!Has(c, 3)) return false;
    const bool escaped = c.next[2] == GE;
    if (escaped && !Has(c, 4)) return false;
    const std::uint8_t host = escaped ? c.next[3] : c.next[2];
    int stop = 0;
    const bool valid = TakeAddress(c, stop);
    c.next += escaped ? 2 : 1;
    c.dataCharacter = false;
    if (!valid) return true;
    ForEachRunTo(Screen.BufferAddress, stop,
                 [&](int from, int to) { StoreRun(c, from, to, host, escaped); });
    Screen.BufferAddress = stop;
    return true;
}

bool EraseUnprotectedToAddress(WriteCursor& c) { // EUA
    if (!Has(c, 2)) return false;
    int stop = 0;
    const bool valid = TakeAddress(c, stop);
    c.dataCharacter = false;
    if (!valid) return true;
    const int size = Screen.ScreenSize;
    const int ba = Screen.BufferAddress;
    // The attribute governing BA (the last one before it, wrapping); none
    // on the whole screen counts as unprotected.
    int governing = LastAttributeIn(0, ba + 1);
    if (governing < 0) governing = LastAttributeIn(ba + 1, size);
    bool isProtected = governing >= 0 && (Attrs()[governing] & ProtectedBit);
    // Each stretch between attributes is nulled unless its field is protected.
    ForEachRunTo(ba, stop, [&](int from, int to) {
        for (int p = from; p < to;) {
            const int attribute = FirstAttributeIn(p, to);
            if (!isProtected)
                std::memset(Chars() + p, 0, static_cast<std::size_t>(attribute - p));
            if (attribute < to) isProtected = Attrs()[attribute] & ProtectedBit;
            p = attribute + 1;
        }
    });
    Screen.BufferAddress = stop;
    return true;
}

bool GraphicEscape(WriteCursor& c) { // GE
    if (!Has(c, 1)) return false;
    StoreEscapedCharacter(c, Screen.BufferAddress, *c.next++);
    Screen.BufferAddress = Advance(Screen.BufferAddress);
    c.dataCharacter = false;
    return true;
}

void ReportUnsupportedAttribute(std::uint8_t type, std::uint8_t value) {
    char text[48];
    std::snprintf(text, sizeof text, "[SA(0x%02x,0x%02x)] not supported", type, value);
    MessageLogAppend(text);
}

bool SetAttribute(WriteCursor& c) { // SA
    if (!Has(c, 2)) return false;
    const std::uint8_t type = c.next[0], value = c.next[1];
    c.next += 2;
    c.dataCharacter = false;
    if (!c.extendedOrders)
        ReportUnsupportedAttribute(type, value);
    else if (!SetCharacterAttribute(Extended.current, type, value))
        ReportUnknownType(c, "SA", type);
    return true;
}

// SFE and MF on a basic terminal: logged with their pairs and skipped; BA
// moves one position.
bool SkipExtendedField(WriteCursor& c, const char* name) {
    if (!Has(c, 1)) return false;
    const int pairs = c.next[0];
    if (!Has(c, 1 + 2L * pairs)) return false;
    ++c.next;
    Screen.BufferAddress = Advance(Screen.BufferAddress);
    char text[40];
    std::snprintf(text, sizeof text, "[%s(%d unsupported", name, pairs);
    MessageLogAppendQuiet(text);
    // Each byte of the pairs as ",0x%02x" would put it; a write may hold many.
    constexpr char Hex[] = "0123456789abcdef";
    for (int i = 0; i < 2 * pairs; ++i) {
        const std::uint8_t b = *c.next++;
        const char byte[] = {',', '0', 'x', Hex[b >> 4], Hex[b & 15]};
        MessageLogAppendQuiet(std::string_view(byte, sizeof byte));
    }
    MessageLogAppendQuiet("]");
    c.dataCharacter = false;
    return true;
}

// Applies the pairs of an SFE or MF to the field whose attribute is at 'at'.
void ApplyFieldPairs(WriteCursor& c, const char* order, int at, int pairs) {
    FieldAttributes& field = Extended.fields[static_cast<std::size_t>(at)];
    NoteFieldAttributes(at);
    for (int i = 0; i < pairs; ++i, c.next += 2) {
        const std::uint8_t type = c.next[0], value = c.next[1];
        if (type == static_cast<std::uint8_t>(AttributeType::FieldAttribute))
            Attrs()[at] = static_cast<std::uint8_t>(0xC0 | (value & 0x3F));
        else if (!SetFieldAttribute(field, type, value))
            ReportUnknownType(c, order, type);
    }
}

// The pair count of an SFE or MF, read when all its pairs are in the record.
bool TakePairCount(WriteCursor& c, int& pairs) {
    if (!Has(c, 1)) return false;
    pairs = c.next[0];
    if (!Has(c, 1 + 2L * pairs)) return false;
    ++c.next;
    return true;
}

bool StartFieldExtended(WriteCursor& c) { // SFE
    if (!c.extendedOrders) return SkipExtendedField(c, "SFE");
    int pairs = 0;
    if (!TakePairCount(c, pairs)) return false;
    const int ba = Screen.BufferAddress;
    StartFieldAt(c, ba, 0x00); // without a C0 pair: unprotected, normal
    ApplyFieldPairs(c, "SFE", ba, pairs);
    Screen.BufferAddress = Advance(ba);
    c.dataCharacter = false;
    return true;
}

// MF changes the field whose attribute is at BA; anywhere else it does nothing.
bool ModifyField(WriteCursor& c) { // MF
    if (!c.extendedOrders) return SkipExtendedField(c, "MF");
    int pairs = 0;
    if (!TakePairCount(c, pairs)) return false;
    c.dataCharacter = false;
    const int ba = Screen.BufferAddress;
    if (!IsAttributePosition(ba)) {
        c.next += 2L * pairs;
        MessageLogAppendQuiet("MF where no field starts - order ignored");
        return true;
    }
    ApplyFieldPairs(c, "MF", ba, pairs);
    Screen.BufferAddress = Advance(ba);
    return true;
}

using OrderHandler = bool (*)(WriteCursor&);

constexpr std::array<OrderHandler, 256> MakeOrderTable() {
    std::array<OrderHandler, 256> table{};
    table[SF] = StartField;
    table[SBA] = SetBufferAddress;
    table[IC] = InsertCursor;
    table[PT] = ProgramTab;
    table[RA] = RepeatToAddress;
    table[EUA] = EraseUnprotectedToAddress;
    table[GE] = GraphicEscape;
    table[SA] = SetAttribute;
    table[SFE] = StartFieldExtended;
    table[MF] = ModifyField;
    return table;
}
constexpr std::array<OrderHandler, 256> OrderTable = MakeOrderTable();

constexpr std::array<bool, 256> MakeOrderBytes() {
    std::array<bool, 256> orders{};
    for (int b = 0; b < 256; ++b)
        orders[static_cast<std::size_t>(b)] = OrderTable[static_cast<std::size_t>(b)] != nullptr;
    return orders;
}
constexpr std::array<bool, 256> IsOrderByte = MakeOrderBytes();

// Every order code lies below 0x40, where text characters seldom are: the
// data loop passes over eight bytes at a time while none of them is that low.
static_assert(SF < 0x40 && SBA < 0x40 && IC < 0x40 && PT < 0x40 && RA < 0x40 && EUA < 0x40 &&
              GE < 0x40 && SA < 0x40 && SFE < 0x40 && MF < 0x40);

// Bit 7 of byte k is set for the first byte of the word below 0x40 (the
// bits above it may be borrows); 0 when there is none.
inline std::uint64_t LowBytes(std::uint64_t word) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    return (word - Ones * 0x40) & ~word & Highs;
}

// Eight host characters translated into one word.
inline std::uint64_t Translate8(std::uint64_t in, const std::uint8_t* table) {
    const auto at = [&](int k) {
        return std::uint64_t{table[(in >> (8 * k)) & 0xFF]} << (8 * k);
    };
    return at(0) | at(1) | at(2) | at(3) | at(4) | at(5) | at(6) | at(7);
}

inline void Store64(std::uint8_t* to, std::uint64_t word) {
    std::memcpy(to, &word, sizeof word);
}
inline std::uint64_t Load64(const std::uint8_t* from) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

// Stores data characters up to the next order byte: the bulk of every write.
// One pass finds the order byte and translates: eight characters per step,
// each plane written in one wide store, while neither the record nor the
// screen ends within the step.
void StoreDataRun(WriteCursor& c) {
    const std::uint8_t* p = c.next;
    const std::uint8_t* const end = c.end;
    const std::uint8_t* const table = CodeTables.EbcdicToAscii.data();
    std::uint8_t* const chars = Chars();
    std::uint8_t* const attrs = Attrs();
    const int size = Screen.ScreenSize;
    int ba = Screen.BufferAddress;
    int from = ba; // the cells written since the last wrap start here
    c.dataCharacter = true;
    // The wide steps; true when they stopped at an order byte.
    const auto storeWords = [&]() -> bool {
        if constexpr (std::endian::native == std::endian::little) {
            while (end - p >= 8 && ba + 8 <= size) {
                const std::uint64_t in = Load64(p);
                const std::uint64_t low = LowBytes(in);
                if (low == 0) {
                    Store64(chars + ba, Translate8(in, table));
                    Store64(attrs + ba, 0);
                    p += 8;
                    ba += 8;
                    continue;
                }
                // The k characters before the low byte; the rest of both words stays.
                const int k = std::countr_zero(low) / 8;
                if (k > 0) {
                    const std::uint64_t keep = ~std::uint64_t{0} << (8 * k);
                    const std::uint64_t out = Translate8(in, table);
                    Store64(chars + ba, (out & ~keep) | (Load64(chars + ba) & keep));
                    Store64(attrs + ba, Load64(attrs + ba) & keep);
                    p += k;
                    ba += k;
                }
                if (IsOrderByte[*p]) return true;
                chars[ba] = table[*p++]; // a data character below 0x40
                attrs[ba++] = 0;
            }
        }
        return false;
    };
    for (;;) {
        if (storeWords()) break;
        // The last few characters of the record or of the screen.
        while (p != end && ba != size && !IsOrderByte[*p]) {
            chars[ba] = table[*p++];
            attrs[ba++] = 0;
        }
        if (ba != size) break;
        FillCellAttributes(from, ba - from);
        ba = from = 0;
        if (p == end || IsOrderByte[*p]) break;
    }
    FillCellAttributes(from, ba - from);
    c.next = p;
    Screen.BufferAddress = ba;
}

} // namespace

void InterpretOrders(WriteCursor& c) {
    while (c.next != c.end) {
        const OrderHandler handler = OrderTable[*c.next];
        if (!handler) {
            StoreDataRun(c);
            continue;
        }
        ++c.next;
        if (!handler(c)) {
            c.next = c.end; // cut off inside an order's parameters
            return;
        }
    }
}
