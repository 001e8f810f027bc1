#include "platform/choose_font_mapping.h"

#include "platform/drawing.h"
#include "platform/qt_main_window.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr std::size_t FaceNameRoom = 31;

double ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

int PixelHeight(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return std::max(1, static_cast<int>(std::lround(font.pointSizeF() * ScreenDpi() / 72.0)));
}

} // namespace

QFont LogFontToQFont(const LogFont& logFont) {
    // The same font the screen gets from the record, so that the chooser
    // starts on what the user sees; a face that is not installed
    // ("Fixedsys") is named by the face it falls back to.
    const FontHandle handle = CreateFontFromLogFont(logFont);
    QFont font = FontOf(handle);
    DeleteFontHandle(handle);
    const QFontInfo resolved(font);
    font.setFamily(resolved.family());
    // The chooser picks its style by name and falls back to the first one
    // it lists (an oblique face for DejaVu Sans Mono) when the name is not
    // one of the family's: name the style that is actually on the screen.
    font.setStyleName(resolved.styleName());
    return font;
}

void QFontToLogFont(const QFont& font, LogFont& logFont) {
    logFont.lfHeight = -PixelHeight(font);
    logFont.lfWidth = 0;
    logFont.lfEscapement = 0;
    logFont.lfOrientation = 0;
    logFont.lfWeight = std::clamp(static_cast<int>(font.weight()), 100, 900);
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = 0;
    logFont.lfStrikeOut = 0;
    logFont.lfCharSet = 0; // ANSI: the screen shows ISO 8859-1
    logFont.lfPitchAndFamily = QFontInfo(font).fixedPitch() ? FixedPitchModern : VariablePitch;
    logFont.lfFaceName = font.family().toLatin1().toStdString().substr(0, FaceNameRoom);
}

} // namespace plat
