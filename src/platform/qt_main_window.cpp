/*
 * Turns Qt events of the main window into messages for the program's window procedure and shows
 * what the program has drawn. The functions share one MainWindowData, reached through a file-wide
 * pointer that is null while there is no window. Drawing goes into a backing image through a
 * painter that stays open between shows; a paint event flushes pending output, closes that painter
 * and only then copies the image to the screen. Key, mouse, wheel and focus events call the
 * procedure directly through Dispatch, while a new client size is posted.
 */
#include "platform/qt_main_window.h"

#include "platform/caret.h"
#include "platform/key_stroke.h"
#include "platform/key_translation.h"
#include "platform/keyboard_state.h"
#include "platform/qt_window_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>

namespace plat {

namespace {

// Set through SetMainData and not owned here; while it is null, Dispatch returns 0 without calling
// anything.
MainWindowData* mainData = nullptr;

// How soon after the activation its click arrives at the latest.
constexpr qint64 ActivationClickMs = 500;

// Mouse positions in the program's coordinates: from the drawing's origin,
// never left of or above it.
LParam MouseLParam(const QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    if (mainData) p -= mainData->origin;
    // A negative coordinate would become a huge unsigned one. With the origin at (20, 10), a click
    // at (5, 40) gives (-15, 30) and is sent as (0, 30).
    p = QPoint(std::max(0, p.x()), std::max(0, p.y()));
    return MakeLParam(static_cast<unsigned>(p.x()), static_cast<unsigned>(p.y()));
}

// Qt reports the buttons as they are after the event, so a left press carries MK_LBUTTON and a
// left release does not.
WParam MouseKeyState(const QMouseEvent* event) {
    WParam keys = 0;
    if (event->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    if (event->modifiers() & Qt::AltModifier) keys |= MK_ALT;
    return keys;
}

} // namespace

MainWindowData* MainData() {
    return mainData;
}

MainWindowData* DataOf(WindowHandle window) {
    // The NoWindow test matters while the data has no handle yet: both sides would then compare
    // equal.
    return mainData && mainData->handle == window && window != NoWindow ? mainData : nullptr;
}

void SetMainData(MainWindowData* data) {
    mainData = data;
}

long Dispatch(unsigned message, WParam wParam, LParam lParam) {
    if (!mainData || !mainData->proc) return 0;
    return mainData->proc(mainData->handle, message, wParam, lParam);
}

// The flag stops a recursion: a hook that draws through BackingPainter comes back here during its
// own flush and returns at once.
void RunFlush(MainWindowData& data) {
    if (!data.flush || data.flushing) return;
    data.flushing = true;
    data.flush();
    data.flushing = false;
}

// Shows of the backing image are paced: a burst of drawing is shown once,
// at most one frame time later.
void ScheduleShow(MainWindowData& data) {
    if (!data.client) return;
    if (!data.showTimer) {
        data.showTimer = new QTimer(data.client);
        data.showTimer->setSingleShot(true);
        data.showTimer->setInterval(5);
        // Looks the window up again when the timer fires instead of capturing 'data', which may be
        // gone by then.
        QObject::connect(data.showTimer, &QTimer::timeout, [] {
            if (mainData && mainData->client) mainData->client->update();
        });
    }
    // A running timer is not restarted, or steady drawing would keep putting the show off.
    // Requests at 0, 2 and 4 ms give one update at about 5 ms.
    if (!data.showTimer->isActive()) data.showTimer->start();
}

QPainter& BackingPainter(MainWindowData& data) {
    // Pending output is flushed first so that it lands beneath the new drawing, not over it. The
    // reference returned is good only until EndBackingPainter.
    RunFlush(data);
    if (!data.painter) data.painter = std::make_unique<QPainter>(&data.backing);
    ScheduleShow(data);
    return *data.painter;
}

void EndBackingPainter(MainWindowData& data) {
    data.painter.reset();
}

QImage NewBackingImage(QSize logical, qreal pixelRatio, Colour background) {
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    // At least one unit each way, as a painter cannot open on an empty image. A logical 800 x 600
    // at ratio 1.5 becomes 1200 x 900 pixels, and setting the ratio lets painters go on using the
    // 800 x 600 units.
    QImage image((QSizeF(logical.expandedTo(QSize(1, 1))) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(RedOf(background), GreenOf(background), BlueOf(background)));
    return image;
}

QSize LogicalSize(const QImage& image) {
    return image.deviceIndependentSize().toSize();
}

// Position and size are rounded separately. At ratio 1.5 an area at (1, 1) of 3 x 3 units becomes
// one at (2, 2) of 5 x 5 pixels.
QRect ImagePixels(const QImage& image, const QRect& logical) {
    const qreal r = image.devicePixelRatio();
    return QRect(QPoint(qRound(logical.left() * r), qRound(logical.top() * r)),
                 QSize(qRound(logical.width() * r), qRound(logical.height() * r)));
}

QImage ShownImage(const MainWindowData& data) {
    if (data.inverted.isEmpty()) return data.backing;
    QImage shown = data.backing.copy();
    QPainter painter(&shown);
    // XOR with white inverts each colour, for example 0x102030 to 0xEFDFCF. The rectangles of a
    // region do not overlap, so no pixel is inverted twice, and working on a copy leaves the
    // backing image as drawn.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const QRect& area : data.inverted)
        painter.fillRect(area, Qt::white);
    painter.end();
    return shown;
}

void EraseBacking(MainWindowData& data) {
    QPainter& painter = BackingPainter(data);
    ++data.watchedDraws;
    // rect() counts pixels while the painter works in logical units, so at a ratio above 1 this
    // reaches past the image and is clipped.
    painter.fillRect(data.backing.rect(), QColor(RedOf(data.background), GreenOf(data.background),
                                                 BlueOf(data.background)));
}

void ReturnFocusToMainWindow() {
    if (!mainData || !mainData->top->isVisible() || mainData->iconic) return;
    if (QApplication::activeModalWidget()) return; // another dialog is still open
    mainData->top->activateWindow();
    // This is not a pop-up reason, so the focusInEvent that follows does send WM_SETFOCUS.
    mainData->client->setFocus(Qt::ActiveWindowFocusReason);
}

TopLevelWindow::TopLevelWindow() : QWidget(nullptr) {}

// A narrow window can wrap the menu bar into several rows, so the height depends on the width; the
// size hint serves when Qt gives no such height.
int TopLevelWindow::MenuBarHeight() const {
    if (!mainData || !mainData->menuBar) return 0;
    return mainData->menuBar->heightForWidth(width()) > 0
               ? mainData->menuBar->heightForWidth(width())
               : mainData->menuBar->sizeHint().height();
}

void TopLevelWindow::LayoutChildren() {
    if (!mainData) return;
    const int menuHeight = MenuBarHeight();
    // isHidden() is about the bar itself, so its width is reserved even before the frame is shown.
    // In a frame of 800 x 600 with a 25 high menu and a 15 wide bar, the client gets 785 x 575 at
    // (0, 25).
    const bool scroll = mainData->scrollBar && !mainData->scrollBar->isHidden();
    const int scrollWidth = scroll ? mainData->scrollBar->sizeHint().width() : 0;
    if (mainData->menuBar) mainData->menuBar->setGeometry(0, 0, width(), menuHeight);
    const int clientWidth = std::max(0, width() - scrollWidth);
    const int clientHeight = std::max(0, height() - menuHeight);
    if (mainData->scrollBar)
        mainData->scrollBar->setGeometry(clientWidth, menuHeight, scrollWidth, clientHeight);
    if (mainData->client) mainData->client->setGeometry(0, menuHeight, clientWidth, clientHeight);
}

void TopLevelWindow::closeEvent(QCloseEvent* event) {
    // The program decides: WM_CLOSE destroys the window when it agrees.
    event->ignore();
    Dispatch(WM_CLOSE, 0, 0);
}

void TopLevelWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && mainData) {
        // Together these two let mousePressEvent tell the click that activates the window from
        // later ones: losing activation arms the flag, gaining it starts the clock.
        if (isActiveWindow())
            mainData->activatedAt.start();
        else
            mainData->activationClickDue = true;
        return;
    }
    if (event->type() != QEvent::WindowStateChange || !mainData) return;
    const bool minimised = windowState() & Qt::WindowMinimized;
    // Maximising raises this event too; only a change into or out of the minimised state goes on.
    // iconic is updated before the call, so that code run by the procedure sees the new state.
    if (minimised == mainData->iconic) return;
    mainData->iconic = minimised;
    const Rect client = GetClientRect(mainData->handle);
    Dispatch(WM_SIZE, minimised ? SIZE_MINIMIZED : SIZE_RESTORED,
             MakeLParam(static_cast<unsigned>(client.right), static_cast<unsigned>(client.bottom)));
}

void TopLevelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A size of the normal window that the program did not ask for is the
    // user's: from now on the font follows the window.
    const bool normal =
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (mainData && normal && isVisible() && event->size() != mainData->programmaticSize)
        mainData->sizedByUser = true;
    LayoutChildren();
}

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // Qt no longer clears the widget before painting, so paintEvent has to cover the margins
    // itself. With tracking off, moves arrive only while a button is held down.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void ClientArea::paintEvent(QPaintEvent*) {
    if (!mainData) return;
    // The order counts: the flush may open the painter and draw, and the painter must be closed
    // before the image is read.
    RunFlush(*mainData);
    EndBackingPainter(*mainData);
    QPainter painter(this);
    const QPoint origin = mainData->origin;
    if (origin != QPoint(0, 0)) {
        const QColor background(RedOf(mainData->background), GreenOf(mainData->background),
                                BlueOf(mainData->background));
        painter.fillRect(QRect(0, 0, width(), origin.y()), background);
        painter.fillRect(QRect(0, 0, origin.x(), height()), background);
        const int right = origin.x() + LogicalSize(mainData->backing).width();
        const int bottom = origin.y() + LogicalSize(mainData->backing).height();
        painter.fillRect(QRect(right, 0, width() - right, height()), background);
        painter.fillRect(QRect(0, bottom, width(), height() - bottom), background);
        // Shifts the image and the caret alike, so both are placed in the program's coordinates.
        painter.translate(origin);
    }
    const QImage shown = ShownImage(*mainData);
    painter.drawImage(0, 0, shown);
    PaintCaretOver(painter, shown, mainData->handle);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!mainData) return;
    const QSize size = event->size();
    const qreal ratio = devicePixelRatioF();
    // The ratio can change while the size stays the same, as when the window moves to a screen of
    // another density. The old drawing is carried over from the top left corner, and the painter
    // is closed first because it refers to the image being replaced.
    if (LogicalSize(mainData->backing) != size || mainData->backing.devicePixelRatio() != ratio) {
        ++mainData->watchedDraws;
        EndBackingPainter(*mainData);
        QImage image = NewBackingImage(size, ratio, mainData->background);
        QPainter copy(&image);
        copy.drawImage(0, 0, mainData->backing);
        copy.end();
        mainData->backing = image;
    }
    // While minimised, the program hears of its size from changeEvent instead.
    if (mainData->iconic) return;
    // Posted, as a move inside a handler must not re-enter the procedure.
    ++mainData->sizeMessagesPending;
    PostMessage(
        mainData->handle, WM_SIZE, SIZE_RESTORED,
        MakeLParam(static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height())));
}

