#include "hostprint/transparent.h"

#include "hostprint/graphics.h"
#include "hostprint/print_job.h"
#include "hostprint/transparent_display.h"
#include "hostprint/transparent_state.h"
#include "net/connection.h"
#include "platform/message_box.h"
#include "tn3270/code_tables.h"
#include "tn3270/screen_model.h"

#include <algorithm>

TransparentState Transparent;

namespace {

constexpr std::uint8_t ESC = 0x1B, BEL = 0x07, CR = 0x0D, LF = 0x0A, FF = 0x0C;
constexpr std::uint8_t AidTransparentAck = 0xE8, IAC = 0xFF, EOR = 0xEF;

int Columns() {
    return std::clamp(Screen.ScreenColumns, 1, static_cast<int>(DisplayLineRoom));
}

void BlankDisplayLine() {
    Transparent.displayLine.fill(' ');
    Transparent.displayColumn = 0;
}

void ShowDisplayLine() {
    if (Transparent.TransparentDisplayMode == DisplayText)
        ShowTransparentLine(Transparent.displayLine.data());
}

void StartSession() {
    Transparent.TransparentSession = SessionDisplaying;
    std::fill_n(Screen.CharBuffer.begin(), std::min(Screen.ScreenSize, MaxScreenSize),
                std::uint8_t{' '});
    Transparent.TransparentDisplayMode = DisplayText;
    Transparent.TransparentFill = 0;
    Transparent.printCount = 0;
}

// Reads the ESC [ sequence whose ESC is at i and carries it out; returns the
// index after it. A sequence cut off by the end of the write is dropped.
std::size_t EscapeSequence(const std::uint8_t* data, std::size_t i, std::size_t n) {
    auto at = [data](std::size_t k) { return static_cast<std::uint8_t>(data[k] & 0x7F); };
    std::size_t j = i + 2;
    if (j + 2 < n && at(j) == '<' && at(j + 1) == '1' && at(j + 2) == 'h') {
        DrawTransparentText();
        Transparent.TransparentDisplayMode = DisplayGraphics;
        BeginGraphics();
        return j + 3;
    }
    if (j >= n) return n;
    const std::uint8_t first = at(j++);
    std::uint8_t second = 0;
    if (j < n && at(j) == ';') {
        if (j + 1 >= n) return n;
        second = at(j + 1);
        j += 2;
    }
    if (j >= n) return n;
    PrinterControl(first);
    if (second) PrinterControl(second);
    if (at(j) != 'i') {
        PrinterControl('4');
        Transparent.TransparentDisplayMode = DisplayText;
    }
    return j + 1;
}

int SendAcknowledgement(int socket, int bufferAddress) {
    const auto address = static_cast<unsigned>(bufferAddress);
    Screen.SendBuffer[0] = AidTransparentAck;
    Screen.SendBuffer[1] = AddressCode[(address >> 6) & 0x3F];
    Screen.SendBuffer[2] = AddressCode[address & 0x3F];
    Screen.SendBuffer[3] = IAC;
    Screen.SendBuffer[4] = EOR;
    Screen.SendLength = 5;
    return SendData(socket, Screen.SendBuffer.data(), Screen.SendLength) < 0 ? -1 : 0;
}

} // namespace

int ProcessTransparentData(int socket, int bufferAddress) {
    const auto length = static_cast<std::size_t>(
        std::clamp(Screen.SendLength, 0, static_cast<int>(Screen.SendBuffer.size())));
    return ProcessTransparentData(socket, bufferAddress, Screen.SendBuffer.data(), length);
}

int ProcessTransparentData(int socket, int bufferAddress, const std::uint8_t* data, std::size_t n) {
    if (Transparent.TransparentSession == SessionNone) StartSession();
    const int columns = Columns();
    BlankDisplayLine();

    std::size_t i = 0;
    while (i < n) {
        if ((data[i] & 0x7F) == ESC && i + 1 < n && (data[i + 1] & 0x7F) == '[') {
            i = EscapeSequence(data, i, n);
            continue;
        }
        if (Transparent.TransparentDisplayMode == DisplayGraphics) {
            DrawTransparentText();
            i = FeedGraphics(data, i, n);
            // Text after ESC CAN may begin with another ESC [ sequence.
            continue;
        }
        const std::uint8_t byte = data[i] & 0x7F;
        if (byte == BEL) {
            plat::MessageBeep(0);
            break;
        }
        if (Transparent.displayColumn >= columns) {
            ShowDisplayLine();
            BlankDisplayLine();
        }
        auto& line = Transparent.displayLine;
        if (byte == CR && i + 1 < n && (data[i + 1] & 0x7F) == LF) {
            AddPrintByte(CR);
            AddPrintByte(LF);
            ShowDisplayLine();
            BlankDisplayLine();
            ++i;
        } else if (byte == CR) {
            AddPrintByte(CR);
            Transparent.displayColumn = 0;
        } else if (byte == FF) {
            AddPrintByte(FF);
        } else if (byte == 0x00) {
            line[static_cast<std::size_t>(Transparent.displayColumn++)] = ' ';
        } else {
            AddPrintByte(byte);
            line[static_cast<std::size_t>(Transparent.displayColumn++)] = byte;
        }
        ++i;
    }
    if (Transparent.TransparentDisplayMode == DisplayText && Transparent.displayColumn > 0)
        ShowTransparentLine(Transparent.displayLine.data());
    DrawTransparentText();
    if (Transparent.TransparentSession == SessionPrinting) FlushPrintData();
    Transparent.printCount = 0;

    if (Screen.TransparentReplyPending == 1) return 0;
    return SendAcknowledgement(socket, bufferAddress);
}

void ResetTransparent() {
    AbandonPrintFile();
    Transparent = TransparentState{};
    ResetGraphics();
}
