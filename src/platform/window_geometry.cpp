// The main window's size, state and the origin of its drawing; menu texts
// that change with the window's state.
#include "platform/qt_main_window.h"
#include "platform/qt_window_registry.h"
#include "platform/window.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace plat {

// The three state flags are cleared before one is set, so the modes exclude each other: going from
// maximised to full screen drops the maximised flag. A minimised window is brought back by any of
// the modes.
void SetWindowMode(WindowHandle window, WindowMode mode) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    Qt::WindowStates state = data->top->windowState() &
                             ~(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    if (mode == WindowMode::Maximised) state |= Qt::WindowMaximized;
    if (mode == WindowMode::FullScreen) state |= Qt::WindowFullScreen;
    data->top->setWindowState(state);
}

WindowMode GetWindowMode(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    if (!data) return WindowMode::Normal;
    const Qt::WindowStates state = data->top->windowState();
    // Qt can hold both flags at once, so full screen is tested first. A window that is just
    // minimised counts as Normal.
    if (state & Qt::WindowFullScreen) return WindowMode::FullScreen;
    if (state & Qt::WindowMaximized) return WindowMode::Maximised;
    return WindowMode::Normal;
}

bool WindowSizedByUser(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    return data && data->sizedByUser;
}

void SetWindowSizedByUser(WindowHandle window, bool sized) {
    if (MainWindowData* data = DataOf(window)) data->sizedByUser = sized;
}

Point GetInnerSize(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    return data ? Point{data->top->width(), data->top->height()} : Point{};
}

void SetInnerSize(WindowHandle window, int width, int height) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    // A width or height of zero or less becomes 1. The children are laid out right after the
    // resize, so the client area has its new size when this returns.
    data->programmaticSize = QSize(std::max(1, width), std::max(1, height));
    data->top->resize(data->programmaticSize);
    data->top->LayoutChildren();
}

Rect AvailableScreenArea(WindowHandle window) {
    QWidget* widget = WidgetOf(window);
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // A fixed area stands in when Qt knows no screen, so callers do not get an empty rectangle to
    // fit a window into.
    if (!screen) return Rect{0, 0, 1024, 768};
    const QRect area = screen->availableGeometry();
    // Computed from width and height because QRect::right() is one less: left 0 and width 1920
    // give 1920, not 1919.
    return Rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

void SetContentOrigin(WindowHandle window, Point origin) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    const QPoint p(origin.x, origin.y);
    // An unchanged origin costs nothing. A new one asks for the same show step that follows a
    // WM_PAINT, without marking a paint as pending here.
    if (data->origin == p) return;
    data->origin = p;
    ScheduleShow(*data);
}

Point GetContentOrigin(WindowHandle window) {
    MainWindowData* data = DataOf(window);
    return data ? Point{data->origin.x(), data->origin.y()} : Point{};
}

void SetMenuCommandText(WindowHandle window, int commandId, const std::string& text) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    auto it = data->commands.find(commandId);
    if (it != data->commands.end()) it->second->setText(QString::fromLatin1(text));
}

std::string GetMenuCommandText(WindowHandle window, int commandId) {
    MainWindowData* data = DataOf(window);
    if (!data) return {};
    auto it = data->commands.find(commandId);
    // An unknown id gives an empty string, the same as an item without text. An ampersand that
    // marks the access key is part of the text returned.
    return it == data->commands.end() ? std::string() : it->second->text().toLatin1().toStdString();
}

} // namespace plat
