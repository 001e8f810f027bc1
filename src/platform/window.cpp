/*
 * Carries Qt events to one window procedure as numbered messages, and carries calls made with
 * integer handles back to Qt widgets. Posted messages, paint requests and quit requests travel as
 * custom events to a queue object, which passes them on when the event loop reaches them; menu
 * actions, timers, scroll bar signals and button clicks call Dispatch directly. The main window's
 * state sits in one MainWindowData, looked up by handle on entry instead of being kept by callers.
 * CreateMainWindow has to come first, and DestroyMainWindow takes the handle out of the registry
 * before it frees that state, so messages still queued find no window and are dropped.
 */
#include "platform/window.h"

#include "platform/caret.h"
#include "platform/qt_main_window.h"
#include "platform/qt_window_registry.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace plat {

void SetMainData(MainWindowData* data);

namespace {

// Qt hands out these numbers at run time, so event() has to compare them with ifs; they cannot
// serve as case labels.
const QEvent::Type PostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type PaintRequestEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type QuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessage : QEvent {
    PostedMessage(WindowHandle w, unsigned m, WParam wp, LParam lp)
        : QEvent(PostedMessageEvent), window(w), message(m), wParam(wp), lParam(lp) {}
    WindowHandle window;
    unsigned message;
    WParam wParam;
    LParam lParam;
};

// Carries its own copy of the code, so the loop ends with the code of this request even if
// quitCode has been overwritten since.
struct QuitMessage : QEvent {
    explicit QuitMessage(int c) : QEvent(QuitEvent), code(c) {}
    int code;
};

void DeliverPaint();

// quitPosted outlives the quit event: it stays true until ResetQuitRequest. inMainLoop is true
// just while RunMessageLoop runs and decides whether a quit event may end a loop.
int quitCode = 0;
bool quitPosted = false;
bool inMainLoop = false;

// Receives posted messages and paint requests on the main thread.
class MessageQueue : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == PostedMessageEvent) {
            auto* m = static_cast<PostedMessage*>(event);
            MainWindowData* data = DataOf(m->window);
            // The window may have been destroyed between posting and delivery; its message is then
            // consumed without reaching a procedure.
            if (!data) return true;
            if (m->message == WM_SIZE) {
                // Only the last of a burst of size changes counts.
                if (data->sizeMessagesPending > 0) --data->sizeMessagesPending;
                // With three size messages pending the count goes 3, 2, 1, 0: the first two are
                // dropped and the third is delivered. While the window is minimised even the last
                // is dropped, since SetIconic reports that change itself.
                if (data->sizeMessagesPending > 0 || data->iconic) return true;
            }
            Dispatch(m->message, m->wParam, m->lParam);
            return true;
        }
        if (event->type() == PaintRequestEvent) {
            DeliverPaint();
            return true;
        }
        if (event->type() == QuitEvent) {
            // Only the program's own loop ends; a nested loop (a dialog, a
            // test's wait) must not inherit the quit.
            if (inMainLoop) QCoreApplication::exit(static_cast<QuitMessage*>(event)->code);
            // Outside RunMessageLoop the event is used up here without effect, but quitPosted
            // stays set, so a later RunMessageLoop still returns at once.
            return true;
        }
        return QObject::event(event);
    }
};

// Created on first use and never deleted, so no destructor runs after the application object has
// gone. Qt delivers its events in the thread that made the first call.
MessageQueue& Queue() {
    static MessageQueue* queue = new MessageQueue;
    return *queue;
}

// Reached both from the queued request and from UpdateWindow. Whichever comes first does the work;
// the other finds paintPending false and returns.
void DeliverPaint() {
    MainWindowData* data = MainData();
    if (!data || !data->paintPending) return;
    // Cleared before WM_PAINT goes out, so that an InvalidateWindow made while painting queues a
    // new request instead of being taken for part of this one.
    data->paintPending = false;
    if (data->erasePending) {
        data->erasePending = false;
        // Erasing has to precede WM_PAINT, or it would wipe out what the procedure has just drawn.
        EraseBacking(*data);
    }
    Dispatch(WM_PAINT, 0, 0);
    ScheduleShow(*data);
}

} // namespace

