// The screen's data in replies: modified fields, unformatted text, the
// host's Read Modified and Read Buffer, and the transparent reply.
#include "core/code_tables.h"
#include "core/extended_attributes.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "tn3270/aid.h"
#include "tn3270/aid_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint8_t NoAid = 0x60;
constexpr std::uint8_t TransparentAid = 0xE8;
constexpr std::uint8_t SBA = 0x11; // Set Buffer Address
constexpr std::uint8_t SF = 0x1D;  // Start Field
constexpr std::uint8_t SFE = 0x29; // Start Field Extended
constexpr std::uint8_t SA = 0x28;  // Set Attribute
constexpr std::uint8_t GE = 0x08;  // Graphic Escape
constexpr std::uint8_t EbcdicBlank = 0x40;

std::uint8_t CharAt(int p) {
    return Screen.CharBuffer[static_cast<std::size_t>(p)];
}

std::uint8_t AttributeAt(int p) {
    return Screen.AttrBuffer[static_cast<std::size_t>(p)];
}

bool YaleNulls() {
    return IsOn(Settings.yaleNulls);
}

// The first attribute position in from..to-1 with the MDT bit set, or to.
// Only attribute positions carry the bit; eight positions at a time, each
// byte's attribute bits folded onto its MDT bit.
int FirstModifiedIn(int from, int to) {
    const std::uint8_t* attrs = Screen.AttrBuffer.data();
    constexpr std::uint64_t Lowest = 0x0101010101010101ull;
    auto hitsAt = [attrs](int p) {
        std::uint64_t word;
        std::memcpy(&word, attrs + p, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        return ((word >> 6) | (word >> 7)) & word & Lowest;
    };
    int p = from;
    // A block at a time where no position has the MDT bit or none is an
    // attribute position; the words of any other block one by one.
    for (; p + PlaneBlockSize <= to; p += PlaneBlockSize) {
        const std::uint64_t bits = PlaneBlockBits(attrs, p);
        if (!(bits & Lowest) || !(bits & 0xC0C0C0C0C0C0C0C0ull)) continue;
        for (int q = p; q < p + PlaneBlockSize; q += 8)
            if (const std::uint64_t hits = hitsAt(q)) return q + std::countr_zero(hits) / 8;
    }
    for (; p + 8 <= to; p += 8)
        if (const std::uint64_t hits = hitsAt(p)) return p + std::countr_zero(hits) / 8;
    for (; p < to; ++p)
        if ((attrs[p] & 0xC0) && (attrs[p] & 0x01)) return p;
    return to;
}

int FirstModifiedAttribute() {
    const int size = Screen.ScreenSize;
    const int p = FirstModifiedIn(0, size);
    return p < size ? p : -1;
}

// The next modified attribute position after p, wrapping, or stop if that
// comes first.
int NextModifiedAfter(int p, int stop) {
    const int size = Screen.ScreenSize;
    const int from = NextAddress(p);
    if (from <= stop) return FirstModifiedIn(from, stop);
    const int beforeEnd = FirstModifiedIn(from, size);
    return beforeEnd < size ? beforeEnd : FirstModifiedIn(0, stop);
}

// The last position in from..to-1 whose character has a bit of mask set, or
// from - 1. Mask 0xFF finds the last character that is not a null, 0xDF the
// last that is neither a null nor a blank.
int LastCharacterIn(int from, int to, std::uint8_t mask) {
    const std::uint8_t* chars = Screen.CharBuffer.data();
    const std::uint64_t wordMask = mask * 0x0101010101010101ull;
    int p = to;
    // A block, then eight positions at a time: a field or screen mostly
    // ends in nulls.
    for (; p - PlaneBlockSize >= from; p -= PlaneBlockSize)
        if (PlaneBlockBits(chars, p - PlaneBlockSize) & wordMask) break;
    for (; p - 8 >= from; p -= 8) {
        std::uint64_t word;
        std::memcpy(&word, chars + p - 8, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        if (const std::uint64_t bits = word & wordMask) return p - 1 - std::countl_zero(bits) / 8;
    }
    for (; p > from; --p)
        if (chars[p - 1] & mask) return p - 1;
    return from - 1;
}

// The characters of positions from..to-1 through the table, each null as
// the byte nullAs, or left out when nullAs is negative. Runs of characters
// and of nulls go at once.
void AppendText(int from, int to, const std::uint8_t* table, int nullAs) {
    const std::uint8_t* chars = Screen.CharBuffer.data();
    if (nullAs == table[0]) {
        AppendTranslated(chars + from, to - from, table);
        return;
    }
    int p = from;
    while (p < to) {
        const void* hit = std::memchr(chars + p, 0, static_cast<std::size_t>(to - p));
        const int null = hit ? static_cast<int>(static_cast<const std::uint8_t*>(hit) - chars) : to;
        AppendTranslated(chars + p, null - p, table);
        if (null == to) return;
        p = FirstCharacterIn(null, to);
        if (nullAs >= 0) AppendRun(static_cast<std::uint8_t>(nullAs), p - null);
    }
}

// Where the data of a field that begins at 'first' ends: the next attribute
// position, wrapping, or 'start' if that comes first. The data lies in
// first..firstEnd-1 and, when it wraps, in 0..wrapEnd-1 (else wrapEnd is 0).
struct FieldStretch {
    int firstEnd = 0;
    int wrapEnd = 0;
    int stop = 0;
};

FieldStretch StretchOf(int first, int start) {
    const int size = Screen.ScreenSize;
    if (first == start) return {first, 0, first};
    if (first < start) {
        const int end = FirstAttributeIn(first, start);
        return {end, 0, end};
    }
    const int end = FirstAttributeIn(first, size);
    if (end < size) return {end, 0, end};
    const int wrapped = FirstAttributeIn(0, start);
    return {size, wrapped, wrapped};
}

// What a null in a field's data goes as: a blank with that setting on, else
// nothing (-1). Read once a reply.
int FieldNullAs() {
    return YaleNulls() ? EbcdicBlank : -1;
}

// The data of one field from its first position through the table, each
// null as nullAs or left out, up to the next attribute position, whose
// position it returns; nulls after its last character are not sent.
// 'appendRange' adds positions from..to-1 with each null as nullAs or, when
// that is negative, left out.
template <typename AppendRange>
int AppendFieldWith(int first, const FieldStretch& s, int nullAs, AppendRange appendRange) {
    const int lastWrapped = LastCharacterIn(0, s.wrapEnd, 0xFF);
    if (lastWrapped >= 0) {
        appendRange(first, s.firstEnd, nullAs);
        appendRange(0, lastWrapped + 1, nullAs);
    } else {
        appendRange(first, LastCharacterIn(first, s.firstEnd, 0xFF) + 1, nullAs);
    }
    return s.stop;
}

int AppendFieldText(int first, int start, const std::uint8_t* table, int nullAs) {
    return AppendFieldWith(first, StretchOf(first, start), nullAs,
                           [table](int from, int to, int nullAs) {
                               AppendText(from, to, table, nullAs);
                           });
}

// Every modified field, in screen order from the first one, wrapping.
// 'appendField' adds the data of the field from its first position and
// returns the position it stopped at.
template <typename AppendField> void AppendModifiedFieldsWith(AppendField appendField) {
    const int start = FirstModifiedAttribute();
    if (start < 0) return;
    int p = start;
    do {
        if (AttributeAt(p) & 0x01) {
            AppendByte(SBA);
            AppendAddress(NextAddress(p));
            p = appendField(NextAddress(p), start);
        } else {
            p = NextModifiedAfter(p, start); // the fields between are not sent
        }
    } while (p != start);
}

// The whole unformatted screen through the table; nulls after the last
// character are not sent, nor blanks when blanksAreTrailing.
void AppendScreenTextWith(const std::uint8_t* table, bool blanksAreTrailing) {
    const int last = LastCharacterIn(0, Screen.ScreenSize, blanksAreTrailing ? 0xDF : 0xFF);
    AppendText(0, last + 1, table, YaleNulls() ? EbcdicBlank : -1);
}

const std::uint8_t* EbcdicTable() {
    return CodeTables.AsciiToEbcdic.data();
}

// Every byte as itself.
const std::uint8_t* IdentityTable() {
    static const auto table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        return t;
    }();
    return table.data();
}

// One stretch of Read Buffer data from 'from' up to the next attribute
// position or the end of the screen; returns where it stopped. The nulls
// after its last character go as one run.
int AppendBufferStretch(int from, int nullAs) {
    const int end = FirstAttributeIn(from, Screen.ScreenSize);
    const int last = LastCharacterIn(from, end, 0xFF);
    AppendText(from, last + 1, EbcdicTable(), nullAs);
    AppendRun(0x00, end - (last + 1));
    return end;
}

// --- the reply modes of the extended data stream ------------------------

// The most bytes one position adds to an extended reply: an SA for each of
// the four character attributes, GE and the character.
constexpr int MaxPositionBytes = 3 * 4 + 2;

// An extended reply being built: what character mode has announced with SA
// so far, and what the reply mode asks of every character, worked out once.
struct ExtendedReply {
    ExtendedReply();
    CharacterAttributes announced{};
    bool characterMode = false;
    // GE goes before a character of the line-drawing and APL set unless SA
    // reports the character set.
    bool escapeApl = true;
    // The bytes of a cell that character mode reports, as a mask of its word.
    std::uint32_t reported = 0;
    // Each reported type in the host's order with its byte in a cell, or -1
    // for a type that characters do not carry.
    int typeCount = 0;
    std::array<std::uint8_t, MaxReplyTypes> types{};
    std::array<int, MaxReplyTypes> offsets{};
};

std::uint32_t WordOf(const CharacterAttributes& cell) {
    std::uint32_t word;
    std::memcpy(&word, &cell, sizeof word);
    return word;
}

// The byte of a cell that holds the attribute of 'type', or -1.
int CellOffsetOf(std::uint8_t type) {
    CharacterAttributes probe{};
    if (!SetCharacterAttribute(probe, type, 0xFF)) return -1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&probe);
    for (int i = 0; i < static_cast<int>(sizeof probe); ++i)
        if (bytes[i] == 0xFF) return i;
    return -1; // type 00 resets them all and reports nothing
}

