#include "dialogs/font_data.h"

#include "core/settings.h"
#include "platform/profile.h"

namespace {

void WriteFontKey(const char* key, const std::optional<std::string>& value) {
    plat::WritePrivateProfileString(FontSection, key, value ? value->c_str() : nullptr,
                                    Settings.iniPath);
}

} // namespace

std::optional<std::string> FontByteValue(int byte) {
    const auto code = static_cast<unsigned char>(byte);
    if (code == 0 || code == '\n' || code == '\r') return std::nullopt;
    const std::string character(1, static_cast<char>(code));
    if (code == ' ' || code == '\t') return "\"" + character + "\"";
    return character;
}

void WriteFontData(const plat::LogFont& font) {
    WriteFontKey("height", std::to_string(font.lfHeight));
    WriteFontKey("width", std::to_string(font.lfWidth));
    WriteFontKey("weight", std::to_string(font.lfWeight));
    WriteFontKey("italic", font.lfItalic != 0 ? std::optional<std::string>("1") : std::nullopt);
    WriteFontKey("charset", FontByteValue(font.lfCharSet));
    WriteFontKey("outprec", FontByteValue(font.lfOutPrecision));
    WriteFontKey("clipprec", FontByteValue(font.lfClipPrecision));
    WriteFontKey("quality", FontByteValue(font.lfQuality));
    WriteFontKey("pitch", FontByteValue(font.lfPitchAndFamily));
    WriteFontKey("fontname", font.lfFaceName.substr(0, 31));
}