WindowHandle CreateMainWindow(const MainWindowSpec& spec) {
    // One main window at a time: a second call gives NoWindow until the first window is destroyed.
    if (MainData()) return NoWindow;
    auto* data = new MainWindowData;
    data->proc = spec.proc;
    data->background = spec.background;
    data->top = new TopLevelWindow;
    data->top->setWindowTitle(QString::fromLatin1(spec.caption));
    data->top->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    data->top->setWindowIcon(QIcon(QStringLiteral(":/mrx3270/icon.svg")));
    data->menuBar = new QMenuBar(data->top);
    data->menuBar->setNativeMenuBar(false);
    data->scrollBar = new QScrollBar(Qt::Vertical, data->top);
    data->scrollBar->hide();
    data->scrollBar->setFocusPolicy(Qt::NoFocus);
    data->scrollBar->installEventFilter(new ScrollBarWheel(data->scrollBar));
    data->client = new ClientArea(data->top);
    data->handle = RegisterWidget(data->top);
    // From here on MainData() finds the window. The scroll bar handlers below and anything the
    // procedure does during WM_CREATE depend on that.
    SetMainData(data);

    // Fills two lookup tables. Entries that carry a command go into commands by id; top-level
    // entries go into positions, counted from 0. For a bar with a three-item drop-down followed by
    // a plain item, positions gets 0 and 1, while commands gets the three ids and the plain item's
    // id.
    if (spec.menu) {
        int position = 0;
        for (const MenuItem& item : *spec.menu) {
            QAction* action = nullptr;
            if (item.items.empty()) {
                action = data->menuBar->addAction(QString::fromLatin1(item.text));
                // Copied into the handler by value, because the spec and its menu template need
                // not exist any more when the user picks the item.
                const int id = item.commandId;
                QObject::connect(action, &QAction::triggered,
                                 [id] { Dispatch(WM_COMMAND, static_cast<WParam>(id), 0); });
                data->commands[id] = action;
            } else {
                QMenu* menu = data->menuBar->addMenu(QString::fromLatin1(item.text));
                for (const MenuItem& sub : item.items) {
                    if (!sub.text) {
                        menu->addSeparator();
                        continue;
                    }
                    QAction* subAction = menu->addAction(QString::fromLatin1(sub.text));
                    const int id = sub.commandId;
                    QObject::connect(subAction, &QAction::triggered,
                                     [id] { Dispatch(WM_COMMAND, static_cast<WParam>(id), 0); });
                    subAction->setEnabled(!sub.grey);
                    data->commands[id] = subAction;
                }
                // This action stands for the drop-down's title, so the code below can grey a whole
                // menu the same way as a plain item.
                action = menu->menuAction();
            }
            action->setEnabled(!item.grey);
            data->positions[position++] = action;
        }
    }
    QObject::connect(data->scrollBar, &QScrollBar::actionTriggered, [](int action) {
        MainWindowData* d = MainData();
        if (!d) return;
        unsigned request = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            request = SB_LINEUP;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            request = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            request = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            request = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderToMinimum:
            request = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            request = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            request = SB_THUMBTRACK;
            break;
        default:
            return;
        }
        // Qt emits actionTriggered after moving sliderPosition but before changing value. If value
        // is 10 and the user drags to 14, position is 14, the slider goes back to 10, and the
        // procedure gets 14 and decides. It travels in the low word, so positions must stay within
        // 0 to 65535.
        const int position = d->scrollBar->sliderPosition();
        // The program moves the thumb itself: undo Qt's own step.
        d->scrollBar->setSliderPosition(d->scrollBar->value());
        Dispatch(WM_VSCROLL, request, MakeLParam(static_cast<unsigned>(position), 0));
    });
    QObject::connect(data->scrollBar, &QScrollBar::sliderReleased, [] {
        MainWindowData* d = MainData();
        if (!d) return;
        Dispatch(WM_VSCROLL, SB_THUMBPOSITION,
                 MakeLParam(static_cast<unsigned>(d->scrollBar->sliderPosition()), 0));
    });

    data->top->move(spec.x, spec.y);
    data->top->setMinimumSize(MinimumWindowWidth, MinimumWindowHeight);
    // Both sides are at least 1. The size is recorded before resize, here and in the other
    // functions that size the window; keep that order, so that code run by the resize already sees
    // the new value.
    data->programmaticSize = QSize(std::max(1, spec.width), std::max(1, spec.height));
    data->top->resize(data->programmaticSize);
    data->top->LayoutChildren();
    // The backing image takes its size from the client area, so the children must be laid out
    // first. It must exist before WM_CREATE, when the procedure may already want to draw. The
    // result of WM_CREATE is not looked at.
    data->backing =
        NewBackingImage(data->client->size(), data->client->devicePixelRatioF(), spec.background);
    Dispatch(WM_CREATE, 0, 0);
    return data->handle;
}

