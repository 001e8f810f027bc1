// Drawing cells of the 3270 screen in runs of one colour: shared by the full
// frame and the range painter.
#pragma once

#include "core/settings.h"
#include "platform/drawing.h"

#include <array>
#include <cstdint>

// What every run of one drawing needs to know.
struct CellGeometry {
    plat::WindowHandle window = plat::NoWindow;
    plat::FontHandle font = plat::NoFont;
    int cellWidth = 0;
    int cellHeight = 0;
    int columns = 80;
    plat::Colour background = 0;
};

// Collects the cells of one row into a run and draws it with one text call;
// DUP and field mark get the bar a 3270 draws over them.
class RunPainter {
  public:
    explicit RunPainter(const CellGeometry& geometry) : g(geometry) {}
    void Start(int position, plat::Colour colour, plat::Colour background);
    // Adds the cell at the next position; a new colour or row starts a new run.
    void Add(int position, std::uint8_t glyph, bool overbar, plat::Colour colour);
    // The same with a background of its own, lines on its edges (CellLine
    // bits) and, for 'escaped', a character of the line-drawing and APL set.
    void Add(int position, std::uint8_t glyph, bool overbar, plat::Colour colour,
             plat::Colour background, std::uint8_t lines, bool escaped);
    void Finish();

  private:
    void DrawExtras(int x, int y);

    static constexpr std::size_t Room = 256; // own run buffer: one row at most
    const CellGeometry& g;
    std::array<std::uint8_t, Room> run{};
    std::array<std::uint8_t, Room> barColumns{};
    std::array<std::uint8_t, Room> lineFlags{};
    std::array<std::uint8_t, Room> escapedColumns{};
    std::array<std::uint8_t, Room> escapedCodes{};
    int count = 0, bars = 0, escapes = 0;
    bool anyLines = false;
    int row = 0, column = 0;
    plat::Colour colour = 0;
    plat::Colour background = 0;
};

// The glyph drawn for a character byte: nulls as blanks, DUP as an asterisk
// and field mark as a semicolon, both marked for their overbar.
inline std::uint8_t GlyphOf(std::uint8_t c, bool& overbar) {
    overbar = c == 0x1C || c == 0x1E;
    if (c == 0x00) return ' ';
    if (c == 0x1C) return '*';
    if (c == 0x1E) return ';';
    return c;
}

// Whether the cells of a field with this attribute get the input line: an
// unprotected field, with the UNDERLINEINPUT option on.
inline bool UnderlinedField(std::uint8_t attribute, bool option) {
    return option && (attribute & 0xC0) != 0 && (attribute & 0x20) == 0;
}

// Colour of a display class 1 to 4 (class 0 draws nothing but blanks).
plat::Colour ClassColour(const ColourSet& colours, int displayClass);