ExtendedReply::ExtendedReply() {
    characterMode = Extended.replyMode == ReplyMode::Character;
    if (!characterMode) return;
    typeCount = std::clamp(Extended.replyTypeCount, 0, MaxReplyTypes);
    for (int k = 0; k < typeCount; ++k) {
        const std::uint8_t type = Extended.replyTypes[static_cast<std::size_t>(k)];
        const int offset = CellOffsetOf(type);
        types[static_cast<std::size_t>(k)] = type;
        offsets[static_cast<std::size_t>(k)] = offset;
        if (offset >= 0) {
            CharacterAttributes byte{};
            reinterpret_cast<std::uint8_t*>(&byte)[offset] = 0xFF;
            reported |= WordOf(byte);
        }
        if (type == static_cast<std::uint8_t>(AttributeType::CharacterSet)) escapeApl = false;
    }
}

const CharacterAttributes& CellAt(int p) {
    return Extended.cells[static_cast<std::size_t>(p)];
}

// The bytes of the character c at p into out, which has room for
// MaxPositionBytes: in character mode SA orders for the reported attributes
// in which the cell differs from what was announced before it, then GE
// where the character set asks for it, then the character.
std::uint8_t* PutExtendedCharacter(ExtendedReply& r, std::uint8_t* out, int p, std::uint8_t c) {
    const CharacterAttributes& cell = CellAt(p);
    if ((WordOf(cell) ^ WordOf(r.announced)) & r.reported) {
        const auto* now = reinterpret_cast<const std::uint8_t*>(&cell);
        auto* announced = reinterpret_cast<std::uint8_t*>(&r.announced);
        for (int k = 0; k < r.typeCount; ++k) {
            const int offset = r.offsets[static_cast<std::size_t>(k)];
            if (offset < 0 || now[offset] == announced[offset]) continue;
            *out++ = SA;
            *out++ = r.types[static_cast<std::size_t>(k)];
            *out++ = now[offset];
            announced[offset] = now[offset];
        }
    }
    if (cell.characterSet == CharacterSetApl && r.escapeApl) *out++ = GE;
    *out++ = EbcdicTable()[c];
    return out;
}

