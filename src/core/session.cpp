/*
 * Holds the one shared window and session record and restores its defaults.
 */
#include "core/session.h"

MainWindowState MainWindow;

void ResetMainWindowState() {
    MainWindow = MainWindowState{};
}
