// The emulated 3278 display: character and attribute planes, geometry,
// cursor, keyboard flags, the status line, the reply buffer and the
// type-ahead queue, with the small operations every 3270 part uses.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

inline constexpr int MaxScreenSize = 3564; // the largest basic model (43 x 80) plus slack
inline constexpr int PlaneSize = 16384;    // room of each plane: the largest dynamic screen
inline constexpr int StatusLineLength = 58;
inline constexpr int TypeAheadCapacity = 64;
// Longest reply: Read Buffer in character mode of the largest screen, every
// position with its own attribute orders and every byte an escaped 0xFF,
// plus AID, cursor and the IAC EOR frame.
inline constexpr int SendBufferSize = 32768;

// A keyboard or button action: below 1000 a character, 1000 + a virtual key,
// 2000 to 2012 the functions without a key of their own.
enum KeyActionCode : std::uint16_t {
    KA_Backspace = 1008,
    KA_Tab = 1009,
    KA_Enter = 1013,
    KA_Escape = 1027,
    KA_Space = 1032,
    KA_PageUp = 1033,
    KA_PageDown = 1034,
    KA_End = 1035,
    KA_Home = 1036,
    KA_Left = 1037,
    KA_Up = 1038,
    KA_Right = 1039,
    KA_Down = 1040,
    KA_Insert = 1045,
    KA_Delete = 1046,
    KA_KeypadPlus = 1107,
    KA_KeypadMinus = 1109,
    KA_F1 = 1112,
    KA_F24 = 1135,
    KA_Backtab = 2000,
    KA_Cent = 2001,
    KA_Clear = 2002,
    KA_EraseEof = 2003,
    KA_NewLine = 2004,
    KA_PA1 = 2005,
    KA_PA2 = 2006,
    KA_PA3 = 2007,
    KA_Attn = 2008,
    KA_Dup = 2009,
    KA_EraseInput = 2010,
    KA_FieldMark = 2011,
    KA_SysReq = 2012,
};

struct TypeAheadQueueState {
    std::array<std::uint16_t, TypeAheadCapacity> codes{};
    int readIndex = 0;
    int writeIndex = 0;
};

struct ScreenModel {
    int ScreenRows = 24;
    int ScreenColumns = 80;
    int ScreenSize = 1920;
    std::array<std::uint8_t, PlaneSize> CharBuffer{};
    std::array<std::uint8_t, PlaneSize> AttrBuffer{};
    int CursorAddress = 0;
    int BufferAddress = 0;
    int CaretX = 0, CaretY = 0;
    int CellWidth = 8, CellHeight = 16;
    std::uint8_t LastAid = 0x00;
    int KeyboardLocked = 0;
    int InsertMode = 0;
    int ScreenShown = 0;
    int TransparentReplyPending = 0;
    int RepaintStart = 0, RepaintEnd = 0;
    std::array<char, 68> StatusLine{};
    std::array<std::uint8_t, SendBufferSize> SendBuffer{};
    int SendLength = 0;
    TypeAheadQueueState TypeAheadQueue;
};

extern ScreenModel Screen;

// Sets rows, columns and size of the screen in use; a buffer address or
// cursor beyond the new size goes back to 0.
void SetScreenGeometry(int rows, int columns = 80);
// Blanks the status line (58 characters and its terminating zero).
void ResetStatusLine();
// Writes text into the status line at a column, without painting.
void SetStatusText(int column, const char* text);
// Writes the keyboard's state into columns 50 to 55 of the status line,
// without painting: "x SYS " while locked, "INSERT" while insert mode is on.
void SetKeyboardIndicator(bool locked, bool insert);

inline bool IsAttributePosition(int p) {
    return static_cast<unsigned>(p) < static_cast<unsigned>(PlaneSize) &&
           (Screen.AttrBuffer[static_cast<std::size_t>(p)] & 0xC0) != 0;
}
bool IsFormatted();
// The scans of the planes test this many positions at once where most of a
// screen holds nothing they look for: the bits of positions p..p+63 ORed
// eight positions to a word, read as one value (a checking build then tests
// the span once instead of each word of it).
inline constexpr int PlaneBlockSize = 64;
inline std::uint64_t PlaneBlockBits(const std::uint8_t* plane, int p) {
    using Block = std::uint64_t __attribute__((vector_size(PlaneBlockSize)));
    Block block;
    std::memcpy(&block, plane + p, sizeof block);
    std::uint64_t bits = 0;
    for (int i = 0; i < PlaneBlockSize / 8; ++i) bits |= block[i];
    return bits;
}
// The first attribute position in from..to-1 (within the planes), or to.
int FirstAttributeIn(int from, int to);
// The last attribute position in from..to-1 (within the planes), or -1.
int LastAttributeIn(int from, int to);
// The first position in from..to-1 whose character is not a null, or to.
int FirstCharacterIn(int from, int to);
int NextAddress(int p);
int PreviousAddress(int p);
int FieldAttributeOf(int p);
void SetFieldModified(int p);
void MoveCursor(int n);
void UpdateCaretPosition(); // CaretX, CaretY from CursorAddress
void ClearScreenModel();
void ErrorBeep();
// Every key the terminal refuses beeps through ErrorBeep, whether or not the
// beep is heard; the count tells a caller that a key was refused.
unsigned long ErrorBeepCount();
// 0 nondisplay, 1 normal, 2 intensified, 3 protected, 4 protected intensified.
inline int DisplayClassOf(std::uint8_t a) {
    if ((a & 0x0C) == 0x0C) return 0;
    if (a & 0x20) return (a & 0x0C) == 0x08 ? 4 : 3;
    return (a & 0x0C) == 0x08 ? 2 : 1;
}

// Fresh model for a new run (and for each test): every byte 0.
void ResetScreenModel();
