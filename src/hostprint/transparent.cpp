#include "hostprint/transparent.h"

#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/terminal_view.h"
#include "hostprint/graphics.h"
#include "hostprint/print_job.h"
#include "hostprint/transparent_display.h"
#include "hostprint/transparent_state.h"
#include "net/connection.h"
#include "tn3270/aid_record.h"

#include <algorithm>
#include <array>
#include <memory>

TransparentState Transparent;

namespace {

constexpr std::uint8_t ESC = 0x1B, BEL = 0x07, CR = 0x0D, LF = 0x0A, FF = 0x0C;
constexpr std::uint8_t AidTransparentAck = 0xE8;

int Columns() {
    return std::clamp(Screen.ScreenColumns, 1, static_cast<int>(DisplayLineRoom));
}

void StartSession() {
    Transparent.TransparentSession = SessionDisplaying;
    std::fill_n(Screen.CharBuffer.begin(), std::min(Screen.ScreenSize, PlaneSize),
                std::uint8_t{' '});
    Transparent.TransparentDisplayMode = DisplayText;
    Transparent.TransparentFill = 0;
    Transparent.printCount = 0;
}

constexpr std::size_t Incomplete = static_cast<std::size_t>(-1);
// What follows ESC [ to enter vector graphics.
constexpr std::array<std::uint8_t, 3> GraphicsEntry = {'<', '1', 'h'};

// Reads the ESC [ sequence whose ESC is at i and carries it out; returns the
// index after it, or Incomplete when the write ends inside it.
std::size_t EscapeSequence(const std::uint8_t* data, std::size_t i, std::size_t n) {
    auto at = [data](std::size_t k) { return static_cast<std::uint8_t>(data[k] & 0x7F); };
    std::size_t j = i + 2;
    std::size_t matched = 0;
    while (matched < GraphicsEntry.size() && j + matched < n &&
           at(j + matched) == GraphicsEntry[matched])
        ++matched;
    if (matched == GraphicsEntry.size()) {
        DrawTransparentText();
        Transparent.TransparentDisplayMode = DisplayGraphics;
        BeginGraphics();
        return j + matched;
    }
    // The write ends after "ESC [" or inside the graphics entry: the next
    // write shows which sequence it is.
    if (j + matched == n) return Incomplete;
    const std::uint8_t first = at(j++);
    std::uint8_t second = 0;
    if (j < n && at(j) == ';') {
        if (j + 1 >= n) return Incomplete;
        second = at(j + 1);
        j += 2;
    }
    if (j >= n) return Incomplete;
    PrinterControl(first);
    if (second) PrinterControl(second);
    if (at(j) != 'i') {
        PrinterControl('4');
        Transparent.TransparentDisplayMode = DisplayText;
    }
    return j + 1;
}

int SendAcknowledgement(int socket, int bufferAddress) {
    BeginRecord();
    AppendByte(AidTransparentAck);
    AppendAddress(bufferAddress);
    return SendRecord(socket) < 0 ? -1 : 0;
}

// Keeps the start of an escape sequence that the write cut off, to be read
// with the next write.
void HoldSequence(const std::uint8_t* data, std::size_t i, std::size_t n) {
    Transparent.heldCount = std::min(n - i, Transparent.held.size());
    std::copy_n(data + i, Transparent.heldCount, Transparent.held.begin());
}

// Walked by pointer: the bounds are no input to learn from, and every byte
// is still compared with what it may mean.
void ProcessBytes(const std::uint8_t* data, std::size_t n) {
    const int columns = Columns();
    const std::uint8_t* at = data;
    const std::uint8_t* const end = data + n;
    const std::uint8_t* const lastByte = n > 0 ? end - 1 : end;
    const auto index = [data](const std::uint8_t* p) { return static_cast<std::size_t>(p - data); };
    // The LF of a CR LF pair that the previous write cut in two.
    if (Transparent.crPending && at < end && (*at & 0x7F) == LF) {
        AddPrintByte(LF);
        ++at;
    }
    Transparent.crPending = false;

    while (at < end) {
        const bool text = Transparent.TransparentDisplayMode != DisplayGraphics;
        const std::uint8_t byte = *at & 0x7F;
        // A run of printable characters of text, most of the bytes: no
        // control to look for in it.
        if (text && byte >= 0x20) {
            at = PutTextRun(at, end, columns);
            continue;
        }
        const bool last = at == lastByte;
        // A final ESC may begin ESC [ in text or ESC CAN in graphics.
        if (byte == ESC && last) {
            HoldSequence(data, index(at), n);
            break;
        }
        if (byte == ESC && (at[1] & 0x7F) == '[') {
            const std::size_t next = EscapeSequence(data, index(at), n);
            if (next == Incomplete) {
                HoldSequence(data, index(at), n);
                break;
            }
            at = data + next;
            continue;
        }
        if (!text) {
            DrawTransparentText();
            at = data + FeedGraphics(data, index(at), n);
            // Text after ESC CAN may begin with another ESC [ sequence.
            continue;
        }
        if (byte == BEL) {
            View().Beep();
            break;
        }
        WrapFullLine(columns);
        if (byte == CR && !last && (at[1] & 0x7F) == LF) {
            AddPrintByte(CR);
            AddPrintByte(LF);
            ShowDisplayLine();
            BlankDisplayLine();
            ++at;
        } else if (byte == CR) {
            AddPrintByte(CR);
            Transparent.displayColumn = 0;
            Transparent.crPending = last;
        } else if (byte == FF) {
            AddPrintByte(FF);
        } else if (byte == 0x00) {
            StoreCharacter(' ');
        } else {
            AddPrintByte(byte);
            StoreCharacter(byte);
        }
        ++at;
    }
    // A line that a final CR ended is shown now: the next write starts a new one.
    const bool lineEnded =
        Transparent.displayColumn > 0 || (Transparent.crPending && Transparent.lineUsed);
    if (Transparent.TransparentDisplayMode == DisplayText && lineEnded)
        ShowTransparentLine(Transparent.displayLine.data());
}

} // namespace

int ProcessTransparentData(int socket, int bufferAddress) {
    const auto length = static_cast<std::size_t>(
        std::clamp(Screen.SendLength, 0, static_cast<int>(Screen.SendBuffer.size())));
    return ProcessTransparentData(socket, bufferAddress, Screen.SendBuffer.data(), length);
}

int ProcessTransparentData(int socket, int bufferAddress, const std::uint8_t* data, std::size_t n) {
    if (Transparent.TransparentSession == SessionNone) StartSession();
    BlankDisplayLine();
    if (Transparent.heldCount > 0) {
        // Exactly the joined bytes, made at once: a read past them is caught.
        const std::size_t held = Transparent.heldCount;
        const auto joined = std::make_unique_for_overwrite<std::uint8_t[]>(held + n);
        std::copy_n(Transparent.held.begin(), held, joined.get());
        std::copy_n(data, n, joined.get() + held);
        Transparent.heldCount = 0;
        ProcessBytes(joined.get(), held + n);
    } else {
        ProcessBytes(data, n);
    }
    DrawTransparentText();
    // A running job's bytes wait for more: they reach its file in their
    // order when the buffer fills, the job stops or the file is given up.

    if (Screen.TransparentReplyPending == 1) return 0;
    return SendAcknowledgement(socket, bufferAddress);
}

void ResetTransparent() {
    AbandonPrintFile();
    Transparent = TransparentState{};
    ResetGraphics();
}