void ShowMainWindow(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    data->top->show();
    data->top->raise();
    data->top->activateWindow();
    data->client->setFocus(Qt::ActiveWindowFocusReason);
}

// Picks the screen nearest the frame's top-left corner and clamps the frame into its usable area.
// The corner need not be off the desktop: a window that hangs over the right or bottom edge is
// pulled in too.
void KeepWindowOnScreen(WindowHandle window) {
    QWidget* widget = WidgetOf(window);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!widget || screens.isEmpty()) return;
    const QRect frame = widget->frameGeometry();
    const QPoint corner = frame.topLeft();
    auto distance = [&](const QScreen* screen) {
        const QRect area = screen->geometry();
        // The distance is 0 while the corner lies between the edges. For a screen spanning 0 to
        // 1919, a corner at 2000 gives 81 and one at -50 gives 50.
        const int dx = std::max({area.left() - corner.x(), 0, corner.x() - area.right()});
        const int dy = std::max({area.top() - corner.y(), 0, corner.y() - area.bottom()});
        // Squared in long long, since a distance of 50000 pixels already gives 2500000000, too
        // much for a 32-bit int.
        return static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
    };
    const QScreen* nearest =
        *std::min_element(screens.begin(), screens.end(), [&](const QScreen* a, const QScreen* b) {
            return distance(a) < distance(b);
        });
    const QRect area = nearest->availableGeometry();
    // The whole window on the screen nearest its corner (a window larger
    // than the screen keeps its top-left corner visible).
    const int x = std::max(area.left(), std::min(corner.x(), area.right() + 1 - frame.width()));
    // QRect::bottom() is the last row inside, hence the + 1. With rows 0 to 1079 and a frame 600
    // high, the lowest allowed top is 480, so a corner at 900 moves there. A frame 1200 high gives
    // -120, which the outer max turns back into 0.
    const int y = std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != corner) widget->move(x, y);
}

// The order matters. Timers have no Qt parent and must be deleted by hand, and the painter has to
// end before the state that holds its image goes. The handle and main data are withdrawn before
// hide(), so events caused by hiding find no window. The widget itself goes through deleteLater
// because this call may come from one of its own handlers. No WM_DESTROY is sent from here.
void DestroyMainWindow(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    for (auto& [id, timer] : data->timers)
        delete timer;
    data->timers.clear();
    EndBackingPainter(*data);
    DestroyCaret();
    UnregisterWidget(data->handle);
    SetMainData(nullptr);
    data->proc = nullptr;
    data->top->hide();
    data->top->deleteLater();
    delete data;
}

bool IsWindowAlive(WindowHandle window) {
    return DataOf(window) != nullptr;
}

// Stores the colour without asking for a repaint; an InvalidateWindow with erase set does that.
void SetWindowBackground(WindowHandle window, Colour colour) {
    if (MainWindowData* data = DataOf(window)) data->background = colour;
}

WindowHandle GetMainWindow() {
    return MainData() ? MainData()->handle : NoWindow;
}

unsigned long long NativeWindowId(WindowHandle window) {
    QWidget* widget = WidgetOf(window);
    // winId() makes Qt create the native window if there is none yet, so this is more than a plain
    // read.
    return widget ? static_cast<unsigned long long>(widget->winId()) : 0;
}

QWidget* MainWidget() {
    return MainData() ? MainData()->top : nullptr;
}

// Returns before the message is delivered. The handle is not checked here but on delivery, and Qt
// owns the event once it is posted.
void PostMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    QCoreApplication::postEvent(&Queue(), new PostedMessage(window, message, wParam, lParam));
}