void ClientArea::keyPressEvent(QKeyEvent* event) {
    // Noted before the filter and the procedure run, so that the recorded modifiers already match
    // this key.
    NoteModifiers(event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier,
                  event->modifiers() & Qt::AltModifier);
    // The keyboard map comes before the built-in keys.
    if (const KeyStrokeFilter filter = CurrentKeyStrokeFilter();
        filter && filter(StrokeOf(*event), true)) {
        event->accept();
        return;
    }
    const auto messages = TranslateKeyEvent(*event, true);
    // A key that gives no message goes to the base class, which ignores it and so offers it to the
    // parent widget. Other keys may give several messages, sent in order.
    if (messages.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    for (const KeyMessage& m : messages)
        Dispatch(m.message, m.wParam, m.lParam);
    event->accept();
}

void ClientArea::keyReleaseEvent(QKeyEvent* event) {
    NoteModifiers(event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier,
                  event->modifiers() & Qt::AltModifier);
    for (const KeyMessage& m : TranslateKeyEvent(*event, false))
        Dispatch(m.message, m.wParam, m.lParam);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    if (!mainData) return;
    if (mainData->activationClickDue) {
        // The window manager may activate the window before it hands on the
        // click or after: either way it is the click that brought it forward.
        mainData->activationClickDue = false;
        // An unset clock means no activation has been seen yet. A press 100 ms after activation
        // counts as the activating click; one 3 s after switching here by keyboard does not.
        // Either way the flag is spent, and the button message still follows.
        const bool activating = !mainData->top->isActiveWindow() ||
                                (mainData->activatedAt.isValid() &&
                                 mainData->activatedAt.elapsed() < ActivationClickMs);
        if (activating) Dispatch(WM_MOUSEACTIVATE, static_cast<WParam>(mainData->handle), 0);
    }
    switch (event->button()) {
    case Qt::LeftButton:
        Dispatch(WM_LBUTTONDOWN, MouseKeyState(event), MouseLParam(event));
        break;
    case Qt::RightButton:
        Dispatch(WM_RBUTTONDOWN, MouseKeyState(event), MouseLParam(event));
        break;
    case Qt::MiddleButton:
        Dispatch(WM_MBUTTONDOWN, MouseKeyState(event), MouseLParam(event));
        break;
    default:
        break;
    }
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    Dispatch(WM_MOUSEMOVE, MouseKeyState(event), MouseLParam(event));
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Dispatch(WM_LBUTTONUP, MouseKeyState(event), MouseLParam(event));
}

namespace {

// The window's own menus and pop-ups borrow the keyboard without the window
// losing the focus: the caret and the clock keep running behind them.
bool OwnPopupFocus(const QFocusEvent* event) {
    return event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason;
}

} // namespace

void ClientArea::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (OwnPopupFocus(event)) return;
    // The lock keys may have been switched while another window had the keyboard, so they are read
    // again before the program hears of the focus.
    ReadLockKeyStates();
    Dispatch(WM_SETFOCUS, 0, 0);
}

