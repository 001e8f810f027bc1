#include "tn3270/inbound.h"

#include "core/extended_attributes.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/terminal_model.h"
#include "core/terminal_view.h"
#include "hostprint/transparent.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"
#include "tn3270/inbound_orders.h"
#include "tn3270/structured_fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Write control character bits.
constexpr std::uint8_t WccResetMdt = 0x01;
constexpr std::uint8_t WccRestoreKeyboard = 0x02;
constexpr std::uint8_t WccSoundAlarm = 0x04;
constexpr std::uint8_t WccReset = 0x40;

// Write Structured Field, remote and local forms.
constexpr std::uint8_t WsfCommands[] = {0xF3, 0x11};

constexpr std::uint8_t NoAid = 0x60;

// --- read commands: a record of one byte --------------------------------

void ReadBuffer(int socket, std::uint8_t) {
    ReadBufferReply(socket);
}
void ReadModified(int socket, std::uint8_t command) {
    ReadModifiedReply(socket, command);
}

struct ReadCommand {
    std::uint8_t code;
    void (*run)(int socket, std::uint8_t command);
};
constexpr ReadCommand ReadCommands[] = {
    {0x02, ReadBuffer},   {0xF2, ReadBuffer},   // Read Buffer
    {0x06, ReadModified}, {0xF6, ReadModified}, // Read Modified
    {0x6E, ReadModified},                       // Read Modified All
};

// --- write commands ------------------------------------------------------

enum class WriteKind { Write, EraseWrite, EraseWriteAlternate, EraseAllUnprotected, Unknown };

struct WriteCommand {
    std::uint8_t code;
    WriteKind kind;
};
constexpr WriteCommand WriteCommands[] = {
    {0x01, WriteKind::Write},
    {0xF1, WriteKind::Write},
    {0x05, WriteKind::EraseWrite},
    {0xF5, WriteKind::EraseWrite},
    {0x0D, WriteKind::EraseWriteAlternate},
    {0x7E, WriteKind::EraseWriteAlternate},
    {0x0F, WriteKind::EraseAllUnprotected},
    {0x6F, WriteKind::EraseAllUnprotected},
};

WriteKind KindOf(std::uint8_t command) {
    for (const WriteCommand& w : WriteCommands)
        if (w.code == command) return w.kind;
    return WriteKind::Unknown;
}

bool CaretShown() {
    return MainWindow.CaretState == 2;
}

void ResetAllMdts() {
    const int size = Screen.ScreenSize;
    for (int p = FirstAttributeIn(0, size); p < size; p = FirstAttributeIn(p + 1, size))
        Screen.AttrBuffer[static_cast<std::size_t>(p)] &= 0xFE;
}

void EraseAllUnprotected() {
    if (CaretShown()) View().HideCaret();
    EraseInput();
    if (CaretShown()) View().ShowCaret();
    Screen.LastAid = NoAid;
}

void StartCommand(WriteKind kind, std::uint8_t command) {
    switch (kind) {
    case WriteKind::Write:
        Screen.BufferAddress = Screen.CursorAddress;
        break;
    case WriteKind::EraseWrite:
    case WriteKind::EraseWriteAlternate:
        // A basic model keeps its one size; the others take the size asked for.
        SelectScreenSize(kind == WriteKind::EraseWriteAlternate);
        ClearScreenModel();
        break;
    case WriteKind::EraseAllUnprotected:
        EraseAllUnprotected();
        break;
    case WriteKind::Unknown: {
        // "COMMAND(%x)" without the printf machinery: host data brings many.
        constexpr char Hex[] = "0123456789abcdef";
        char text[] = "COMMAND(xx)";
        std::size_t n = 8;
        if (command >= 0x10) text[n++] = Hex[command >> 4];
        text[n++] = Hex[command & 15];
        text[n++] = ')';
        MessageLogAppend(std::string_view(text, n));
        break;
    }
    }
    // Every later store indexes the planes with BA.
    if (Screen.BufferAddress < 0 || Screen.BufferAddress >= Screen.ScreenSize)
        Screen.BufferAddress = 0;
}

// --- transparent data ----------------------------------------------------

struct Signature {
    std::array<std::uint8_t, 6> bytes;
    bool expectsReply; // answered by the next attention key, not acknowledged at once
};
constexpr Signature TransparentSignatures[] = {
    {{0x11, 0x5D, 0x7F, 0x11, 0x00, 0x00}, false},
    {{0x11, 0x5D, 0x7F, 0x11, 0x00, 0x01}, true},
    {{0x11, 0x5D, 0x7F, 0x11, 0x00, 0x05}, true},
};

const Signature* TransparentSignatureAt(const std::uint8_t* data, const std::uint8_t* end) {
    if (end - data < 6) return nullptr;
    for (const Signature& s : TransparentSignatures)
        if (std::equal(s.bytes.begin(), s.bytes.end(), data)) return &s;
    return nullptr;
}

// The data goes over in place, whatever its length; the 7-bit form the host
// meant is taken from each byte there.
void HandOverTransparentData(int socket, const Signature& signature, const std::uint8_t* data,
                             const std::uint8_t* end) {
    if (signature.expectsReply) Screen.TransparentReplyPending = 1;
    ProcessTransparentData(socket, Screen.BufferAddress, data,
                           static_cast<std::size_t>(end - data));
}