// The same where the send buffer may be full: byte by byte, so that the
// reply notices the overflow.
void AppendExtendedCharacter(ExtendedReply& r, int p, std::uint8_t c) {
    std::array<std::uint8_t, MaxPositionBytes> bytes;
    const std::uint8_t* const end = PutExtendedCharacter(r, bytes.data(), p, c);
    for (const std::uint8_t* b = bytes.data(); b != end; ++b)
        AppendByte(*b);
}

// The cells that may hold attributes of their own; all others hold none.
struct CellRange {
    int from = 0, to = 0;
};

CellRange CellsWithAttributes() {
    if (!Extended.cellsUsed) return {};
    const int from = std::clamp(Extended.cellsFrom, 0, PlaneSize);
    return {from, std::clamp(Extended.cellsTo, from, PlaneSize)};
}

// Positions from..to-1 whose cells hold no attributes, after SA has
// announced none: the characters through the table alone, each null as
// nullAs or left out; endMark as AppendExtendedRange sets it. The caller
// has seen to the room.
void AppendPlainRange(int from, int to, int nullAs, int& endMark) {
    const int last = LastCharacterIn(from, to, 0xFF);
    if (last >= from) {
        AppendText(from, last + 1, EbcdicTable(), nullAs);
        endMark = Screen.SendLength;
    }
    if (nullAs >= 0) AppendRun(static_cast<std::uint8_t>(nullAs), to - (last + 1));
}

