// Painting inside a dialog, on the painter its WM_PAINT opened.
#include "platform/dialog.h"

#include "platform/dialog_window.h"
#include "platform/qt_main_window.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace plat {

namespace {

// Null except while DialogWindow::paintEvent is sending WM_PAINT, so the drawing calls below do
// nothing at other times.
QPainter* PainterOf(WindowHandle dialog) {
    DialogWindow* window = DialogOf(dialog);
    return window ? window->Painter() : nullptr;
}

QColor ToQColor(Colour c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

void DialogRectangle(WindowHandle dialog, const Rect& area, Colour fill) {
    QPainter* painter = PainterOf(dialog);
    if (!painter || area.Width() <= 0 || area.Height() <= 0) return;
    // Right and bottom edges are outside, as with the old Rectangle.
    painter->fillRect(QRect(area.left, area.top, area.Width(), area.Height()), Qt::black);
    // The black fill becomes a one-pixel outline once its inside is covered: a 10 by 6 area gets
    // an 8 by 4 fill. With a width or height of 2 or less there is no inside and the area stays
    // black.
    if (area.Width() > 2 && area.Height() > 2)
        painter->fillRect(QRect(area.left + 1, area.top + 1, area.Width() - 2, area.Height() - 2),
                          ToQColor(fill));
}

void DialogTextOut(WindowHandle dialog, FontHandle font, int x, int y, const std::string& text,
                   Colour textColour, Colour background) {
    QPainter* painter = PainterOf(dialog);
    if (!painter || text.empty()) return;
    const QFont qfont = FontOf(font);
    const QFontMetrics metrics(qfont);
    const QString value = QString::fromLatin1(text);
    // The point given is the top left corner of the text, while drawText wants the baseline, hence
    // the ascent added below.
    painter->fillRect(QRect(x, y, metrics.horizontalAdvance(value), metrics.height()),
                      ToQColor(background));
    painter->setFont(qfont);
    painter->setPen(ToQColor(textColour));
    painter->drawText(QPoint(x, y + metrics.ascent()), value);
}

void DialogDrawBitmap16(WindowHandle dialog, int x, int y, int width, int height,
                        const std::uint8_t* pixels, const Colour* palette) {
    QPainter* painter = PainterOf(dialog);
    if (!painter || !pixels || !palette || width <= 0 || height <= 0) return;
    // One byte stands for one pixel, rows running from the top without padding, so pixels must
    // hold width * height bytes. Only the low four bits count (0x1F picks entry 15), so the
    // palette needs 16 colours.
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.setPixel(column, row,
                           ToQColor(palette[pixels[row * width + column] & 0x0F]).rgb());
    painter->drawImage(x, y, image);
}

} // namespace plat
