// The screen's data in replies: modified fields, unformatted text, the
// host's Read Modified and Read Buffer, and the transparent reply.
#include "core/code_tables.h"
#include "core/extended_attributes.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "tn3270/aid.h"
#include "tn3270/aid_record.h"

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

int FirstModifiedAttribute() {
    for (int p = 0; p < Screen.ScreenSize; ++p)
        if (AttributeAt(p) & 0x01) return p;
    return -1;
}

int NextAttributeAfter(int p, int stop) {
    int q = NextAddress(p);
    while (q != stop && !IsAttributePosition(q))
        q = NextAddress(q);
    return q;
}

// Appends the data of one field from its first position up to the next
// attribute position and returns that position; nulls after its last
// character are not sent. 'append' adds the bytes of the character at p.
template <typename AppendChar> int AppendFieldData(int first, int start, AppendChar append) {
    int endMark = Screen.SendLength;
    const bool yale = YaleNulls();
    int p = first;
    for (; p != start && !IsAttributePosition(p); p = NextAddress(p)) {
        const std::uint8_t c = CharAt(p);
        if (c != 0x00) {
            append(p, c);
            endMark = Screen.SendLength;
        } else if (yale) {
            AppendByte(EbcdicBlank);
        }
    }
    Screen.SendLength = endMark;
    return p;
}

// Every modified field, in screen order from the first one, wrapping.
template <typename AppendChar> void AppendModifiedFieldsWith(AppendChar append) {
    const int start = FirstModifiedAttribute();
    if (start < 0) return;
    int p = start;
    do {
        if (AttributeAt(p) & 0x01) {
            AppendByte(SBA);
            AppendAddress(NextAddress(p));
            p = AppendFieldData(NextAddress(p), start, append);
        } else {
            p = NextAttributeAfter(p, start);
        }
    } while (p != start);
}

// The whole unformatted screen; nulls after the last character are not sent.
template <typename ByteOf> void AppendScreenTextWith(ByteOf byteOf, bool blanksAreTrailing) {
    int endMark = Screen.SendLength;
    const bool yale = YaleNulls();
    for (int p = 0; p < Screen.ScreenSize; ++p) {
        const std::uint8_t c = CharAt(p);
        if (c != 0x00) {
            AppendByte(byteOf(c));
            if (!(blanksAreTrailing && c == 0x20)) endMark = Screen.SendLength;
        } else if (yale) {
            AppendByte(EbcdicBlank);
        }
    }
    Screen.SendLength = endMark;
}

std::uint8_t Ebcdic(std::uint8_t c) {
    return CodeTables.AsciiToEbcdic[c];
}

std::uint8_t Untranslated(std::uint8_t c) {
    return c;
}

// One stretch of Read Buffer data from 'from' up to the next attribute
// position or the end of the screen; returns where it stopped.
int AppendBufferStretch(int from) {
    int end = from;
    int last = -1; // last non-null position of the stretch
    while (end < Screen.ScreenSize && !IsAttributePosition(end)) {
        if (CharAt(end) != 0x00) last = end;
        ++end;
    }
    const bool yale = YaleNulls();
    for (int p = from; p < end; ++p) {
        const std::uint8_t c = CharAt(p);
        if (c != 0x00)
            AppendCharacter(c);
        else
            AppendByte(yale && p < last ? EbcdicBlank : 0x00);
    }
    return end;
}

// --- the reply modes of the extended data stream ------------------------

// The character attributes the reply has announced with SA so far.
struct CharacterModeState {
    CharacterAttributes announced{};
};

bool ReportsType(std::uint8_t type) {
    if (Extended.replyMode != ReplyMode::Character) return false;
    for (int k = 0; k < Extended.replyTypeCount; ++k)
        if (Extended.replyTypes[static_cast<std::size_t>(k)] == type) return true;
    return false;
}

const CharacterAttributes& CellAt(int p) {
    return Extended.cells[static_cast<std::size_t>(p)];
}

// SA orders for the listed attributes in which the cell differs from what
// was announced before it.
void AppendCharacterAttributes(CharacterModeState& state, int p) {
    const CharacterAttributes& cell = CellAt(p);
    for (int k = 0; k < Extended.replyTypeCount; ++k) {
        const std::uint8_t type = Extended.replyTypes[static_cast<std::size_t>(k)];
        const std::uint8_t value = CharacterAttributeOf(cell, type);
        if (value == CharacterAttributeOf(state.announced, type)) continue;
        AppendByte(SA);
        AppendByte(type);
        AppendByte(value);
        SetCharacterAttribute(state.announced, type, value);
    }
}

// A character in an extended reply: its SA orders in character mode, and
// GE before a character of the line-drawing and APL set unless SA says so.
void AppendExtendedCharacter(CharacterModeState& state, int p, std::uint8_t c) {
    if (Extended.replyMode == ReplyMode::Character) AppendCharacterAttributes(state, p);
    if (CellAt(p).characterSet == CharacterSetApl &&
        !ReportsType(static_cast<std::uint8_t>(AttributeType::CharacterSet)))
        AppendByte(GE);
    AppendCharacter(c);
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

// Read Buffer of an extended terminal: the field mode reply, with SFE for
// each field start in extended-field and character mode, and SA or GE where
// the characters need it.
void AppendExtendedBuffer() {
    CharacterModeState state;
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
        int end = p, last = -1;
        for (; end < Screen.ScreenSize && !IsAttributePosition(end); ++end)
            if (CharAt(end) != 0x00) last = end;
        for (; p < end; ++p) {
            const std::uint8_t c = CharAt(p);
            if (c != 0x00)
                AppendExtendedCharacter(state, p, c);
            else
                AppendByte(yale && p < last ? EbcdicBlank : 0x00);
        }
    }
}

// Read Modified of an extended terminal: the field mode reply, with SA
// orders in character mode and GE for the line-drawing and APL set.
bool RepliesAsBasicDisplay() {
    return Extended.replyMode != ReplyMode::Character && !Extended.cellsUsed;
}

} // namespace

void AppendField(int attribute) {
    CharacterModeState state;
    AppendByte(SBA);
    AppendAddress(NextAddress(attribute));
    AppendFieldData(NextAddress(attribute), attribute,
                    [&](int p, std::uint8_t c) { AppendExtendedCharacter(state, p, c); });
}

void AppendModifiedFields() {
    if (RepliesAsBasicDisplay()) {
        AppendModifiedFieldsWith([](int, std::uint8_t c) { AppendByte(Ebcdic(c)); });
        return;
    }
    CharacterModeState state;
    AppendModifiedFieldsWith([&](int p, std::uint8_t c) { AppendExtendedCharacter(state, p, c); });
}

void AppendScreenText() {
    AppendScreenTextWith(Ebcdic, false);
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
    int p = 0;
    while (p < Screen.ScreenSize) {
        if (IsAttributePosition(p)) {
            AppendByte(SF);
            AppendByte(AddressCode[AttributeAt(p) & 0x3F]);
            ++p;
        } else {
            p = AppendBufferStretch(p);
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
        AppendModifiedFieldsWith([](int, std::uint8_t c) { AppendByte(Untranslated(c)); });
    else
        AppendScreenTextWith(Untranslated, true);
    return SendRecord(socket);
}