// Positions from..to-1 of an extended reply, each null as nullAs or, when
// that is negative, left out. endMark becomes the reply's length after the
// last character that is not a null. Straight into the send buffer while it
// has room for the most a position can add; the stretches without cell
// attributes by runs.
void AppendExtendedRange(ExtendedReply& r, int from, int to, int nullAs, int& endMark) {
    const std::uint8_t* chars = Screen.CharBuffer.data();
    const CellRange cells = CellsWithAttributes();
    int p = from;
    while (p < to) {
        const int batch = std::min(to - p, (SendBufferSize - Screen.SendLength) / MaxPositionBytes);
        const bool inCells = p >= cells.from && p < cells.to;
        if (batch > 0 && !inCells && !(WordOf(r.announced) & r.reported)) {
            const int stop = p < cells.from ? std::min(p + batch, cells.from) : p + batch;
            AppendPlainRange(p, stop, nullAs, endMark);
            p = stop;
            continue;
        }
        if (batch <= 0) {
            const std::uint8_t c = chars[p++];
            if (c != 0x00) {
                AppendExtendedCharacter(r, p - 1, c);
                endMark = Screen.SendLength;
            } else if (nullAs >= 0) {
                AppendByte(static_cast<std::uint8_t>(nullAs));
            }
            continue;
        }
        std::uint8_t* const base = Screen.SendBuffer.data();
        std::uint8_t* out = base + Screen.SendLength;
        for (const int stop = inCells ? std::min(p + batch, cells.to) : p + 1; p < stop; ++p) {
            const std::uint8_t c = chars[p];
            if (c == 0x00) {
                if (nullAs >= 0) *out++ = static_cast<std::uint8_t>(nullAs);
                continue;
            }
            out = PutExtendedCharacter(r, out, p, c);
            endMark = static_cast<int>(out - base);
        }
        Screen.SendLength = static_cast<int>(out - base);
    }
}

