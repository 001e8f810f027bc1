// The terminal types the program can be, their default and alternate
// screen sizes, and the choice between the two that the host's erase
// commands make.
#pragma once

#include <optional>
#include <string>

inline constexpr int DefaultRows = 24;
inline constexpr int DefaultColumns = 80;
inline constexpr int MaxDynamicCells = 16383;

struct TerminalModel {
    std::string name = "IBM-3278-2";
    int alternateRows = DefaultRows;
    int alternateColumns = DefaultColumns;
    // Answers Read Partition Query and takes the extended data stream (-E, IBM-DYNAMIC).
    bool extended = false;
    // An IBM-3279: host colours and the base colours by protection and intensity.
    bool colour = false;
    // The basic IBM-3278-2, -3 and -4: one size, whatever the erase command asks.
    bool fixedSize = true;
};

// The model a terminal type names, or nothing for an unknown type. Names
// compare without regard to case; IBM-DYNAMIC takes its alternate size from
// 'rows' and 'columns', which must be at least 24 x 80 and hold at most
// 16383 cells.
std::optional<TerminalModel> ParseTerminalType(const std::string& name, int rows = DefaultRows,
                                               int columns = DefaultColumns);

// Why a dynamic size is refused, or empty when it is good.
std::string DynamicSizeProblem(int rows, int columns);

// The terminal types the Options list offers, in order.
inline constexpr const char* TerminalTypeNames[] = {
    "IBM-3278-2",   "IBM-3278-3",   "IBM-3278-4",   "IBM-3278-5",   "IBM-3278-2-E", "IBM-3278-3-E",
    "IBM-3278-4-E", "IBM-3278-5-E", "IBM-3279-2",   "IBM-3279-3",   "IBM-3279-4",   "IBM-3279-5",
    "IBM-3279-2-E", "IBM-3279-3-E", "IBM-3279-4-E", "IBM-3279-5-E", "IBM-DYNAMIC",
};

// The model in use and whether its alternate size is shown.
struct TerminalState {
    TerminalModel model;
    bool alternate = false;
};
extern TerminalState Terminal;

// Makes 'model' the one in use and sizes the screen for it: the basic
// types at their one size, every other type at the default 24 x 80.
void UseTerminalModel(const TerminalModel& model);

// The host's choice of size (Erase/Write, Erase/Write Alternate, Erase/Reset):
// sets the screen geometry and tells the view when it changed.
void SelectScreenSize(bool alternate);

// Entering 3270 mode: back to the default size, without telling the window
// (which is laid out for 3270 mode then anyway).
void ResetToDefaultSize();

// SFE, MF and SA are taken (every type but the basic IBM-3278-2, -3, -4).
inline bool TakesExtendedOrders() {
    return !Terminal.model.fixedSize;
}

void ResetTerminalState(); // fresh state for a new run (and for each test)
