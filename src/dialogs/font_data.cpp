/*
 * Turns a font record into the keys of one INI section and returns the collected writes, so that
 * the caller can report a failure. Sizes and weight go out as decimal text, byte fields as a
 * single character, and a field without a value passes a null pointer for its key.
 */
#include "dialogs/font_data.h"

namespace {

void WriteFontKey(SettingsWrites& writes, const char* key,
                  const std::optional<std::string>& value) {
    writes.Key(FontSection, key, value ? value->c_str() : nullptr);
}

} // namespace

std::optional<std::string> FontByteValue(int byte) {
    const auto code = static_cast<unsigned char>(byte);
    if (code == 0 || code == '\n' || code == '\r') return std::nullopt;
    const std::string character(1, static_cast<char>(code));
    // A blank, code 32, becomes three characters: quote, blank, quote.
    if (code == ' ' || code == '\t') return "\"" + character + "\"";
    return character;
}

SettingsWrites WriteFontData(const plat::LogFont& font) {
    SettingsWrites writes;
    WriteFontKey(writes, "height", std::to_string(font.lfHeight));
    WriteFontKey(writes, "width", std::to_string(font.lfWidth));
    WriteFontKey(writes, "weight", std::to_string(font.lfWeight));
    // Italic is either "1" or no value at all; "0" is not written.
    WriteFontKey(writes, "italic",
                 font.lfItalic != 0 ? std::optional<std::string>("1") : std::nullopt);
    WriteFontKey(writes, "charset", FontByteValue(font.lfCharSet));
    WriteFontKey(writes, "outprec", FontByteValue(font.lfOutPrecision));
    WriteFontKey(writes, "clipprec", FontByteValue(font.lfClipPrecision));
    WriteFontKey(writes, "quality", FontByteValue(font.lfQuality));
    WriteFontKey(writes, "pitch", FontByteValue(font.lfPitchAndFamily));
    // A Windows face name holds at most 31 characters before its NUL.
    WriteFontKey(writes, "fontname", font.lfFaceName.substr(0, 31));
    return writes;
}
