// The last 3270 screen after its session: on view, read-only and marked
// "Disconnected", selectable, copyable, printable and savable, until a new
// connection or until the user turns to the log.
#pragma once

// Called after every close of the connection: the menus and the window
// follow what the close kept.
void AfterSessionEnded();
// The kept screen gives way to the log (a new connection, the log command).
void LeaveKeptScreen();
// The log command: between the 3270 screen and the log.
void ToggleLogView();
// The log command's name says where it leads.
void NameLogCommand();
// After each message: a session that the protocol floors closed on their
// own (a refused LU, a failed TLS start) is followed as one the shell closed.
void FollowConnectionState();
void ResetKeptScreen();
