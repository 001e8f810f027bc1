/*
 * Keeps one pending request to end the session: the first reason and report stand until the
 * request is taken, which clears record and flag together.
 */
#include "core/session_end.h"

#include <utility>

bool SessionEndPending = false;

namespace {
SessionEndRequest pending;
} // namespace

void RequestSessionEnd(const std::string& reason, std::function<void()> report) {
    if (pending.requested) return;
    pending.requested = true;
    SessionEndPending = true;
    pending.reason = reason;
    pending.report = std::move(report);
}

SessionEndRequest TakeSessionEndRequest() {
    SessionEndRequest taken = std::move(pending);
    pending = SessionEndRequest{};
    SessionEndPending = false;
    return taken;
}
