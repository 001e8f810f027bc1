// The main window and its children as the program sees them: a window
// procedure fed by messages, posted messages, timers, paint requests, menus,
// a scroll bar and push buttons.
#pragma once

#include "platform/menu_template.h"
#include "platform/win_types.h"

#include <string>

namespace plat {

struct MainWindowSpec {
    std::string className;
    std::string caption;
    int x = 0, y = 0, width = 0, height = 0; // outer size in pixels
    WindowProc proc = nullptr;
    const MenuTemplate* menu = nullptr;
    Colour background = 0;
};

// Creates the window; WM_CREATE reaches the procedure before this returns.
// Returns NoWindow when the window could not be created.
WindowHandle CreateMainWindow(const MainWindowSpec& spec);
void ShowMainWindow(WindowHandle window);
// A window whose top-left corner lies on no screen of the desktop (one saved
// on a monitor that has gone) is moved onto the nearest screen, whole.
void KeepWindowOnScreen(WindowHandle window);
void DestroyMainWindow(WindowHandle window);
bool IsWindowAlive(WindowHandle window);
// The colour the window is erased with (the class background).
void SetWindowBackground(WindowHandle window, Colour colour);

// Messages: posted ones are delivered in order from the event loop.
void PostMessage(WindowHandle window, unsigned message, WParam wParam = 0, LParam lParam = 0);
long SendMessage(WindowHandle window, unsigned message, WParam wParam = 0, LParam lParam = 0);
void PostQuitMessage(int exitCode);
bool QuitRequested();
int QuitCode();
void ResetQuitRequest();
// Runs until PostQuitMessage; returns its code.
int RunMessageLoop();
// Delivers everything that is pending now (posted messages, paints, timers
// that are due); returns without waiting. Used by nested waits and tests.
void ProcessPendingMessages();

// What the system does with a message the program does not handle: Alt+F4
// closes the window; everything else is ignored.
long DefWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// Timers by identifier; setting a running timer restarts it.
void SetTimer(WindowHandle window, unsigned id, unsigned milliseconds);
void KillTimer(WindowHandle window, unsigned id);
bool IsTimerRunning(WindowHandle window, unsigned id);

// Paint requests reach the procedure as WM_PAINT, coalesced.
void InvalidateWindow(WindowHandle window, bool erase = true);
void UpdateWindow(WindowHandle window); // delivers a pending WM_PAINT now

// Caption, geometry.
void SetWindowText(WindowHandle window, const std::string& text);
std::string GetWindowText(WindowHandle window);
bool IsIconic(WindowHandle window);
void SetIconic(WindowHandle window, bool minimised);
Rect GetClientRect(WindowHandle window); // left/top 0
Rect GetWindowRect(WindowHandle window); // screen coordinates, frame included
Point ClientToScreen(WindowHandle window, Point p);
// Moves and sizes the whole window (outer size, frame included).
void MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
void SetFocus(WindowHandle window);
bool HasFocus(WindowHandle window);

// The main window can be resized, maximised and made full screen.
inline constexpr int MinimumWindowWidth = 160;
inline constexpr int MinimumWindowHeight = 120;
enum class WindowMode { Normal, Maximised, FullScreen };
void SetWindowMode(WindowHandle window, WindowMode mode);
WindowMode GetWindowMode(WindowHandle window);
// Whether the user gave the normal window a size of their own (rather
// than the program fitting it to the font).
bool WindowSizedByUser(WindowHandle window);
void SetWindowSizedByUser(WindowHandle window, bool sized);
// The window's size without the window manager's frame, menu bar included.
Point GetInnerSize(WindowHandle window);
void SetInnerSize(WindowHandle window, int width, int height);
// The part of the screen the window stands on that windows may use
// (screen coordinates, without panels and docks).
Rect AvailableScreenArea(WindowHandle window);
// The origin of the program's drawing, mouse positions and push buttons
// inside the client area.
void SetContentOrigin(WindowHandle window, Point origin);
Point GetContentOrigin(WindowHandle window);
WindowHandle GetMainWindow();
// The window system's identifier of the window (0 without one), for tools
// that find the window by it.
unsigned long long NativeWindowId(WindowHandle window);

// Menu bar: items by command id, drop-downs as a whole by position.
void EnableMenuCommand(WindowHandle window, int commandId, bool enabled);
void EnableMenuPosition(WindowHandle window, int position, bool enabled);
bool IsMenuCommandEnabled(WindowHandle window, int commandId);
void SetMenuCommandText(WindowHandle window, int commandId, const std::string& text);
std::string GetMenuCommandText(WindowHandle window, int commandId);
bool IsMenuPositionEnabled(WindowHandle window, int position);
void DrawMenuBar(WindowHandle window);

// The vertical scroll bar at the window's right edge.
void ShowScrollBar(WindowHandle window, bool shown);
bool IsScrollBarShown(WindowHandle window);
void SetScrollRange(WindowHandle window, int minimum, int maximum);
void SetScrollPos(WindowHandle window, int position, bool redraw);
int GetScrollPos(WindowHandle window);

// Child push buttons send WM_COMMAND with their identifier to the main window.
WindowHandle CreatePushButton(WindowHandle parent, int commandId, const std::string& label, int x,
                              int y, int width, int height);
void DestroyChild(WindowHandle child);
int CountPushButtons(WindowHandle parent);

} // namespace plat