// Calls the procedure straight away and returns its result, so it overtakes posted messages and
// skips the filter that thins out posted WM_SIZE.
long SendMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    if (!DataOf(window)) return 0;
    return Dispatch(message, wParam, lParam);
}

long DefWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    // Bit 29 of lParam tells that Alt was down: 0x20000000 shifted right by 29 gives 1. WM_CLOSE
    // is posted so that the key message finishes first. A WM_CLOSE passed to this function is
    // ignored, so closing is up to the procedure.
    const bool altDown = (static_cast<unsigned long>(lParam) >> 29) & 1;
    if (message == WM_SYSKEYDOWN && wParam == 0x73 /* F4 */ && altDown)
        PostMessage(window, WM_CLOSE);
    return 0;
}

// The flag and code are set at once, so QuitRequested answers true before the queued event ends
// the loop.
void PostQuitMessage(int exitCode) {
    quitCode = exitCode;
    quitPosted = true;
    QCoreApplication::postEvent(&Queue(), new QuitMessage(exitCode));
}

bool QuitRequested() {
    return quitPosted;
}
int QuitCode() {
    return quitCode;
}
// Clears just the flag; quitCode keeps its value and a quit event still in the queue stays there.
void ResetQuitRequest() {
    quitPosted = false;
}

int RunMessageLoop() {
    inMainLoop = true;
    // A quit asked for before the loop starts could not stop it, as Qt's exit() acts on running
    // loops. So what is pending is delivered and the loop is never entered. quitCode is read
    // afterwards, so a newer code set by one of those messages counts. The flag stays set, and the
    // next call returns early too unless ResetQuitRequest comes between.
    if (quitPosted) {
        QCoreApplication::sendPostedEvents();
        inMainLoop = false;
        return quitCode;
    }
    // Without widgets (the headless script mode) the core loop alone runs.
    const int code = qobject_cast<QApplication*>(QCoreApplication::instance())
                         ? QApplication::exec()
                         : QCoreApplication::exec();
    inMainLoop = false;
    return code;
}

// Handlers run inside this call and may destroy the window, so a caller should check IsWindowAlive
// before going on.
void ProcessPendingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SetTimer(WindowHandle window, unsigned id, unsigned milliseconds) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    // The reference points into the map: a new id starts as a null slot, which the code below
    // fills. The timer repeats until KillTimer, and start() on a running timer begins its interval
    // again.
    QTimer*& timer = data->timers[id];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout,
                         [id] { Dispatch(WM_TIMER, static_cast<WParam>(id), 0); });
    }
    timer->start(static_cast<int>(milliseconds));
}

void KillTimer(WindowHandle window, unsigned id) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    auto it = data->timers.find(id);
    // The stopped timer stays in the map for the next SetTimer. Timeouts are dispatched directly
    // and not posted, so no WM_TIMER is left in the queue.
    if (it != data->timers.end()) it->second->stop();
}

bool IsTimerRunning(WindowHandle window, unsigned id) {
    MainWindowData* data = DataOf(window);
    if (!data) return false;
    auto it = data->timers.find(id);
    return it != data->timers.end() && it->second->isActive();
}

void InvalidateWindow(WindowHandle window, bool erase) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    // Set before the early return, so that an erase request joins a paint already queued. A later
    // call with erase false does not take it back.
    if (erase) data->erasePending = true;
    if (data->paintPending) return;
    data->paintPending = true;
    // Paints come after every other pending message, as on the old system.
    QCoreApplication::postEvent(&Queue(), new QEvent(PaintRequestEvent), Qt::LowEventPriority);
}

void UpdateWindow(WindowHandle window) {
    if (DataOf(window)) DeliverPaint();
}

void SetWindowText(WindowHandle window, const std::string& text) {
    // One byte becomes one Latin-1 character. UTF-8 text would come out wrong: an accented letter
    // stored in two bytes would show as two characters.
    if (QWidget* widget = WidgetOf(window)) widget->setWindowTitle(QString::fromLatin1(text));
}

std::string GetWindowText(WindowHandle window) {
    QWidget* widget = WidgetOf(window);
    return widget ? widget->windowTitle().toLatin1().toStdString() : std::string();
}

