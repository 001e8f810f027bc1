// Connecting again to the same host, port and session settings: at once by
// the Reconnect command, or by itself after a host closed the session when
// the AUTORECONNECT option is on, with waits of 1, 2, 4 ... up to 60
// seconds between the tries. Close stops the waiting.
#pragma once

inline constexpr int FirstReconnectWaitSeconds = 1;
inline constexpr int LongestReconnectWaitSeconds = 60;

struct ReconnectState {
    bool waiting = false;
    int waitSeconds = 0; // the wait now running, or the last one
};
extern ReconnectState Reconnect;

// The host closed the session: the waiting starts when the option is on.
void SessionClosedByHost();
// A connection attempt ended: a failed automatic try waits longer.
void ConnectAttemptEnded(bool connected);
// A 3270 session came up: the next waiting starts short again.
void SessionEstablished();
// The wait is over: the next try.
void ReconnectTimerFired();
void StopAutoReconnect();
bool AutoReconnectOn();
void ResetReconnect();
