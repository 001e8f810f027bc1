// ISO 8859-1 to code page 437, as the keyboard driver converts typed
// characters for an OEM screen font. Characters the OEM set lacks become
// their nearest plain letter or sign; the C1 controls become "?".
#include "tn3270/editing.h"

#include <array>

namespace {

// Entries for 0xA0 to 0xFF.
constexpr std::array<std::uint8_t, 96> UpperHalf{
    0xFF, 0xAD, 0x9B, 0x9C, '*',  0x9D, '|',  0x15, // A0 nbsp ¡ ¢ £ ¤ ¥ ¦ §
    '"',  'c',  0xA6, 0xAE, 0xAA, '-',  'r',  '-',  // A8 ¨ © ª « ¬ shy ® ¯
    0xF8, 0xF1, 0xFD, '3',  '\'', 0xE6, 0x14, 0xFA, // B0 ° ± ² ³ ´ µ ¶ ·
    ',',  '1',  0xA7, 0xAF, 0xAC, 0xAB, '?',  0xA8, // B8 ¸ ¹ º » ¼ ½ ¾ ¿
    'A',  'A',  'A',  'A',  0x8E, 0x8F, 0x92, 0x80, // C0 À Á Â Ã Ä Å Æ Ç
    'E',  0x90, 'E',  'E',  'I',  'I',  'I',  'I',  // C8 È É Ê Ë Ì Í Î Ï
    'D',  0xA5, 'O',  'O',  'O',  'O',  0x99, 'x',  // D0 Ð Ñ Ò Ó Ô Õ Ö ×
    'O',  'U',  'U',  'U',  0x9A, 'Y',  'T',  0xE1, // D8 Ø Ù Ú Û Ü Ý Þ ß
    0x85, 0xA0, 0x83, 'a',  0x84, 0x86, 0x91, 0x87, // E0 à á â ã ä å æ ç
    0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B, // E8 è é ê ë ì í î ï
    'd',  0xA4, 0x95, 0xA2, 0x93, 'o',  0x94, 0xF6, // F0 ð ñ ò ó ô õ ö ÷
    'o',  0x97, 0xA3, 0x96, 0x81, 'y',  't',  0x98, // F8 ø ù ú û ü ý þ ÿ
};

} // namespace

std::uint8_t AnsiToOem(std::uint8_t ch) {
    if (ch < 0x80) return ch;
    if (ch < 0xA0) return '?';
    return UpperHalf[static_cast<std::size_t>(ch - 0xA0)];
}