// --- the end of every ordinary write --------------------------------------

// Attribute positions hold their field's display class in the character plane.
void SetDisplayClasses() {
    const std::uint8_t* attrs = Screen.AttrBuffer.data();
    std::uint8_t* chars = Screen.CharBuffer.data();
    const int size = Screen.ScreenSize;
    for (int p = FirstAttributeIn(0, size); p < size; p = FirstAttributeIn(p + 1, size))
        chars[p] = static_cast<std::uint8_t>(DisplayClassOf(attrs[p]));
}

// After an erase every attribute position is one the write started: those
// are all there is to look at, unless there were more than the cursor kept.
void SetDisplayClasses(const WriteCursor& c, bool erased) {
    if (!erased || c.fieldStartCount > WriteCursor::FieldStartRoom) {
        SetDisplayClasses();
        return;
    }
    const std::uint8_t* attrs = Screen.AttrBuffer.data();
    std::uint8_t* chars = Screen.CharBuffer.data();
    for (int i = 0; i < c.fieldStartCount; ++i) {
        const int p = c.fieldStarts[static_cast<std::size_t>(i)];
        if (attrs[p] & 0xC0) chars[p] = static_cast<std::uint8_t>(DisplayClassOf(attrs[p]));
    }
}

unsigned long hostWrites = 0;

void FinishWrite(std::uint8_t wcc, const WriteCursor& c, bool erased) {
    ++hostWrites;
    SetDisplayClasses(c, erased);
    Screen.ScreenShown = 1;
    if (CaretShown()) View().HideCaret();
    // The indicator shows the keyboard as this write leaves it.
    const bool restore = wcc & WccRestoreKeyboard;
    SetKeyboardIndicator(Screen.KeyboardLocked && !restore, Screen.InsertMode);
    View().RepaintScreen();
    if (wcc & WccSoundAlarm) ErrorBeep();
    if (MainWindow.CaretState != 0) View().ShowCaret();
    if (restore) {
        Screen.KeyboardLocked = 0;
        Screen.LastAid = NoAid; // the host has taken the attention in
        ReplayTypeAhead();
    }
}

} // namespace

int ProcessWrite(int socket, std::uint8_t command, std::uint8_t wcc, const std::uint8_t* data,
                 const std::uint8_t* end) {
    const WriteKind kind = KindOf(command);
    if (kind == WriteKind::Write && (wcc & WccResetMdt)) ResetAllMdts();
    const bool extended = TakesExtendedOrders();
    // An erase with the WCC's reset bit returns the replies to field mode.
    if (extended && (wcc & WccReset) &&
        (kind == WriteKind::EraseWrite || kind == WriteKind::EraseWriteAlternate))
        Extended.replyMode = ReplyMode::Field;
    StartCommand(kind, command);
    Extended.current = {};
    if (const Signature* signature = TransparentSignatureAt(data, end)) {
        HandOverTransparentData(socket, *signature, data + 6, end);
        return 0;
    }
    EndTransparentSession();
    WriteCursor cursor;
    cursor.next = data;
    cursor.end = end;
    cursor.extendedOrders = extended;
    InterpretOrders(cursor);
    FinishWrite(wcc, cursor,
                kind == WriteKind::EraseWrite || kind == WriteKind::EraseWriteAlternate);
    return 0;
}

namespace {

int ProcessReadCommand(int socket, std::uint8_t command) {
    for (const ReadCommand& r : ReadCommands)
        if (r.code == command) {
            r.run(socket, command);
            return 1;
        }
    // Erase All Unprotected has no WCC: it always restores the keyboard.
    if (KindOf(command) == WriteKind::EraseAllUnprotected)
        return ProcessWrite(socket, command, WccRestoreKeyboard, nullptr, nullptr);
    MessageLogAppendQuiet("Unexpected read command code received.");
    return 1;
}

} // namespace

unsigned long HostWriteCount() {
    return hostWrites;
}

int ProcessInboundRecord(int socket, const std::uint8_t* start, const std::uint8_t* end) {
    const long n = (start && end && end > start) ? end - start : 0;
    if (n == 0) {
        MessageLogAppendQuiet("Short count received from host!");
        return 0;
    }
    for (std::uint8_t wsf : WsfCommands)
        if (start[0] == wsf) return ProcessStructuredFields(socket, start + 1, end);
    if (n == 1) return ProcessReadCommand(socket, start[0]);
    return ProcessWrite(socket, start[0], start[1], start + 2, end);
}

bool IsKnownCommand(std::uint8_t command) {
    for (const ReadCommand& r : ReadCommands)
        if (r.code == command) return true;
    for (std::uint8_t wsf : WsfCommands)
        if (wsf == command) return true;
    return KindOf(command) != WriteKind::Unknown;
}

bool IsWriteCommandWithWcc(std::uint8_t command) {
    const WriteKind kind = KindOf(command);
    return kind == WriteKind::Write || kind == WriteKind::EraseWrite ||
           kind == WriteKind::EraseWriteAlternate;
}
