// The Qt side of the main window: a resizable top-level frame holding the
// menu bar, the client area with its backing image, and the scroll bar.
// Inside the platform layer only.
#pragma once

#include "platform/drawing.h"
#include "platform/window.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <map>
#include <memory>

class QMenuBar;
class QAction;
class QScrollBar;
class QTimer;

namespace plat {

class ClientArea;

class TopLevelWindow : public QWidget {
    Q_OBJECT
  public:
    TopLevelWindow();
    void LayoutChildren();
    int MenuBarHeight() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class ClientArea : public QWidget {
    Q_OBJECT
  public:
    explicit ClientArea(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};

// The mouse wheel over the scroll bar scrolls as it does over the view.
class ScrollBarWheel : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Everything the platform keeps about the one main window.
struct MainWindowData {
    WindowHandle handle = NoWindow;
    WindowProc proc = nullptr;
    TopLevelWindow* top = nullptr;
    ClientArea* client = nullptr;
    QMenuBar* menuBar = nullptr;
    QScrollBar* scrollBar = nullptr;
    std::map<int, QAction*> commands;  // menu items by command id
    std::map<int, QAction*> positions; // menu-bar entries by position
    std::map<unsigned, QTimer*> timers;
    QTimer* showTimer = nullptr; // paces shows of the backing image
    QImage backing;
    // Inverted areas, kept apart from the image so that drawing under them
    // neither wipes them nor is inverted by their removal.
    QRegion inverted;
    std::unique_ptr<QPainter> painter; // open on the backing image between shows
    FlushHook flush = nullptr;
    bool flushing = false;
    // Drawing above this line (and every erase) is counted, so that a
    // painter that keeps what it drew knows when someone else drew there.
    int watchBottom = 0;
    unsigned long watchedDraws = 0;
    Colour background = 0;
    bool paintPending = false;
    bool erasePending = false;
    bool iconic = false;
    // The window was inactive: the click that activates it only activates.
    bool activationClickDue = false;
    QElapsedTimer activatedAt;
    unsigned sizeMessagesPending = 0;
    // Where the program's drawing starts in the client area: the grid is
    // centred when the window is larger than it.
    QPoint origin;
    QSize programmaticSize; // the outer size the program last gave the window
    bool sizedByUser = false;
    int wheelRemainder = 0; // eighths of a degree short of a whole notch
};

MainWindowData* MainData();
MainWindowData* DataOf(WindowHandle window);
// Calls the window procedure, if the window is alive.
long Dispatch(unsigned message, WParam wParam, LParam lParam);
// The backing image ready to draw on (flushed first unless a flush is running).
QPainter& BackingPainter(MainWindowData& data);
// Closes the painter so that the image can be shown, read or resized.
void EndBackingPainter(MainWindowData& data);
void RunFlush(MainWindowData& data);
// Asks for the backing image to be shown soon; a burst of requests is one show.
void ScheduleShow(MainWindowData& data);
// The Qt font of a font handle (the application font for an unknown one).
QFont FontOf(FontHandle font);
// Gives the keyboard back to the main window when a modal dialog ends, as
// the old system did (without a window manager nobody else would).
void ReturnFocusToMainWindow();
struct ModalScope {
    ModalScope() = default;
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    ~ModalScope() { ReturnFocusToMainWindow(); }
};
// Caret drawing over the shown image.
void PaintCaretOver(QPainter& painter, const QImage& shown, WindowHandle window);
// The backing image as the window shows it: its inverted areas applied.
QImage ShownImage(const MainWindowData& data);
// The backing image holds the screen's pixels: on a high-density screen
// more than one per unit of the program's coordinates, so that text and
// lines are drawn as sharply as the screen shows them.
QImage NewBackingImage(QSize logical, qreal pixelRatio, Colour background);
// The backing image's size in the program's units, and an area of those in
// the image's own pixels.
QSize LogicalSize(const QImage& image);
QRect ImagePixels(const QImage& image, const QRect& logical);
// Fills the backing image with the class background (the old erase).
void EraseBacking(MainWindowData& data);

} // namespace plat