void ClientArea::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (OwnPopupFocus(event)) return;
    Dispatch(WM_KILLFOCUS, 0, 0);
}

namespace {

constexpr int WheelNotch = 120; // eighths of a degree
constexpr int LinesPerNotch = 3;

// Each notch of the wheel scrolls the log view three lines.
void ScrollByWheel(QWheelEvent* event) {
    event->accept();
    if (!mainData || mainData->scrollBar->isHidden()) return;
    // Fine-grained wheels and touchpads send parts of a notch, which add up here. Three steps of
    // 50 make 150: one notch of three lines, with 30 kept for the next event.
    mainData->wheelRemainder += event->angleDelta().y();
    while (std::abs(mainData->wheelRemainder) >= WheelNotch) {
        const bool up = mainData->wheelRemainder > 0;
        mainData->wheelRemainder += up ? -WheelNotch : WheelNotch;
        for (int i = 0; i < LinesPerNotch; ++i)
            Dispatch(WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0);
    }
}

} // namespace

void ClientArea::wheelEvent(QWheelEvent* event) {
    ScrollByWheel(event);
}

bool ScrollBarWheel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    ScrollByWheel(static_cast<QWheelEvent*>(event));
    // Returning true keeps the event from the scroll bar, which would otherwise scroll by itself
    // as well.
    return true;
}

bool ClientArea::event(QEvent* event) {
    // Qt asks this before it matches shortcuts; accepting makes the key arrive as an ordinary
    // press in keyPressEvent. The filter is thus asked with false here and with true there.
    if (event->type() == QEvent::ShortcutOverride) {
        // Alt+letter that the program handles (Alt+R) must reach the window;
        // the menu's own mnemonics keep working for every other letter.
        auto* key = static_cast<QKeyEvent*>(event);
        // A mapped key is the terminal's, not a shortcut's.
        if (const KeyStrokeFilter filter = CurrentKeyStrokeFilter();
            filter && filter(StrokeOf(*key), false)) {
            event->accept();
            return true;
        }
        const bool alt = key->modifiers() & Qt::AltModifier;
        // Alt+F5 and F10, with or without Alt, are claimed for the program; Alt+F4 is left to Qt.
        if ((alt &&
             (key->key() == Qt::Key_R || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12 &&
                                          key->key() != Qt::Key_F4))) ||
            key->key() == Qt::Key_F10) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Refusing to move the focus lets Tab and Shift+Tab reach keyPressEvent as ordinary keys.
bool ClientArea::focusNextPrevChild(bool) {
    return false;
}

} // namespace plat
