#include "core/session_end.h"

#include <utility>

namespace {
SessionEndRequest pending;
} // namespace

void RequestSessionEnd(const std::string& reason, std::function<void()> report) {
    if (pending.requested) return;
    pending.requested = true;
    pending.reason = reason;
    pending.report = std::move(report);
}

bool SessionEndRequested() {
    return pending.requested;
}

SessionEndRequest TakeSessionEndRequest() {
    SessionEndRequest taken = std::move(pending);
    pending = SessionEndRequest{};
    return taken;
}
