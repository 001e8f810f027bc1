// The program's own end of a session (a refused LU, a certificate not
// trusted), asked for while a read is being handed on: the reader stops at
// once, and the connection is closed and the reason shown once the read is
// done.
#pragma once

#include <functional>
#include <string>

// The first request of a read stands. Without 'report' the reason is shown
// in a message box after the close; with it, 'report' runs instead.
void RequestSessionEnd(const std::string& reason, std::function<void()> report = {});

// Set while a request waits; only the functions here change it. Read
// inline: the reader asks before every byte it hands on.
extern bool SessionEndPending;
inline bool SessionEndRequested() {
    return SessionEndPending;
}

struct SessionEndRequest {
    bool requested = false;
    std::string reason;
    std::function<void()> report;
};
// The request, cleared.
SessionEndRequest TakeSessionEndRequest();