bool IsIconic(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    return data && data->iconic;
}

void SetIconic(WindowHandle window, bool minimised) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    if (minimised)
        data->top->setWindowState(data->top->windowState() | Qt::WindowMinimized);
    else
        data->top->setWindowState(data->top->windowState() & ~Qt::WindowMinimized);
    // Offscreen platforms keep no window state of their own: report it here.
    if (data->iconic != minimised) {
        // If Qt has already reported the change and updated iconic, this block is skipped and
        // WM_SIZE is not sent twice. The flag changes before Dispatch, so a procedure that calls
        // IsIconic gets the new state.
        data->iconic = minimised;
        const Rect client = GetClientRect(window);
        Dispatch(
            WM_SIZE, minimised ? SIZE_MINIMIZED : SIZE_RESTORED,
            MakeLParam(static_cast<unsigned>(client.right), static_cast<unsigned>(client.bottom)));
    }
}

Rect GetClientRect(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    if (!data) {
        QWidget* widget = WidgetOf(window);
        if (!widget) return {};
        return Rect{0, 0, widget->width(), widget->height()};
    }
    return Rect{0, 0, data->client->width(), data->client->height()};
}

Rect GetWindowRect(WindowHandle window) {
    QWidget* widget = WidgetOf(window);
    if (!widget) return {};
    QRect frame = widget->frameGeometry();
    // For a child widget Qt gives the geometry relative to its parent, so its corner has to be
    // mapped to the screen first.
    if (!widget->isWindow()) {
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        frame = QRect(origin, widget->size());
    }
    // Right and bottom lie one past the last pixel: left 100 and width 50 give 150, where
    // QRect::right() would say 149. Width() and Height() of Rect rely on this.
    return Rect{frame.left(), frame.top(), frame.left() + frame.width(),
                frame.top() + frame.height()};
}

Point ClientToScreen(WindowHandle window, Point p) {
    MainWindowData* data = DataOf(window);
    QWidget* widget = data ? data->client : WidgetOf(window);
    if (!widget) return p;
    // For the main window, points count from the content origin: with origin (10, 5), point (3, 4)
    // is mapped from (13, 9) in the client area. Other widgets have no such shift, and an unknown
    // handle returns the point unchanged.
    const QPoint origin = data ? data->origin : QPoint();
    const QPoint global = widget->mapToGlobal(QPoint(p.x, p.y) + origin);
    return Point{global.x(), global.y()};
}

void MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    QWidget* widget = WidgetOf(window);
    if (!widget) return;
    const QRect frame = widget->frameGeometry();
    const QRect inner = widget->geometry();
    // resize() takes the size without the frame while move() places the frame's corner, so the
    // frame is subtracted here. An outer width of 816 around an inner 800 makes 16, and a
    // requested width of 1000 becomes 984.
    const int frameWidth = frame.width() - inner.width();
    const int frameHeight = frame.height() - inner.height();
    const QSize size(std::max(1, width - frameWidth), std::max(1, height - frameHeight));
    if (MainWindowData* data = DataOf(window)) data->programmaticSize = size;
    widget->resize(size);
    widget->move(x, y);
    if (MainWindowData* data = DataOf(window)) {
        data->top->LayoutChildren();
        if (repaint) InvalidateWindow(window, true);
    }
}

void SetFocus(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    if (data) {
        // The client area takes the focus on behalf of the main window, and HasFocus asks that
        // same widget.
        data->client->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* widget = WidgetOf(window)) widget->setFocus(Qt::OtherFocusReason);
}

bool HasFocus(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    return data && data->client->hasFocus();
}

void EnableMenuCommand(WindowHandle window, int commandId, bool enabled) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    // Looked up with find, because operator[] would add a null action for an unknown id.
    auto it = data->commands.find(commandId);
    if (it != data->commands.end()) it->second->setEnabled(enabled);
}

void EnableMenuPosition(WindowHandle window, int position, bool enabled) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    auto it = data->positions.find(position);
    if (it != data->positions.end()) it->second->setEnabled(enabled);
}

bool IsMenuCommandEnabled(WindowHandle window, int commandId) {
    MainWindowData* data = DataOf(window);
    if (!data) return false;
    auto it = data->commands.find(commandId);
    return it != data->commands.end() && it->second->isEnabled();
}

