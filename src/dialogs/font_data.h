// The "fontdata" section: the font record in the form start-up reads back.
#pragma once

#include "dialogs/settings_writes.h"
#include "platform/win_types.h"

#include <optional>
#include <string>

inline constexpr const char* FontSection = "fontdata";

// A byte of the record as its key's value: one character whose code is the
// byte; nothing (the key is removed) for 0. Blanks are quoted so that the
// profile's trimming keeps them; a line break cannot stand in a line, so
// those bytes are dropped as well and read back as 0.
std::optional<std::string> FontByteValue(int byte);

// Writes the ten keys in their fixed order.
SettingsWrites WriteFontData(const plat::LogFont& font);
