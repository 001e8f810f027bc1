// The screen's data in replies: modified fields, unformatted text, the
// host's Read Modified and Read Buffer, and the transparent reply.
#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "tn3270/aid.h"
#include "tn3270/aid_record.h"

namespace {

constexpr std::uint8_t NoAid = 0x60;
constexpr std::uint8_t TransparentAid = 0xE8;
constexpr std::uint8_t SBA = 0x11; // Set Buffer Address
constexpr std::uint8_t SF = 0x1D;  // Start Field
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
// character are not sent. The character bytes come from 'byteOf'.
template <typename ByteOf> int AppendFieldData(int first, int start, ByteOf byteOf) {
    int endMark = Screen.SendLength;
    const bool yale = YaleNulls();
    int p = first;
    for (; p != start && !IsAttributePosition(p); p = NextAddress(p)) {
        const std::uint8_t c = CharAt(p);
        if (c != 0x00) {
            AppendByte(byteOf(c));
            endMark = Screen.SendLength;
        } else if (yale) {
            AppendByte(EbcdicBlank);
        }
    }
    Screen.SendLength = endMark;
    return p;
}

// Every modified field, in screen order from the first one, wrapping.
template <typename ByteOf> void AppendModifiedFieldsWith(ByteOf byteOf) {
    const int start = FirstModifiedAttribute();
    if (start < 0) return;
    int p = start;
    do {
        if (AttributeAt(p) & 0x01) {
            AppendByte(SBA);
            AppendAddress(NextAddress(p));
            p = AppendFieldData(NextAddress(p), start, byteOf);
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

} // namespace

void AppendModifiedFields() {
    AppendModifiedFieldsWith(Ebcdic);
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
        AppendModifiedFieldsWith(Untranslated);
    else
        AppendScreenTextWith(Untranslated, true);
    return SendRecord(socket);
}