bool IsMenuPositionEnabled(WindowHandle window, int position) {
    MainWindowData* data = DataOf(window);
    if (!data) return false;
    auto it = data->positions.find(position);
    return it != data->positions.end() && it->second->isEnabled();
}

void DrawMenuBar(WindowHandle window) {
    if (MainWindowData* data = DataOf(window)) data->menuBar->update();
}

void ShowScrollBar(WindowHandle window, bool shown) {
    MainWindowData* data = DataOf(window);
    // isHidden() reads the bar's own flag, whereas isVisible() would be false as long as the main
    // window is not shown. Returning when nothing changes keeps the width from being adjusted
    // twice.
    if (!data || data->scrollBar->isHidden() == !shown) return;
    // The scroll bar stands beside the client area: the window widens and
    // narrows with it, so the character grid never loses a column and a
    // fit made while it shows does not leave the window too wide later.
    // A window the user sized, or one maximised or full screen, keeps its
    // size: the client narrows instead.
    const int width = data->scrollBar->sizeHint().width();
    data->scrollBar->setVisible(shown);
    if (!data->sizedByUser && GetWindowMode(window) == WindowMode::Normal) {
        // With a bar 16 wide, a window of 656 grows to 672 and returns to 656 when the bar goes.
        data->programmaticSize =
            QSize(std::max(1, data->top->width() + (shown ? width : -width)), data->top->height());
        data->top->resize(data->programmaticSize);
    }
    // Needed even when the window keeps its size, as the client area then has to give up or regain
    // the bar's width.
    data->top->LayoutChildren();
}

bool IsScrollBarShown(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    return data && !data->scrollBar->isHidden();
}

void SetScrollRange(WindowHandle window, int minimum, int maximum) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    // Signals are blocked so that a change made by the program cannot come back to it as a scroll
    // request.
    const QSignalBlocker block(data->scrollBar);
    // A maximum below the minimum collapses the range to one value: 5 and 2 become 5 to 5. Qt
    // moves the current value into the new range.
    data->scrollBar->setRange(minimum, std::max(minimum, maximum));
    data->scrollBar->setPageStep(1);
}

void SetScrollPos(WindowHandle window, int position, bool) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    const QSignalBlocker block(data->scrollBar);
    // Qt clamps the value to the range, so set the range first: with 0 to 20, position 25 becomes
    // 20. The redraw argument is ignored because Qt repaints the bar itself.
    data->scrollBar->setValue(position);
}

int GetScrollPos(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    return data ? data->scrollBar->value() : 0;
}

WindowHandle CreatePushButton(WindowHandle parent, int commandId, const std::string& label, int x,
                              int y, int width, int height) {
    MainWindowData* data = DataOf(parent);
    if (!data) return NoWindow;
    auto* button = new QPushButton(QString::fromLatin1(label), data->client);
    button->setObjectName(QStringLiteral("button%1").arg(commandId));
    // A click must not take the keyboard focus away from the client area.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(x + data->origin.x(), y + data->origin.y(), width, height);
    button->show();
    const WindowHandle handle = RegisterWidget(button);
    QObject::connect(button, &QPushButton::clicked, [commandId, handle] {
        // The button's handle in lParam tells this command from one chosen in the menu, which
        // sends 0.
        Dispatch(WM_COMMAND, static_cast<WParam>(commandId), static_cast<LParam>(handle));
    });
    return handle;
}

// May be called from the button's own click handler, so the widget is hidden now and deleted later
// from the event loop. The handle stops working at once.
void DestroyChild(WindowHandle child) {
    QWidget* widget = WidgetOf(child);
    UnregisterWidget(child);
    if (widget) {
        widget->hide();
        widget->deleteLater();
    }
}

int CountPushButtons(WindowHandle parent) {
    MainWindowData* data = DataOf(parent);
    if (!data) return 0;
    int count = 0;
    // Leaves out buttons that DestroyChild has hidden but Qt has not deleted yet.
    for (QPushButton* button : data->client->findChildren<QPushButton*>())
        if (!button->isHidden()) ++count;
    return count;
}

} // namespace plat
