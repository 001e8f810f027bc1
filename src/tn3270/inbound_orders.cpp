#include "tn3270/inbound_orders.h"

#include "shell/message_log.h"
#include "tn3270/code_tables.h"
#include "tn3270/screen_model.h"

#include <array>
#include <cstdio>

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
}

// Reads an address operand; false (after one message per record) when it
// lies outside the screen, so that nothing is written beyond the planes.
bool TakeAddress(WriteCursor& c, int& address) {
    address = DecodeBufferAddress(c.next[0], c.next[1]);
    c.next += 2;
    if (address < Screen.ScreenSize) return true;
    if (!c.badAddressReported) {
        char text[80];
        std::snprintf(text, sizeof text, "Buffer address %d outside the screen - order ignored",
                      address);
        MessageLogAppendQuiet(text);
        c.badAddressReported = true;
    }
    return false;
}

// Each order handler consumes its parameters and returns false when the
// record ends inside them.

bool StartField(WriteCursor& c) { // SF
    if (!Has(c, 1)) return false;
    const int ba = Screen.BufferAddress;
    Attrs()[ba] = static_cast<std::uint8_t>(0xC0 | (*c.next++ & 0x3F));
    Chars()[ba] = 0;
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
    if (c.dataCharacter)
        for (int p = ba; p < size && !IsAttributePosition(p); ++p)
            Chars()[p] = Attrs()[p] = 0;
    int found = -1;
    for (int p = ba; p < size; ++p)
        if (IsAttributePosition(p) && !(Attrs()[p] & ProtectedBit)) {
            found = p;
            break;
        }
    ba = (found < 0 || found == size - 1) ? 0 : found + 1;
    Screen.BufferAddress = ba;
    return true;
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
    int ba = Screen.BufferAddress;
    do {
        StoreCharacter(ba, host);
        ba = Advance(ba);
    } while (ba != stop);
    Screen.BufferAddress = ba;
    return true;
}

bool EraseUnprotectedToAddress(WriteCursor& c) { // EUA
    if (!Has(c, 2)) return false;
    int stop = 0;
    const bool valid = TakeAddress(c, stop);
    c.dataCharacter = false;
    if (!valid) return true;
    int ba = Screen.BufferAddress;
    // The attribute governing BA; none on the whole screen counts as unprotected.
    bool isProtected = false;
    for (int p = ba, n = 0; n < Screen.ScreenSize; p = PreviousAddress(p), ++n)
        if (IsAttributePosition(p)) {
            isProtected = Attrs()[p] & ProtectedBit;
            break;
        }
    do {
        if (IsAttributePosition(ba))
            isProtected = Attrs()[ba] & ProtectedBit;
        else if (!isProtected)
            Chars()[ba] = 0;
        ba = Advance(ba);
    } while (ba != stop);
    Screen.BufferAddress = ba;
    return true;
}

bool GraphicEscape(WriteCursor& c) { // GE
    if (!Has(c, 1)) return false;
    StoreCharacter(Screen.BufferAddress, *c.next++);
    Screen.BufferAddress = Advance(Screen.BufferAddress);
    c.dataCharacter = false;
    return true;
}

bool SetAttribute(WriteCursor& c) { // SA
    if (!Has(c, 2)) return false;
    char text[48];
    std::snprintf(text, sizeof text, "[SA(0x%02x,0x%02x)] not supported", c.next[0], c.next[1]);
    c.next += 2;
    MessageLogAppend(text);
    c.dataCharacter = false;
    return true;
}

// SFE and MF: logged with their pairs and skipped; BA moves one position.
bool SkipExtendedField(WriteCursor& c, const char* name) {
    if (!Has(c, 1)) return false;
    const int pairs = c.next[0];
    if (!Has(c, 1 + 2L * pairs)) return false;
    ++c.next;
    Screen.BufferAddress = Advance(Screen.BufferAddress);
    char text[40];
    std::snprintf(text, sizeof text, "[%s(%d unsupported", name, pairs);
    MessageLogAppendQuiet(text);
    for (int i = 0; i < 2 * pairs; ++i) {
        std::snprintf(text, sizeof text, ",0x%02x", *c.next++);
        MessageLogAppendQuiet(text);
    }
    MessageLogAppendQuiet("]");
    c.dataCharacter = false;
    return true;
}

bool StartFieldExtended(WriteCursor& c) {
    return SkipExtendedField(c, "SFE");
}
bool ModifyField(WriteCursor& c) {
    return SkipExtendedField(c, "MF");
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

// Stores data characters up to the next order byte: the bulk of every write.
void StoreDataRun(WriteCursor& c) {
    const std::uint8_t* p = c.next;
    const std::uint8_t* const end = c.end;
    std::uint8_t* const chars = Chars();
    std::uint8_t* const attrs = Attrs();
    const std::uint8_t* const table = CodeTables.EbcdicToAscii.data();
    const int size = Screen.ScreenSize;
    int ba = Screen.BufferAddress;
    while (p != end && !OrderTable[*p]) {
        chars[ba] = table[*p++];
        attrs[ba] = 0;
        if (++ba >= size) ba = 0;
    }
    if (p != c.next) c.dataCharacter = true;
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
