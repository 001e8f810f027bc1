#include "hostprint/stroke_font.h"

#include <array>

namespace {

// Pen moves from the character's origin, the left end of its baseline.
constexpr std::array<const char*, 95> StrokeFont = {
    "",                                 // 0x20 blank
    "4d1t1h1b1f3w5t",                   // 0x21 !
    "4w4t4d4b",                         // 0x22 "
    "2w8h4w8f2e8b4d8t",                 // 0x23 #
    "4d8t1x3d6f1v1b1n6h1n1b1v6f",       // 0x24 $
    "8y6a2f2b2h2t6c2f2b2h2t",           // 0x25 %
    "8d6r2f2t4h4v4b4h4y",               // 0x26 &
    "2w3e3y",                           // 0x27 '
    "4d2r4t2y",                         // 0x28 (
    "4d2y4t2r",                         // 0x29 )
    "4d8t1x3d6v6w6n",                   // 0x2A *
    "4d2w4t2x3a6h",                     // 0x2B +
    "2c3y",                             // 0x2C ,
    "3w8h",                             // 0x2D -
    "2d2h2t2f2b",                       // 0x2E .
    "8y",                               // 0x2F /
    "2d4h2y4t2r4f2v4b2n2a8y",           // 0x30 0
    "2d4h2a8t2v",                       // 0x31 1
    "8w6h2n2v4f2v2b8h",                 // 0x32 2
    "6h2y2r4f4d2y2r6f",                 // 0x33 3
    "6e2w8b2e8f6y",                     // 0x34 4
    "6h2y2r6f4t8h",                     // 0x35 5
    "2w2y4h2n2v4f2r4t2y4h",             // 0x36 6
    "8y8f",                             // 0x37 7
    "2d4h2y2r4f2v2n4w2r2y4h2n2v",       // 0x38 8
    "2d4h2y4t2r4f2v2n4h2y",             // 0x39 9
    "2d2h2t2f2b4w2h2t2f2b",             // 0x3A :
    "2c4y2w2t2f2b2h",                   // 0x3B ;
    "4d4r4y",                           // 0x3C <
    "1w8h3w8f",                         // 0x3D =
    "4y4r",                             // 0x3E >
    "4d1h1t1f1b2w2t3h1y2t1r6f1v",       // 0x3F ?
    "7w1y6h1n6b1v2f4t1x1r3f1v2b1n3h1y", // 0x40 @
    "4t4y4n4b2w8f",                     // 0x41 A
    "6h2y2r6f6d2y2r6f8b",               // 0x42 B
    "6d2e2v4f2r4t2y4h2n",               // 0x43 C
    "6h2y4t2r6f8b",                     // 0x44 D
    "8d8f8t8h4x8f",                     // 0x45 E
    "8t8h4x8f",                         // 0x46 F
    "7e1d1r5f2v4b2n4h2y2t3f",           // 0x47 G
    "8t4x8h4w8b",                       // 0x48 H
    "8h4a8t4a8h",                       // 0x49 I
    "2w2n4h2y6t",                       // 0x4A J
    "8t4x4h4y4z4n",                     // 0x4B K
    "8d8f8t",                           // 0x4C L
    "8t4n4y8b",                         // 0x4D M
    "8t8n8t",                           // 0x4E N
    "2d4h2y4t2r4f2v4b2n",               // 0x4F O
    "8t7h1n2b1v7f",                     // 0x50 P
    "2d2r4t2y4h2n4b2v4f2e4n",           // 0x51 Q
    "8t7h1n2b1v7f4d4n",                 // 0x52 R
    "6h2y2r4f2r2y6h",                   // 0x53 S
    "4d8t4a8h",                         // 0x54 T
    "8w6b2n4h2y6t",                     // 0x55 U
    "8w4b4n4y4t",                       // 0x56 V
    "8w8b4y4n8t",                       // 0x57 W
    "8y8a8n",                           // 0x58 X
    "4d4t4r4c4y",                       // 0x59 Y
    "8w8h8v8h",                         // 0x5A Z
    "6d4f8t4h",                         // 0x5B [
    "8w8n",                             // 0x5C backslash
    "2d4h8t4f",                         // 0x5D ]
    "4w4y4n",                           // 0x5E ^
    "8h",                               // 0x5F _
    "8w2d3n",                           // 0x60 `
    "1w2t1y6h1n1t1x2b1n1q1v6f1r",       // 0x61 a
    "4w7h1n2b1v7f8t",                   // 0x62 b
    "8d7f1r2t1y7h",                     // 0x63 c
    "8e8b7f1r2t1y7h",                   // 0x64 d
    "2w8h1t1r6f1v2b1n6h",               // 0x65 e
    "4w7h1d3w1r4f1v7b",                 // 0x66 f
    "1d6h1y2t1r6f1v2b1n7h4w5b1v6f1r",   // 0x67 g
    "8t5x1y6h1n3b",                     // 0x68 h
    "4d4t3w1t1h1b1f",                   // 0x69 i
    "2n4h2y4t3w1t1f1b1h",               // 0x6A j
    "2d8w8b2w1h2y2z2n",                 // 0x6B k
    "5d1f1r7t",                         // 0x6C l
    "4t1x1y2h1n3b3w1y2h1n3b",           // 0x6D m
    "4w1h4b3w1y5h1n3b",                 // 0x6E n
    "1d6h1y2t1r6f1v2b1n",               // 0x6F o
    "2x6t1x1y6h1n2b1v6f1r",             // 0x70 p
    "1d6h1y2t1r6f1v2b1n7d4w6b",         // 0x71 q
    "4w1h4b3w1y5h1n",                   // 0x72 r
    "1d6h1y1r6f1r1y6h",                 // 0x73 s
    "4w7h4w5a7b1n4h1y",                 // 0x74 t
    "4w3b1n5h1y1c1f4t",                 // 0x75 u
    "4w4n4y",                           // 0x76 v
    "4w2b2n2y2n2y2t",                   // 0x77 w
    "2d4y4a4n",                         // 0x78 x
    "2x2d6y4z4r",                       // 0x79 y
    "2w2e4h4v4h",                       // 0x7A z
    "8d3f1r2t1r2f2d1y2t1y3h",           // 0x7B {
    "4d8t",                             // 0x7C |
    "3h1y2t1y2h2a1r2t1r3f",             // 0x7D }
    "6w2y2n2y",                         // 0x7E ~
};

} // namespace

