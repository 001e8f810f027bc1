// The byte-by-byte state machine of the graphics stream. Each state has one
// handler; a handler that returns true wants the same byte handled again,
// at once, in the state it has chosen.
#include "hostprint/graphics.h"

#include <algorithm>
#include <array>

namespace {

enum State : std::uint8_t {
    AddressStart = 0,
    AfterHighY = 1,
    AfterLowY = 2,
    AfterExtraByte = 3,
    AfterHighX = 4,
    Idle = 5,
    AfterGS = 6,
    BackToIdle = 7, // idle, with nothing to complete
    IncrementalPlot = 8,
    PauseAfterEsc = 9,
    AfterEsc = 50,
    AfterEscL = 51,
    AfterEscK = 52,
    AfterEscM = 53,
    IntegerFirst = 60,
    IntegerSecond = 61,
    IntegerThird = 62,
    AfterLineIndex = 70,
    AfterSizeFirst = 75,
    AfterSizeSecond = 76,
    AfterEscT = 80,
    DropColourByte = 81,
    AfterSkipCount = 82,
    SkippingIntegers = 83,
};

constexpr std::uint8_t LF = 0x0A, FF = 0x0C, CR = 0x0D, SUB = 0x1A, ESC = 0x1B, FS = 0x1C,
                       GS = 0x1D, RS = 0x1E, US = 0x1F;

// A chain of re-handlings is at most a few steps long; the cap keeps a
// broken table from looping.
constexpr int MaxHandlingsPerByte = 16;

VectorDecoderRecord& D() {
    return Graphics.VectorDecoder;
}
bool Next(std::uint8_t state, bool again = false) {
    Graphics.DecoderState = state;
    return again;
}

// Address bytes: the tag in bits 5 and 6, the value in bits 0 to 4.
enum Tag { Control = 0, HighByte = 1, LowX = 2, LowY = 3 };
Tag TagOf(std::uint8_t byte) {
    return static_cast<Tag>((byte >> 5) & 3);
}
std::uint8_t ValueOf(std::uint8_t byte) {
    return byte & 0x1F;
}

// Controls inside an address: ESC pauses, FS to US complete what has come.
bool AddressControl(std::uint8_t byte, std::uint8_t self) {
    const std::uint8_t value = ValueOf(byte);
    if (value == 27) {
        Graphics.SavedState = self;
        return Next(PauseAfterEsc);
    }
    if (value >= 28) return Next(Idle, true);
    return Next(self);
}

bool OnAddressStart(std::uint8_t byte) {
    D().PendingAddress = D().CurrentAddress;
    const std::uint8_t value = ValueOf(byte);
    switch (TagOf(byte)) {
    case Control:
        if (value == 27) {
            Graphics.SavedState = AddressStart;
            return Next(PauseAfterEsc);
        }
        if (value >= 28) return Next(BackToIdle, true);
        return Next(AddressStart);
    case HighByte:
        D().PendingAddress.HiY = value;
        return Next(AfterHighY);
    case LowX:
        D().PendingAddress.LoX = value;
        return Next(Idle);
    case LowY:
        D().PendingAddress.LoY = value;
        return Next(AfterLowY);
    }
    return false;
}

bool OnAfterHighY(std::uint8_t byte) {
    switch (TagOf(byte)) {
    case Control:
        return AddressControl(byte, AfterHighY);
    case HighByte:
        D().PendingAddress.HiX = ValueOf(byte);
        return Next(AfterHighX);
    case LowX:
        D().PendingAddress.LoX = ValueOf(byte);
        return Next(Idle);
    case LowY:
        D().PendingAddress.LoY = ValueOf(byte);
        return Next(AfterLowY);
    }
    return false;
}

bool OnAfterLowY(std::uint8_t byte) {
    GraphicsAddress& a = D().PendingAddress;
    switch (TagOf(byte)) {
    case Control:
        return AddressControl(byte, AfterLowY);
    case HighByte:
        a.HiX = ValueOf(byte);
        return Next(AfterHighX);
    case LowX:
        a.LoX = ValueOf(byte);
        return Next(Idle);
    case LowY:
        // 4014: the low-Y byte before this one was the extra byte.
        a.ExtraY = (a.LoY / 4) % 4;
        a.ExtraX = a.LoY % 4;
        a.LoY = ValueOf(byte);
        return Next(AfterExtraByte);
    }
    return false;
}

bool OnAfterExtraByte(std::uint8_t byte) {
    switch (TagOf(byte)) {
    case Control:
        return AddressControl(byte, AfterExtraByte);
    case HighByte:
        D().PendingAddress.HiX = ValueOf(byte);
        return Next(AfterHighX);
    case LowX:
        D().PendingAddress.LoX = ValueOf(byte);
        return Next(Idle);
    case LowY:
        return Next(AfterExtraByte);
    }
    return false;
}

bool OnAfterHighX(std::uint8_t byte) {
    switch (TagOf(byte)) {
    case Control:
        return AddressControl(byte, AfterHighX);
    case LowX:
        D().PendingAddress.LoX = ValueOf(byte);
        return Next(Idle);
    default:
        return Next(AfterHighX);
    }
}

bool OnIdle(std::uint8_t byte) {
    switch (byte) {
    case ESC:
        return Next(AfterEsc);
    case FS: // point plot: each completed address plots a point
        D().DrawMode = DrawModeKind::Point;
        return Next(BackToIdle);
    case GS:
        return Next(AfterGS);
    case RS:
        return Next(IncrementalPlot);
    case US:
        D().DrawMode = DrawModeKind::Alpha;
        return Next(BackToIdle);
    default:
        break;
    }
    const DrawModeKind mode = D().DrawMode;
    if (mode == DrawModeKind::Alpha) {
        DrawGraphicsChar(byte);
        return Next(BackToIdle);
    }
    if (TagOf(byte) != Control && (mode == DrawModeKind::Vector || mode == DrawModeKind::Point))
        return Next(AddressStart, true);
    if ((byte == CR || byte == LF) && mode == DrawModeKind::Vector)
        D().DrawMode = DrawModeKind::Alpha;
    return Next(BackToIdle);
}

bool OnAfterGS(std::uint8_t byte) {
    if (byte < 0x1B || byte > 0x7F) return Next(AfterGS);
    D().DrawMode = DrawModeKind::OneShotMove;
    D().SavedMode = DrawModeKind::Vector;
    return Next(AddressStart, true);
}

// One graphics unit per letter, the beam only; the address stays.
struct PlotStep {
    char letter;
    int dx, dy;
};
constexpr std::array<PlotStep, 8> PlotSteps = {{
    {'D', 0, 1},
    {'E', 1, 1},
    {'A', 1, 0},
    {'I', 1, -1},
    {'H', 0, -1},
    {'J', -1, -1},
    {'B', -1, 0},
    {'F', -1, 1},
}};

bool OnIncrementalPlot(std::uint8_t byte) {
    if (byte == ESC) {
        Graphics.SavedState = IncrementalPlot;
        return Next(PauseAfterEsc);
    }
    if (byte == ' ') { // pen up
        D().SavedMode = D().DrawMode;
        D().DrawMode = DrawModeKind::OneShotMove;
        return Next(IncrementalPlot);
    }
    if (byte == 'P') { // pen down
        D().DrawMode = DrawModeKind::Vector;
        return Next(IncrementalPlot);
    }
    for (const PlotStep& step : PlotSteps) {
        if (step.letter != byte) continue;
        D().CurrentX = static_cast<std::int16_t>(D().CurrentX + step.dx);
        D().CurrentY = static_cast<std::int16_t>(D().CurrentY + step.dy);
        return Next(IncrementalPlot);
    }
    return Next(BackToIdle, true);
}

bool OnPauseAfterEsc(std::uint8_t byte) {
    if (byte == CR || byte == LF || byte == ESC || byte == '~') return Next(PauseAfterEsc);
    return Next(Graphics.SavedState, true);
}

bool OnAfterEsc(std::uint8_t byte) {
    switch (byte) {
    case LF:
    case CR:
    case ESC:
    case '~':
        Graphics.SavedState = Idle;
        return Next(PauseAfterEsc);
    case FF:
        GraphicsPage();
        return false;
    case SUB:
        return Next(AfterEsc);
    case GS:
        return Next(Idle, true);
    case '8':
    case '9':
    case ':':
    case ';':
        SetCharSize(byte - '8');
        return Next(Idle);
    case 'K':
        return Next(AfterEscK);
    case 'L':
        return Next(AfterEscL);
    case 'M':
        return Next(AfterEscM);
    case 'T':
        return Next(AfterEscT);
    default:
        return Next(Idle);
    }
}

// ESC L F, G, H: the next address is a move, a line or a marker.
bool OnAfterEscL(std::uint8_t byte) {
    DrawModeKind oneShot;
    switch (byte) {
    case 'F':
        oneShot = DrawModeKind::OneShotMove;
        break;
    case 'G':
        oneShot = DrawModeKind::OneShotDraw;
        break;
    case 'H':
        oneShot = DrawModeKind::OneShotMarker;
        break;
    default:
        return Next(Idle);
    }
    D().SavedMode = D().DrawMode;
    D().DrawMode = oneShot;
    return Next(AddressStart);
}

bool OnAfterEscK(std::uint8_t) {
    return Next(Idle);
}

bool OnAfterEscM(std::uint8_t byte) {
    if (byte == 'C') {
        Graphics.SavedState = AfterSizeFirst;
        return Next(IntegerFirst);
    }
    if (byte == 'L') {
        Graphics.SavedState = AfterLineIndex;
        return Next(IntegerFirst);
    }
    return Next(Idle);
}

// 4100 integers: up to two bytes of 6 bits with bit 6 set, then a last byte
// of 4 bits with the sign in bit 4 (set for positive).
void FinishInteger(int value, std::uint8_t last) {
    if (!(last & 0x10)) value = -value;
    D().IntAccumulator = static_cast<std::int16_t>(value);
    Graphics.DecoderState = Graphics.SavedState;
}

bool OnIntegerFirst(std::uint8_t byte) {
    if (byte & 0x40) {
        D().IntAccumulator = static_cast<std::int16_t>(byte & 0x3F);
        return Next(IntegerSecond);
    }
    FinishInteger(byte & 0x0F, byte);
    return false;
}

bool OnIntegerSecond(std::uint8_t byte) {
    if (byte & 0x40) {
        D().IntAccumulator = static_cast<std::int16_t>(D().IntAccumulator * 64 + (byte & 0x3F));
        return Next(IntegerThird);
    }
    FinishInteger(D().IntAccumulator * 16 + (byte & 0x0F), byte);
    return false;
}

bool OnIntegerThird(std::uint8_t byte) {
    FinishInteger(D().IntAccumulator * 16 + (byte & 0x0F), byte);
    return false;
}

bool OnAfterLineIndex(std::uint8_t) {
    D().LineIndex = static_cast<std::uint16_t>(D().IntAccumulator);
    return Next(BackToIdle, true);
}

bool OnAfterSizeFirst(std::uint8_t) {
    Graphics.SavedState = AfterSizeSecond;
    return Next(IntegerFirst, true);
}

// ESC M C: of width, height and spacing only the height matters.
bool OnAfterSizeSecond(std::uint8_t) {
    const int height = D().IntAccumulator;
    SetCharSize(height < 88 ? 0 : height <= 148 ? 4 : 5);
    Graphics.SavedState = Idle;
    return Next(IntegerFirst, true);
}

bool OnAfterEscT(std::uint8_t byte) {
    if (byte == 'F') return Next(DropColourByte);
    if (byte == 'G') {
        Graphics.SavedState = DropColourByte;
        return Next(IntegerFirst);
    }
    return Next(Idle);
}

bool OnDropColourByte(std::uint8_t) {
    Graphics.SavedState = AfterSkipCount;
    return Next(IntegerFirst);
}

bool OnAfterSkipCount(std::uint8_t) {
    // A negative count from the host skips nothing.
    D().SkipCount = static_cast<std::uint16_t>(std::max<int>(D().IntAccumulator, 0) + 1);
    return Next(SkippingIntegers, true);
}

bool OnSkippingIntegers(std::uint8_t) {
    D().SkipCount = static_cast<std::uint16_t>(D().SkipCount - 1);
    if (D().SkipCount == 0) return Next(Idle, true);
    Graphics.SavedState = D().SkipCount == 1 ? Idle : SkippingIntegers;
    return Next(IntegerFirst, true);
}

// A state the table does not know starts over at idle.
bool OnUnknownState(std::uint8_t) {
    return Next(Idle, true);
}

// One handler for every state, called by name: a call through a table of
// handlers would be checked for its function type on every byte in the
// sanitizer builds. The point that pen-down incremental plotting leaves at
// the beam is drawn after each of its bytes.
bool Handle(std::uint8_t state, std::uint8_t byte) {
    switch (state) {
    case AddressStart:
        return OnAddressStart(byte);
    case AfterHighY:
        return OnAfterHighY(byte);
    case AfterLowY:
        return OnAfterLowY(byte);
    case AfterExtraByte:
        return OnAfterExtraByte(byte);
    case AfterHighX:
        return OnAfterHighX(byte);
    case Idle:
    case BackToIdle:
        return OnIdle(byte);
    case AfterGS:
        return OnAfterGS(byte);
    case IncrementalPlot: {
        const bool again = OnIncrementalPlot(byte);
        if (D().DrawMode == DrawModeKind::Vector)
            DrawVector(D().CurrentX, D().CurrentY, D().CurrentX, D().CurrentY);
        return again;
    }
    case PauseAfterEsc:
        return OnPauseAfterEsc(byte);
    case AfterEsc:
        return OnAfterEsc(byte);
    case AfterEscL:
        return OnAfterEscL(byte);
    case AfterEscK:
        return OnAfterEscK(byte);
    case AfterEscM:
        return OnAfterEscM(byte);
    case IntegerFirst:
        return OnIntegerFirst(byte);
    case IntegerSecond:
        return OnIntegerSecond(byte);
    case IntegerThird:
        return OnIntegerThird(byte);
    case AfterLineIndex:
        return OnAfterLineIndex(byte);
    case AfterSizeFirst:
        return OnAfterSizeFirst(byte);
    case AfterSizeSecond:
        return OnAfterSizeSecond(byte);
    case AfterEscT:
        return OnAfterEscT(byte);
    case DropColourByte:
        return OnDropColourByte(byte);
    case AfterSkipCount:
        return OnAfterSkipCount(byte);
    case SkippingIntegers:
        return OnSkippingIntegers(byte);
    default:
        return OnUnknownState(byte);
    }
}

// What reaching idle with a complete address means in each mode.
void CompleteAddress() {
    VectorDecoderRecord& d = D();
    const int x = d.PendingAddress.X(), y = d.PendingAddress.Y();
    switch (d.DrawMode) {
    case DrawModeKind::Alpha:
        return;
    case DrawModeKind::Vector:
        DrawVector(d.CurrentX, d.CurrentY, x, y);
        break;
    case DrawModeKind::OneShotDraw:
        DrawVector(d.CurrentX, d.CurrentY, x, y);
        d.DrawMode = d.SavedMode;
        break;
    case DrawModeKind::OneShotMove:
    case DrawModeKind::OneShotMarker:
        d.DrawMode = d.SavedMode;
        break;
    case DrawModeKind::Point:
        DrawGraphicsPoint(x, y);
        break;
    }
    CommitAddress();
}

// One handling of the byte in the current state; true when the chosen
// state wants it again.
bool HandleOnce(std::uint8_t byte) {
    const bool again = Handle(Graphics.DecoderState, byte);
    // Completing an address leaves the state as it is.
    switch (Graphics.DecoderState) {
    case Idle:
        CompleteAddress();
        break;
    case BackToIdle:
        Graphics.DecoderState = Idle;
        break;
    default:
        break;
    }
    return again;
}

// The byte through the state table. The count of handlings is looked at
// only when one more is wanted.
void DecodeThroughTable(std::uint8_t byte) {
    int handlings = 0;
    while (HandleOnce(byte)) {
        if (++handlings == MaxHandlingsPerByte) {
            Graphics.DecoderState = Idle;
            return;
        }
    }
}

// Text in alpha mode, most of a stream's bytes: what the idle handler does
// with a character that is no control, without the table. BackToIdle
// never outlasts the handling of a byte, so between bytes idle is Idle.
bool InAlphaText() {
    return Graphics.DecoderState == Idle && D().DrawMode == DrawModeKind::Alpha;
}

} // namespace

void DecodeGraphicsControl(std::uint8_t byte) {
    DecodeThroughTable(byte);
}

// Walked by pointer: the bounds are no input to learn from.
const std::uint8_t* DecodeGraphicsText(const std::uint8_t* at, const std::uint8_t* end) {
    while (at < end) {
        const std::uint8_t byte = *at & 0x7F;
        if (byte < 0x20) break;
        if (InAlphaText()) {
            // Drawing a character keeps the decoder idle in alpha mode: the
            // rest of the run is text as well.
            at = DrawGraphicsText(at, end);
            continue;
        }
        DecodeThroughTable(byte);
        ++at;
    }
    return at;
}
