/*
 * Keeps one unowned pointer, null at start, shared by both functions.
 */
#include "core/host_link.h"

namespace {
HostLink* installed = nullptr;
}

HostLink* InstalledHostLink() {
    return installed;
}

void SetHostLink(HostLink* link) {
    installed = link;
}
