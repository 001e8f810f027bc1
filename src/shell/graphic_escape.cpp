/*
 * Looks up the glyph for a graphic escape code in a table with one place for each of the 256 byte
 * values. The table is filled at compile time from the shorter list of entries, so a lookup is a
 * plain index with no search and nothing has to be set up before the first call.
 */
#include "shell/graphic_escape.h"

#include <array>

namespace {

// arms is a sum of BoxArm bits: 0xC5 has ArmDown and ArmRight, 2 + 8 = 10. Symbols have 0, which
// tells them from box pieces.
struct Entry {
    std::uint8_t code;
    std::uint8_t arms;
    char32_t character;
};

// Code page 310 as far as 3270 hosts use it: box pieces, then APL symbols.
constexpr Entry Entries[] = {
    {0xC5, ArmDown | ArmRight, U'┌'},
    {0xD5, ArmDown | ArmLeft, U'┐'},
    {0xC4, ArmUp | ArmRight, U'└'},
    {0xD4, ArmUp | ArmLeft, U'┘'},
    {0xA2, ArmLeft | ArmRight, U'─'},
    {0x85, ArmUp | ArmDown, U'│'},
    {0xC6, ArmUp | ArmDown | ArmRight, U'├'},
    {0xD6, ArmUp | ArmDown | ArmLeft, U'┤'},
    {0xC7, ArmUp | ArmLeft | ArmRight, U'┴'},
    {0xD7, ArmDown | ArmLeft | ArmRight, U'┬'},
    {0xD3, ArmUp | ArmDown | ArmLeft | ArmRight, U'┼'},
    {0x70, 0, U'◊'},
    {0x71, 0, U'∧'},
    {0x72, 0, U'¨'},
    {0x73, 0, U'⌻'},
    {0x74, 0, U'⍸'},
    {0x75, 0, U'⍷'},
    {0x76, 0, U'⊢'},
    {0x77, 0, U'⊣'},
    {0x78, 0, U'∨'},
    {0x80, 0, U'∼'},
    {0x8A, 0, U'↑'},
    {0x8B, 0, U'↓'},
    {0x8C, 0, U'≤'},
    {0x8D, 0, U'⌈'},
    {0x8E, 0, U'⌊'},
    {0x8F, 0, U'→'},
    {0x90, 0, U'⎕'},
    {0x9A, 0, U'⊃'},
    {0x9B, 0, U'⊂'},
    {0x9C, 0, U'¤'},
    {0x9D, 0, U'○'},
    {0x9E, 0, U'±'},
    {0x9F, 0, U'←'},
    {0xA0, 0, U'¯'},
    {0xA1, 0, U'°'},
    {0xA3, 0, U'∙'},
    {0xAA, 0, U'∩'},
    {0xAB, 0, U'∪'},
    {0xAC, 0, U'⊥'},
    {0xAD, 0, U'['},
    {0xAE, 0, U'≥'},
    {0xAF, 0, U'∘'},
    {0xB0, 0, U'α'},
    {0xB1, 0, U'ε'},
    {0xB2, 0, U'ι'},
    {0xB3, 0, U'ρ'},
    {0xB4, 0, U'ω'},
    {0xB6, 0, U'×'},
    {0xB7, 0, U'\\'},
    {0xB8, 0, U'÷'},
    {0xBA, 0, U'∇'},
    {0xBB, 0, U'∆'},
    {0xBC, 0, U'⊤'},
    {0xBD, 0, U']'},
    {0xBE, 0, U'≠'},
    {0xBF, 0, U'∣'},
    {0xC0, 0, U'{'},
    {0xC2, 0, U'+'},
    {0xC3, 0, U'∎'},
    {0xC8, 0, U'§'},
    {0xCA, 0, U'⍲'},
    {0xCB, 0, U'⍱'},
    {0xCC, 0, U'⌷'},
    {0xCD, 0, U'⌽'},
    {0xCE, 0, U'⍂'},
    {0xCF, 0, U'⍉'},
    {0xD0, 0, U'}'},
    {0xD2, 0, U'-'},
    {0xD8, 0, U'¶'},
    {0xDB, 0, U'!'},
    {0xDC, 0, U'⍒'},
    {0xDD, 0, U'⍋'},
    {0xDE, 0, U'⍞'},
    {0xDF, 0, U'⍝'},
    {0xE0, 0, U'≡'},
};

constexpr std::array<EscapedGlyph, 256> MakeTable() {
    // Every place starts with the defaults of EscapedGlyph, no arms and a blank, and codes without
    // an entry keep them. Were a code listed twice, the later entry would win.
    std::array<EscapedGlyph, 256> table{};
    for (const Entry& e : Entries)
        table[e.code] = {e.arms, e.character};
    return table;
}
constexpr std::array<EscapedGlyph, 256> Table = MakeTable();

} // namespace

// No range check is needed, because an 8-bit code cannot exceed the last index, 255.
EscapedGlyph EscapedGlyphOf(std::uint8_t code) {
    return Table[code];
}