// The data of one field of an extended reply from its first position up to
// the next attribute position, wrapping, or 'start'; returns where it
// stopped. Nulls go as nullAs or not at all, none after the last character.
int AppendExtendedFieldData(ExtendedReply& r, int first, int start, int nullAs) {
    const FieldStretch s = StretchOf(first, start);
    int endMark = Screen.SendLength;
    AppendExtendedRange(r, first, s.firstEnd, nullAs, endMark);
    AppendExtendedRange(r, 0, s.wrapEnd, nullAs, endMark);
    Screen.SendLength = endMark;
    return s.stop;
}

// SFE with the field attribute and every extended attribute not at its default.
void AppendExtendedFieldStart(int p) {
    const FieldAttributes& f = Extended.fields[static_cast<std::size_t>(p)];
    const std::pair<AttributeType, std::uint8_t> pairs[] = {
        {AttributeType::Highlighting, f.highlight},    {AttributeType::Foreground, f.foreground},
        {AttributeType::CharacterSet, f.characterSet}, {AttributeType::Background, f.background},
        {AttributeType::Validation, f.validation},     {AttributeType::Outlining, f.outline},
    };
    int count = 1;
    for (const auto& pair : pairs)
        count += pair.second != 0 ? 1 : 0;
    AppendByte(SFE);
    AppendByte(static_cast<std::uint8_t>(count));
    AppendByte(static_cast<std::uint8_t>(AttributeType::FieldAttribute));
    AppendByte(AddressCode[AttributeAt(p) & 0x3F]);
    for (const auto& pair : pairs)
        if (pair.second != 0) {
            AppendByte(static_cast<std::uint8_t>(pair.first));
            AppendByte(pair.second);
        }
}

// Positions from..to-1 as AppendExtendedCharacter adds them outside
// character mode (GE before a character of the line-drawing and APL set),
// each null as nullAs or, when that is negative, left out; straight into
// the send buffer, which the caller has seen to have two bytes a position.
void AppendFieldModeRange(int from, int to, int nullAs) {
    const std::uint8_t* table = EbcdicTable();
    // Only the cells with attributes of their own can be of that set.
    const CellRange cells = CellsWithAttributes();
    const int cellsFrom = std::clamp(cells.from, from, to);
    const int cellsTo = std::clamp(cells.to, cellsFrom, to);
    AppendText(from, cellsFrom, table, nullAs);
    std::uint8_t* const begin = Screen.SendBuffer.data() + Screen.SendLength;
    std::uint8_t* out = begin;
    for (int p = cellsFrom; p < cellsTo; ++p) {
        const std::uint8_t c = CharAt(p);
        if (c == 0x00) {
            if (nullAs >= 0) *out++ = static_cast<std::uint8_t>(nullAs);
            continue;
        }
        if (CellAt(p).characterSet == CharacterSetApl) *out++ = GE;
        *out++ = table[c];
    }
    Screen.SendLength += static_cast<int>(out - begin);
    AppendText(cellsTo, to, table, nullAs);
}

bool RoomForTwoBytesEach(int positions) {
    return SendBufferSize - Screen.SendLength >= 2 * positions;
}

