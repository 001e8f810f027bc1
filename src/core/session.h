// The session's state flags, shared by every floor: the connection state,
// the busy flag and the caret's state. The window and font handles are
// opaque here; only the shell draws with them.
#pragma once

#include "platform/drawing.h"
#include "platform/win_types.h"

#include <string>

enum ConnectionStateValue : int { NotConnected = 0, LineMode = 1, Mode3270 = 2 };

struct MainWindowState {
    plat::WindowHandle window = plat::NoWindow;
    int ConnectionState = NotConnected;
    int BusyFlag = 0;
    int CaretState = 0; // 0 no caret, 1 created, 2 shown on the 3270 screen
    plat::FontHandle screenFont = plat::NoFont;
    // The last 3270 screen stays on view, read-only, after its session ended.
    int ScreenKept = 0;
};

extern MainWindowState MainWindow;

// Private messages posted to the main window.
enum PrivateMessage : unsigned {
    WM_SOCKET_NOTIFY = 1024,
    WM_SOCKET_READ = 1026,
    WM_SOCKET_CLOSED = 1027,
    WM_AUTO_CONNECT = 1028,
    WM_LINE_CHAR = 1029,
};

// The print tick runs for the window's whole life: a print job's countdown
// goes on without the focus and without a connection.
enum TimerId : unsigned {
    TIMER_RECEIVE_WATCHDOG = 10,
    TIMER_STATUS_TICK = 20,
    TIMER_PRINT_TICK = 30,
    TIMER_SECURE_START = 40, // START_TLS and the TLS handshake must end in time
    TIMER_RECONNECT = 50,
};
inline constexpr unsigned ReceiveWatchdogMs = 30000;
inline constexpr unsigned StatusTickMs = 1000;

// Socket events in the low word of WM_SOCKET_NOTIFY's lParam.
enum SocketEvent : unsigned { FD_READ = 1, FD_CLOSE = 32 };

// Fresh session state for a new run (and for each test).
void ResetMainWindowState();
