// The main window procedure: every message of the program arrives here and
// goes to the part that handles it.
#include "shell/main_window.h"

#include "core/remembered_hosts.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "dialogs/dialogs.h"
#include "hostprint/graphics_picture.h"
#include "hostprint/transparent.h"
#include "net/connection.h"
#include "net/secure_transport.h"
#include "platform/caret.h"
#include "platform/help.h"
#include "platform/keyboard_state.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "shell/kept_screen.h"
#include "shell/key_map.h"
#include "shell/key_routing.h"
#include "shell/layout.h"
#include "shell/message_log.h"
#include "shell/reconnect.h"
#include "shell/render.h"
#include "shell/selection.h"
#include "shell/status_clock.h"
#include "shell/window_fit.h"

#include <cstdio>

namespace {

using namespace plat;

// Blocks read for one socket event at most while more keeps coming (64 KB).
constexpr int BlocksPerSocketEvent = 16;

// Connect starts this tick, and so does gaining the focus in 3270 mode; losing the focus, closing
// the window and ending a session stop it. OnTimer turns it into the status clock and the
// blinking.
void StartStatusTick() {
    SetTimer(MainWindow.window, TIMER_STATUS_TICK, StatusTickMs);
}
void StopStatusTick() {
    KillTimer(MainWindow.window, TIMER_STATUS_TICK);
}

bool AskCloseSession() {
    return MessageBox(MainWindow.window, LoadString(IDS_CLOSE_SESSION), WindowCaption,
                      MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Opens a session to the host in Settings. OpenConnection gives -1 on failure, and every later
// step tests CurrentSocket for that value.
void Connect() {
    // While the flag is set OnCommand swallows the menu commands except Close, so a second Connect
    // cannot begin inside this one, yet the user can still cancel the blocking call.
    MainWindow.BusyFlag = 1;
    CurrentSocket = OpenConnection(Settings.hostName, Settings.port);
    MainWindow.BusyFlag = 0;
    // A kept screen gives way to the new session's log.
    if (CurrentSocket != -1) LeaveKeptScreen();
    // Told of success and failure alike, unlike the steps that need an open socket.
    ConnectAttemptEnded(CurrentSocket != -1);
    // A session that opened goes first in the Host dialog's list.
    if (CurrentSocket != -1) {
        RememberedHost session;
        session.host = Settings.hostName;
        session.port = Settings.port;
        session.luName = Settings.luName;
        // A security setting other than Tls or StartTls is remembered as "none".
        session.security = Settings.security == Security::Tls        ? "tls"
                           : Settings.security == Security::StartTls ? "starttls"
                                                                     : "none";
        RememberHost(session, Settings.iniPath);
    }
    StartStatusTick();
}

// The common end of a session, whether the user or the host ends it. CurrentSocket takes over what
// CloseConnection returns, so the old socket number is not used again.
void EndSession() {
    CurrentSocket = CloseConnection(CurrentSocket);
    StopStatusTick();
    AfterSessionEnded();
}

void OnCreate(WindowHandle window) {
    // Stored before anything else because the timers and drawing in this program reach the window
    // through this global, not through a parameter.
    MainWindow.window = window;
    // Unlike the status tick, this timer depends on neither the focus nor a session, so a print
    // job is still finished in the background.
    SetTimer(window, TIMER_PRINT_TICK, StatusTickMs);
    MessageLog.LogTopLine = 0;
    ResetStatusLine();
    if (IniSwitchIsYes("DISABLESETUP")) EnableMenuPosition(window, SetupMenuPosition, false);
    SetWindowBackground(window, Settings.colours.background);
    // The font of an earlier creation is released first, or its handle would be lost when the new
    // one overwrites it.
    if (MainWindow.screenFont != NoFont) DeleteFontHandle(MainWindow.screenFont);
    MainWindow.screenFont = CreateFontFromLogFont(Settings.font);
    FitMainWindow();
}

// Minimized, the window only changes its caption, to the program name with the host or "not
// connected"; the layout stays as it was. Any other size fits the contents anew and puts the
// normal caption back.
void OnSize(WParam kind) {
    if (kind == SIZE_MINIMIZED) {
        const std::string caption = MainWindow.ConnectionState != NotConnected
                                        ? std::string(ProgramName) + " - " + Settings.hostName
                                        : std::string(ProgramName) + " - not connected";
        SetWindowText(MainWindow.window, caption);
        return;
    }
    FollowWindowSize();
    if (MainWindow.ConnectionState == Mode3270) {
        // The bars are built anew after FollowWindowSize, so that they are made for the new size
        // and not the old one.
        DestroyButtonBars();
        CreateButtonBars();
    }
    SetWindowText(MainWindow.window, WindowCaption);
}

void OnSetFocus() {
    // The blanks are as long as the words they replace, four for CAPS and three for NUM, so they
    // wipe an earlier indicator completely.
    SetStatusText(40, GetKeyState(VK_CAPITAL) != 0 ? "CAPS" : "    ");
    SetStatusText(45, GetKeyState(VK_NUMLOCK) != 0 ? "NUM" : "   ");
    CreateCaret(MainWindow.window, Screen.CellWidth, Screen.CellHeight);
    ShapeCaret();
    // CaretState is 0 without the focus, 1 once the caret is made and 2 when it has also been
    // placed and shown on the 3270 screen. In line mode PaintLineMode makes and places its own
    // caret.
    MainWindow.CaretState = 1;
    if (MainWindow.ConnectionState == Mode3270) {
        MainWindow.CaretState = 2;
        SetCaretPos(Screen.CaretX, Screen.CaretY);
        ShowCaret(MainWindow.window);
        StartStatusTick();
    }
}

void OnKillFocus() {
    MainWindow.CaretState = 0;
    DestroyCaret();
    StopStatusTick();
}

void OnPaint(WindowHandle window) {
    if (Screen.ScreenShown) {
        ShowScrollBar(window, false);
        // The caret is hidden while the cells beneath it are redrawn, and comes back at the
        // model's position once the picture has been drawn over the text.
        HideCaret(window);
        // Painting the 3270 screen is what lets menu commands through again after a read that
        // brought data; ReadOneBlock clears the flag itself only when nothing was read.
        MainWindow.BusyFlag = 0;
        PaintScreen(window);
        RedrawPicture();
        SetCaretPos(Screen.CaretX, Screen.CaretY);
        ShowCaret(window);
    } else {
        // The highlight belongs to the 3270 screen, which the log replaces.
        ClearSelection();
        PaintLineMode();
    }
    NameLogCommand();
}

void OnClose(WindowHandle window) {
    ReleasePrinterSetup();
    // A minimized window has no useful position, so the one saved earlier is kept. This must
    // happen before the window is destroyed.
    if (!IsIconic(window)) {
        const Rect r = GetWindowRect(window);
        WritePrivateProfileString(ProgramName, "windowleft", std::to_string(r.left).c_str(),
                                  Settings.iniPath);
        WritePrivateProfileString(ProgramName, "windowtop", std::to_string(r.top).c_str(),
                                  Settings.iniPath);
        SaveWindowPlacement();
    }
    if (MainWindow.ConnectionState != NotConnected) {
        StopStatusTick();
        // Cancel leaves the session and the window open: nothing below this line has run yet.
        if (!AskCloseSession()) return;
        // Messages can still arrive while the question is open, so the host may have ended the
        // session meanwhile. Testing again avoids ending it twice.
        if (MainWindow.ConnectionState != NotConnected || CurrentSocket != -1) EndSession();
        MessageLogAppend("Connection to host " + Settings.hostName + " closed");
    }
    FinishPrintJobNow();
    WinHelp(window, LoadString(IDS_HELP_FILE), HELP_QUIT, 0);
    const bool isMain = window == MainWindow.window;
    DestroyMainWindow(window);
    // Only the main window's end stops the message loop; another window that gets here is just
    // destroyed.
    if (isMain) {
        MainWindow.window = NoWindow;
        PostQuitMessage(0);
    }
}

void CloseCommand() {
    // Between the tries of a reconnection Close only stops the trying.
    if (Reconnect.waiting && MainWindow.ConnectionState == NotConnected) {
        StopAutoReconnect();
        return;
    }
    if (!AskCloseSession()) return;
    // Called off before the session ends, so that a close the user asked for is not followed by a
    // new try.
    StopAutoReconnect();
    EndSession();
    FinishPrintJobNow();
    if (IsYes(Settings.exitOnClose))
        PostMessage(MainWindow.window, WM_CLOSE);
    else
        InvalidateWindow(MainWindow.window, true);
}

// Returns false for identifiers that no table knows.
bool OnCommand(int id) {
    // Buttons are routed before the busy test below, so they reach RouteButton even while BusyFlag
    // holds back the menu.
    if (id >= IDB_CLEAR && id <= IDB_LAST) return RouteButton(id);
    // A host that never answers must not keep the user from ending the
    // session: Close always goes through. During the lookup or the connect
    // it cancels them at once, unasked: nothing has been said to the host.
    if (id == IDM_CLOSE && SocketCallBlocking()) {
        MessageLogAppend("Cancelled blocking call");
        CancelBlockingSocketCall();
        return true;
    }
    // Reports the command as handled although it is dropped, so it does not go on to
    // DefWindowProc. Exit is dropped here too.
    if (MainWindow.BusyFlag && id != IDM_CLOSE) return true;
    switch (id) {
    case IDM_CONNECT:
        if (RunHostDialog()) {
            StopAutoReconnect();
            Connect();
        }
        return true;
    case IDM_RECONNECT:
        // Needs a host name in Settings and no running session; otherwise the command does
        // nothing.
        if (MainWindow.ConnectionState == NotConnected && !Settings.hostName.empty()) {
            StopAutoReconnect();
            Connect();
        }
        return true;
    case IDM_FULL_SCREEN:
        ToggleFullScreen();
        return true;
    case IDM_SHOW_LOG:
        ToggleLogView();
        return true;
    case IDM_CLOSE:
        CloseCommand();
        return true;
    case IDM_EXIT:
        // Posted, so that OnClose does the asking, saving and ending after this command has
        // returned.
        PostMessage(MainWindow.window, WM_CLOSE);
        return true;
    case IDM_COPY:
    case IDM_COPY_ALL:
    case IDM_APPEND:
    case IDM_APPEND_ALL:
    case IDM_CLEAR:
    case IDM_PASTE:
    case IDM_PRINT:
    case IDM_SAVE_AS:
    case IDM_PRINT_SCREEN:
    case IDM_PRINTER:
        SelectionCommand(id);
        return true;
    case IDM_COLOURS:
        RunColoursDialog();
        return true;
    case IDM_FONTS:
        RunFontDialog();
        return true;
    case IDM_OPTIONS:
        RunOptionsDialog();
        return true;
    case IDM_HELP_INDEX:
        WinHelp(MainWindow.window, LoadString(IDS_HELP_FILE), HELP_INDEX, 0);
        return true;
    case IDM_KEYBOARD_MAPPING:
        ShowHelpText(MainWindow.window, KeyMappingPage(), "keymap");
        return true;
    case IDM_ABOUT:
        RunAboutDialog();
        return true;
    default:
        return false;
    }
}

void OnTimer(unsigned id) {
    if (id == TIMER_RECEIVE_WATCHDOG) {
        // The watchdog is meant to fire once, so it is stopped before it acts. If the blocking
        // call has returned by then, nothing is cancelled.
        KillTimer(MainWindow.window, TIMER_RECEIVE_WATCHDOG);
        if (SocketCallBlocking()) {
            MessageLogAppend("Timer cancelled blocking call");
            CancelBlockingSocketCall();
        }
    } else if (id == TIMER_STATUS_TICK) {
        DrawStatusClock();
        // The clock is drawn in every mode, but blinking needs the 3270 screen in view; over the
        // log there is nothing to blink.
        if (MainWindow.ConnectionState == Mode3270 && Screen.ScreenShown) BlinkTick();
    } else if (id == TIMER_PRINT_TICK) {
        FinishPrintJob();
    } else if (id == TIMER_RECONNECT) {
        ReconnectTimerFired();
    } else if (id == TIMER_SECURE_START) {
        KillTimer(MainWindow.window, TIMER_SECURE_START);
        SecureStartTimedOut();
    }
}

void ReadOneBlock() {
    if (ReadSocket(CurrentSocket) == 0)
        MainWindow.BusyFlag = 0;
    else
        InvalidateWindow(MainWindow.window, true);
    // Tested after the read, so a mode that the read itself has just changed already counts.
    if (MainWindow.ConnectionState == LineMode) EndOfLineModeRead();
}

// A host that sends faster than the screen shows fills block after block:
// they are read one after the other while more waits, each handed on as a
// read of its own, up to a share that keeps keys and paints coming between.
void OnSocketRead() {
    for (int block = 1;; ++block) {
        ReadOneBlock();
        // The count is tested first: after the 16th block the function returns without asking
        // whether more waits.
        if (block == BlocksPerSocketEvent || !MoreToReadAtOnce(CurrentSocket)) return;
    }
}

void OnSocketClosed(int error) {
    // When the user has already ended the session, the late close notice logs nothing and posts no
    // second WM_CLOSE.
    if (MainWindow.ConnectionState != NotConnected) {
        EndSessionClosedByHost(error);
        StopStatusTick();
        if (IsYes(Settings.exitOnClose)) {
            PostMessage(MainWindow.window, WM_CLOSE);
        } else {
            InvalidateWindow(MainWindow.window, true);
            SessionClosedByHost();
        }
    }
    ReadOneBlock();
}

} // namespace

// The log gets the pending text, then the closing line, then the reason; an orderly close with
// error 0 adds no reason. A second call returns at once, as the session is gone by then.
void EndSessionClosedByHost(int error) {
    if (MainWindow.ConnectionState == NotConnected) return;
    // The host's last words, sent without a line end, come first.
    if (MainWindow.ConnectionState == LineMode) {
        // Has to come before EndSession, while the mode is still LineMode and the line buffer
        // still holds the text.
        const std::string lastWords = TakePendingHostLine();
        if (!lastWords.empty()) MessageLogAppend(lastWords);
    }
    MessageLogAppend("Connection closed by host " + Settings.hostName);
    if (error == plat::WSAECONNRESET)
        MessageLogAppend("connection reset by host");
    else if (error != 0)
        LogWinsockError(error);
    EndSession();
    FinishPrintJobNow();
}

namespace {

long HandleMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

} // namespace

// Every message passes through here, so FollowConnectionState sees a change of state right after
// the handler that made it, and no handler needs to call it.
long WNDPROC(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    const long result = HandleMessage(window, message, wParam, lParam);
    FollowConnectionState();
    return result;
}

namespace {

// Returns 0 for what is handled. Only keys and commands that their router declines go to
// DefWindowProc; messages without a case are answered with 0.
long HandleMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_SIZE:
        OnSize(wParam);
        return 0;
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus();
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_CLOSE:
        OnClose(window);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
        if (!RouteKey(message, wParam, lParam))
            return DefWindowProc(window, message, wParam, lParam);
        return 0;
    case WM_COMMAND:
        // The identifier is the low 16 bits of wParam: 0x00010064 gives 0x0064, command 100.
        if (!OnCommand(static_cast<int>(wParam & 0xFFFF)))
            return DefWindowProc(window, message, wParam, lParam);
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<unsigned>(wParam));
        return 0;
    case WM_VSCROLL:
        ScrollLineMode(wParam, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SelectionMouse(message, wParam, lParam);
        return 0;
    case WM_SOCKET_NOTIFY:
        // The low word names the event, the high word the error: with Winsock's numbers 0x27460020
        // is FD_CLOSE (0x20) with 10054, a reset connection. The work is posted as a message of
        // its own, so it runs after this notification has returned.
        if (LowWord(lParam) == FD_READ) PostMessage(window, WM_SOCKET_READ);
        if (LowWord(lParam) == FD_CLOSE)
            PostMessage(window, WM_SOCKET_CLOSED, static_cast<WParam>(HighWord(lParam)));
        return 0;
    case WM_SOCKET_READ:
        OnSocketRead();
        return 0;
    case WM_SOCKET_CLOSED:
        OnSocketClosed(static_cast<int>(wParam));
        return 0;
    case WM_AUTO_CONNECT:
        // Connects straight to the host in Settings, without the dialog and without calling off a
        // reconnection as the menu commands do.
        Connect();
        return 0;
    case WM_LINE_CHAR:
        LineEditorChar(static_cast<unsigned>(wParam));
        return 0;
    default:
        return 0;
    }
}

} // namespace