// Read Buffer of an extended terminal: the field mode reply, with SFE for
// each field start in extended-field and character mode, and SA or GE where
// the characters need it.
void AppendExtendedBuffer() {
    ExtendedReply reply;
    const bool yale = YaleNulls();
    int p = 0;
    while (p < Screen.ScreenSize) {
        if (IsAttributePosition(p) && Extended.replyMode == ReplyMode::Field) {
            AppendByte(SF);
            AppendByte(AddressCode[AttributeAt(p++) & 0x3F]);
            continue;
        }
        if (IsAttributePosition(p)) {
            AppendExtendedFieldStart(p++);
            continue;
        }
        const int end = FirstAttributeIn(p, Screen.ScreenSize);
        const int last = LastCharacterIn(p, end, 0xFF);
        if (Extended.replyMode != ReplyMode::Character && RoomForTwoBytesEach(end - p)) {
            AppendFieldModeRange(p, last + 1, yale ? EbcdicBlank : 0x00);
            AppendRun(0x00, end - (last + 1));
            p = end;
            continue;
        }
        int endMark = 0;
        AppendExtendedRange(reply, p, last + 1, yale ? EbcdicBlank : 0x00, endMark);
        AppendRun(0x00, end - (last + 1));
        p = end;
    }
}

// Read Modified of an extended terminal: the field mode reply, with SA
// orders in character mode and GE for the line-drawing and APL set.
bool RepliesAsBasicDisplay() {
    return Extended.replyMode != ReplyMode::Character && !Extended.cellsUsed;
}

} // namespace

void AppendField(int attribute) {
    ExtendedReply reply;
    AppendByte(SBA);
    AppendAddress(NextAddress(attribute));
    AppendExtendedFieldData(reply, NextAddress(attribute), attribute, FieldNullAs());
}

void AppendModifiedFields() {
    const int nullAs = FieldNullAs();
    if (RepliesAsBasicDisplay()) {
        AppendModifiedFieldsWith([nullAs](int first, int start) {
            return AppendFieldText(first, start, EbcdicTable(), nullAs);
        });
        return;
    }
    ExtendedReply reply;
    AppendModifiedFieldsWith([&](int first, int start) {
        const FieldStretch s = StretchOf(first, start);
        if (!reply.characterMode && RoomForTwoBytesEach(s.firstEnd - first + s.wrapEnd))
            return AppendFieldWith(first, s, nullAs, AppendFieldModeRange);
        return AppendExtendedFieldData(reply, first, start, nullAs);
    });
}

void AppendScreenText() {
    AppendScreenTextWith(EbcdicTable(), false);
}

void AppendSystemScreenText(int from) {
    const int last = LastCharacterIn(from, Screen.ScreenSize, 0xDF);
    AppendText(from, last + 1, EbcdicTable(), -1);
}

int ReadModifiedReply(int socket, std::uint8_t) {
    BeginRecord();
    AppendByte(NoAid);
    AppendAddress(Screen.CursorAddress);
    if (IsFormatted())
        AppendModifiedFields();
    else
        AppendScreenText();
    return SendRecord(socket);
}

int ReadBufferReply(int socket) {
    BeginRecord();
    AppendByte(Screen.LastAid);
    AppendAddress(Screen.CursorAddress);
    if (Extended.replyMode != ReplyMode::Field || Extended.cellsUsed) {
        AppendExtendedBuffer();
        return SendRecord(socket);
    }
    const int nullAs = YaleNulls() ? EbcdicBlank : 0x00;
    int p = 0;
    while (p < Screen.ScreenSize) {
        if (IsAttributePosition(p)) {
            AppendByte(SF);
            AppendByte(AddressCode[AttributeAt(p) & 0x3F]);
            ++p;
        } else {
            p = AppendBufferStretch(p, nullAs);
        }
    }
    return SendRecord(socket);
}

// The host program behind a transparent exchange speaks ASCII, so the
// characters go as they stand on the screen; on an unformatted screen the
// blank padding after the last character is dropped as well as the nulls.
int TransparentAidReply(int socket) {
    Screen.TransparentReplyPending = 0;
    BeginRecord();
    AppendByte(TransparentAid);
    AppendAddress(Screen.CursorAddress);
    if (IsFormatted())
        AppendModifiedFieldsWith([nullAs = FieldNullAs()](int first, int start) {
            return AppendFieldText(first, start, IdentityTable(), nullAs);
        });
    else
        AppendScreenTextWith(IdentityTable(), true);
    return SendRecord(socket);
}
