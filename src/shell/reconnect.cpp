/*
 * Runs the waits between automatic connection attempts as a small state machine held in Reconnect.
 * A session closed by the host starts a timer, the timer's end posts WM_AUTO_CONNECT, and a failed
 * attempt starts the next, longer wait. The waiting flag stays set while the attempt runs, so its
 * failure can carry the cycle on.
 */
#include "shell/reconnect.h"

#include "core/message_log.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/window.h"
#include "resources/command_ids.h"

#include <algorithm>
#include <string>

ReconnectState Reconnect;

namespace {

// The wait after the one that just ended without a connection.
int NextWait(int seconds) {
    // From 0 the waits run 1, 2, 4, 8, 16, 32, then min(64, 60) = 60, and stay there.
    return seconds <= 0 ? FirstReconnectWaitSeconds
                        : std::min(seconds * 2, LongestReconnectWaitSeconds);
}

void StartWait(int seconds) {
    Reconnect.waiting = true;
    Reconnect.waitSeconds = seconds;
    plat::SetTimer(MainWindow.window, TIMER_RECONNECT, static_cast<unsigned>(seconds) * 1000U);
    // Close stops the waiting.
    plat::EnableMenuCommand(MainWindow.window, IDM_CLOSE, true);
    MessageLogAppend("Reconnecting to host " + Settings.hostName + " in " +
                     std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
                     " (Close stops)");
}

} // namespace

bool AutoReconnectOn() {
    return IsYes(Settings.autoReconnect);
}

void SessionClosedByHost() {
    if (!AutoReconnectOn() || Settings.hostName.empty()) return;
    StartWait(NextWait(Reconnect.waitSeconds));
}

void ConnectAttemptEnded(bool connected) {
    if (!Reconnect.waiting) return;
    if (connected) {
        // The length of the wait is kept: only SessionEstablished clears it. A host that accepts a
        // connection after an 8 second wait but closes it before a session is up gets 16 seconds
        // next.
        Reconnect.waiting = false;
        return;
    }
    StartWait(NextWait(Reconnect.waitSeconds));
}

void SessionEstablished() {
    Reconnect.waitSeconds = 0;
}

void ReconnectTimerFired() {
    // Stopped before the checks, so the timer ends even when no attempt follows.
    plat::KillTimer(MainWindow.window, TIMER_RECONNECT);
    if (!Reconnect.waiting || MainWindow.ConnectionState != NotConnected) return;
    plat::PostMessage(MainWindow.window, WM_AUTO_CONNECT);
}

void StopAutoReconnect() {
    if (!Reconnect.waiting) return;
    // With the flag down, an attempt still under way that fails later starts no new wait.
    Reconnect.waiting = false;
    plat::KillTimer(MainWindow.window, TIMER_RECONNECT);
    // StartWait enabled Close; while a connection exists or is being made, the command must stay
    // available.
    if (MainWindow.ConnectionState == NotConnected)
        plat::EnableMenuCommand(MainWindow.window, IDM_CLOSE, false);
    MessageLogAppend("Reconnecting stopped");
}

void ResetReconnect() {
    Reconnect = ReconnectState{};
}