const char* StrokesOf(std::uint8_t character) {
    if (character < 0x20 || character > 0x7E) return nullptr;
    return StrokeFont[character - 0x20];
}

namespace {

// Moving letters and drawing letters, one pair for each direction, as a
// table by letter: a text of graphics looks one up for every stroke.
constexpr std::array<StrokeDirection, 128> DirectionTable = [] {
    std::array<StrokeDirection, 128> t{};
    const struct {
        char move, draw;
        int dx, dy;
    } pairs[] = {
        {'w', 't', 0, 1}, {'x', 'b', 0, -1}, {'d', 'h', 1, 0},  {'a', 'f', -1, 0},
        {'e', 'y', 1, 1}, {'q', 'r', -1, 1}, {'c', 'n', 1, -1}, {'z', 'v', -1, -1},
    };
    for (const auto& pair : pairs) {
        t[static_cast<std::size_t>(pair.move)] = {pair.dx, pair.dy, false};
        t[static_cast<std::size_t>(pair.draw)] = {pair.dx, pair.dy, true};
    }
    return t;
}();

} // namespace

StrokeDirection StrokeDirectionOf(char letter) {
    const auto index = static_cast<unsigned char>(letter);
    return index < DirectionTable.size() ? DirectionTable[index] : StrokeDirection{0, 0, false};
}
