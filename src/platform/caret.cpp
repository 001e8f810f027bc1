/*
 * Keeps one caret record for the process and draws it by inverting pixels when its owner window is
 * painted. The calls change the record and schedule a new show of the owner; PaintCaretOver then
 * reads the record to decide whether and where to invert. CreateCaret leaves the caret hidden, so
 * a ShowCaret must follow.
 */
#include "platform/caret.h"

#include "platform/qt_main_window.h"

#include <QApplication>
#include <QTimer>

namespace plat {

namespace {

struct CaretData {
    WindowHandle owner = NoWindow;
    bool exists = false;
    int hideCount = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool blinkOn = true;
    QTimer* blink = nullptr;
};

CaretData caret;

void UpdateCaretArea() {
    MainWindowData* data = DataOf(caret.owner);
    if (data && data->client) ScheduleShow(*data);
}

void StartBlink() {
    // Made on first use and then kept: DestroyCaret only stops the timer, and the next caret uses
    // it again.
    if (!caret.blink) {
        caret.blink = new QTimer;
        QObject::connect(caret.blink, &QTimer::timeout, [] {
            caret.blinkOn = !caret.blinkOn;
            UpdateCaretArea();
        });
    }
    // The flash time spans an on and an off phase, so 1000 ms toggles the caret every 500 ms. Zero
    // or less gives 0, and the timer is not started.
    const int interval =
        QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 0;
    caret.blinkOn = true;
    if (interval > 0) caret.blink->start(interval);
}

} // namespace

void CreateCaret(WindowHandle window, int width, int height) {
    if (caret.exists) DestroyCaret();
    caret.owner = window;
    caret.exists = true;
    caret.hideCount = 1; // a new caret is hidden until shown
    caret.width = width;
    caret.height = height;
    caret.x = caret.y = 0;
}

void DestroyCaret() {
    if (!caret.exists) return;
    UpdateCaretArea();
    caret.exists = false;
    caret.hideCount = 0;
    if (caret.blink) caret.blink->stop();
}

void SetCaretSize(int width, int height) {
    if (!caret.exists || (caret.width == width && caret.height == height)) return;
    UpdateCaretArea();
    caret.width = width;
    caret.height = height;
    UpdateCaretArea();
}

void ShowCaret(WindowHandle window) {
    if (!caret.exists || window != caret.owner || caret.hideCount == 0) return;
    // After two hides of a visible caret the count is 2: the first show only lowers it to 1, the
    // second brings the caret back. A show at zero returned above, so the count never goes
    // negative.
    if (--caret.hideCount == 0) {
        StartBlink();
        UpdateCaretArea();
    }
}

void HideCaret(WindowHandle window) {
    if (!caret.exists || window != caret.owner) return;
    if (caret.hideCount++ == 0) UpdateCaretArea();
}

void SetCaretPos(int x, int y) {
    if (!caret.exists) return;
    UpdateCaretArea();
    caret.x = x;
    caret.y = y;
    // A caret that has just moved is shown at once, even if the blink was in its off phase.
    caret.blinkOn = true;
    UpdateCaretArea();
}

CaretInfo GetCaretInfo() {
    return CaretInfo{caret.exists, caret.exists && caret.hideCount == 0,
                     caret.x,      caret.y,
                     caret.width,  caret.height};
}

void PaintCaretOver(QPainter& painter, const QImage& shown, WindowHandle window) {
    if (!caret.exists || caret.hideCount != 0 || !caret.blinkOn || window != caret.owner) return;
    MainWindowData* data = DataOf(window);
    if (!data) return;
    // A caret inverts the cells under it as shown, as the old system's did.
    const QRect area = QRect(caret.x, caret.y, caret.width, caret.height) &
                       QRect(QPoint(0, 0), LogicalSize(data->backing));
    if (area.isEmpty()) return;
    // The copy is inverted, not the shown image itself, so the next blink phase starts from
    // unchanged pixels.
    QImage cell = shown.copy(ImagePixels(shown, area));
    cell.invertPixels();
    painter.drawImage(area.topLeft(), cell);
}

} // namespace plat
