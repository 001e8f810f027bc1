#include "tn3270/aid_record.h"

#include "core/code_tables.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "net/connection.h"
#include "telnet/tn3270e_bytes.h"
#include "telnet/tn3270e_session.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint8_t IAC = 0xFF;
constexpr std::uint8_t EOR = 0xEF;

// Set when an append found the buffer full: such a record is never sent cut short.
bool overflow = false;

// The bytes 0xFF among the first length bytes (memchr: replies are mostly without).
int CountIac(const std::uint8_t* bytes, int length) {
    int count = 0;
    const std::uint8_t* const end = bytes + length;
    while (const void* hit = std::memchr(bytes, IAC, static_cast<std::size_t>(end - bytes))) {
        ++count;
        bytes = static_cast<const std::uint8_t*>(hit) + 1;
    }
    return count;
}

} // namespace

// Under TN3270E a record starts with its header, filled in when it is sent.
void BeginRecord() {
    Screen.SendLength = Tn3270e.active ? tn3270e::HeaderLength : 0;
    overflow = false;
}

void AppendByte(std::uint8_t b) {
    if (Screen.SendLength >= SendBufferSize) {
        overflow = true;
        return;
    }
    Screen.SendBuffer[static_cast<std::size_t>(Screen.SendLength++)] = b;
}

void AppendRun(std::uint8_t b, int count) {
    if (count <= 0) return;
    if (count > SendBufferSize - Screen.SendLength) {
        overflow = true;
        return;
    }
    std::memset(Screen.SendBuffer.data() + Screen.SendLength, b, static_cast<std::size_t>(count));
    Screen.SendLength += count;
}

void AppendAddress(int p) {
    // Screens beyond 4096 positions are addressed in the 14-bit binary form.
    if (Screen.ScreenSize > 4096) {
        AppendByte(static_cast<std::uint8_t>((p >> 8) & 0x3F));
        AppendByte(static_cast<std::uint8_t>(p & 0xFF));
        return;
    }
    AppendByte(AddressCode[static_cast<std::size_t>((p >> 6) & 0x3F)]);
    AppendByte(AddressCode[static_cast<std::size_t>(p & 0x3F)]);
}

void AppendCharacter(std::uint8_t c) {
    AppendByte(CodeTables.AsciiToEbcdic[c]);
}

void AppendTranslated(const std::uint8_t* chars, int count, const std::uint8_t* table) {
    if (count <= 0) return;
    if (count > SendBufferSize - Screen.SendLength) {
        overflow = true;
        return;
    }
    std::uint8_t* out = Screen.SendBuffer.data() + Screen.SendLength;
    Screen.SendLength += count;
    // Eight at a time, read and written as one word: a screen's worth of
    // characters is the bulk of a reply.
    constexpr bool little = std::endian::native == std::endian::little;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t in, translated = 0;
        std::memcpy(&in, chars + i, sizeof in);
        for (int k = 0; k < 8; ++k) {
            const int shift = little ? 8 * k : 56 - 8 * k;
            translated |= std::uint64_t{table[(in >> shift) & 0xFF]} << shift;
        }
        std::memcpy(out + i, &translated, sizeof translated);
    }
    for (; i < count; ++i)
        out[i] = table[chars[i]];
}

int SendRecord(int socket) {
    auto& buffer = Screen.SendBuffer;
    const int length = Screen.SendLength;
    if (Tn3270e.active && length >= tn3270e::HeaderLength) WriteOutboundHeader(buffer.data());
    const int doubled = CountIac(buffer.data(), length);
    const int total = length + doubled + 2;
    if (overflow || total > SendBufferSize) {
        MessageLogAppend("Reply to the host too long for the send buffer; not sent");
        return -1;
    }
    // Telnet doubles every data byte 0xFF; widen in place from the end, the
    // bytes after each IAC moved as one run. As many IACs lie before 'end'
    // as 'to' is ahead of it.
    std::uint8_t* const data = buffer.data();
    int to = length + doubled;
    for (int end = length; to != end;) {
        const int iac = static_cast<int>(
            static_cast<const std::uint8_t*>(memrchr(data, IAC, static_cast<std::size_t>(end))) -
            data);
        const int run = end - (iac + 1);
        to -= run;
        // Replies with many 0xFF have short runs: those go byte by byte,
        // from the end as the move overlaps to the right.
        if (run < 16)
            for (int i = run - 1; i >= 0; --i)
                data[to + i] = data[iac + 1 + i];
        else
            std::memmove(data + to, data + iac + 1, static_cast<std::size_t>(run));
        data[--to] = IAC;
        data[--to] = IAC;
        end = iac;
    }
    buffer[static_cast<std::size_t>(length + doubled)] = IAC;
    buffer[static_cast<std::size_t>(length + doubled + 1)] = EOR;
    Screen.SendLength = total;
    return SendData(socket, buffer.data(), total);
}
