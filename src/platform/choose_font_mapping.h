// A LogFont and a Qt font, both ways. Inside the platform layer (and tests).
#pragma once

#include "platform/win_types.h"

#include <QFont>

namespace plat {

// Pitch and family byte of a fixed-pitch font of the modern family.
inline constexpr int FixedPitchModern = 0x31;
inline constexpr int VariablePitch = 0x02;

QFont LogFontToQFont(const LogFont& font);
// Fills what a Qt font tells: face, height, weight, italic, pitch. The
// precision and quality bytes, which Qt has no word for, stay as they were;
// underline and strike-out are cleared, since the profile keeps neither.
void QFontToLogFont(const QFont& font, LogFont& logFont);

} // namespace plat
