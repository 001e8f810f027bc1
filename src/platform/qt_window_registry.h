// Handles for the platform's widgets (main window, buttons, dialogs), so
// that the program can name them without seeing Qt. Inside the platform only.
#pragma once

#include "platform/win_types.h"

class QWidget;

namespace plat {

WindowHandle RegisterWidget(QWidget* widget);
void UnregisterWidget(WindowHandle handle);
QWidget* WidgetOf(WindowHandle handle);
// The Qt widget of the main window (its top-level frame), for parenting dialogs.
QWidget* MainWidget();

} // namespace plat
