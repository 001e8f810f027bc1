// The state of transparent data and pass-through printing.
#pragma once

#include "core/terminal_model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The widest row a screen can have: a dynamic one of the fewest rows.
inline constexpr std::size_t DisplayLineRoom = MaxDynamicCells / DefaultRows;

enum TransparentSessionValue : int { SessionNone = 0, SessionDisplaying = 1, SessionPrinting = 2 };
enum TransparentDisplayValue : int { DisplayOff = 0, DisplayText = 1, DisplayGraphics = 2 };

struct TransparentState {
    int TransparentSession = SessionNone;
    int TransparentDisplayMode = DisplayText;
    std::array<std::uint8_t, DisplayLineRoom> displayLine{}; // ScreenColumns used
    int displayColumn = 0;
    // The line's cells from this one on are blank (at first none is known to be).
    std::size_t displayWritten = DisplayLineRoom;
    bool lineUsed = false; // a character was put in the line
    // Carried to the next write: the start of a cut-off ESC [ sequence, and
    // a final CR that may pair with an LF at its start.
    std::array<std::uint8_t, 8> held{};
    std::size_t heldCount = 0;
    bool crPending = false;
    int TransparentFill = 0;    // CharBuffer offset of the next shown line
    int scrolledRows = 0;       // the full screen's top row, until drawn (0 between writes)
    bool redrawPending = false; // shown lines not drawn yet
    // Print bytes of the current write collected so far (in the print job's
    // buffer, which a reset leaves as it is); written out whenever it fills.
    std::size_t printCount = 0;
    int PrintFile = -1;
    std::string PrintFileName;
    bool printWriteFailed = false; // reported once per file
    int PrintJobEnded = 0;
    int PrintJobTicks = 0;
};

extern TransparentState Transparent;
