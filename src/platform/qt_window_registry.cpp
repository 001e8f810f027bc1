/*
 * Keeps a map from window handles, counted up from 1, to Qt widgets.
 */
#include "platform/qt_window_registry.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace plat {

namespace {
std::map<WindowHandle, QPointer<QWidget>>& Registry() {
    static std::map<WindowHandle, QPointer<QWidget>> registry;
    return registry;
}
WindowHandle nextHandle = 1;
} // namespace

WindowHandle RegisterWidget(QWidget* widget) {
    WindowHandle handle = nextHandle++;
    Registry()[handle] = widget;
    return handle;
}

void UnregisterWidget(WindowHandle handle) {
    Registry().erase(handle);
}

// The QPointer clears itself when its widget is deleted, so a handle still registered then gives
// null.
QWidget* WidgetOf(WindowHandle handle) {
    auto it = Registry().find(handle);
    return it == Registry().end() ? nullptr : it->second.data();
}

} // namespace plat
