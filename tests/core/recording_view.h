// A terminal view that draws nothing and counts the beeps protocol code
// asked for; installed while it lives.
#pragma once

#include "core/terminal_view.h"

struct RecordingView final : SilentView {
    RecordingView() { SetTerminalView(this); }
    ~RecordingView() override { SetTerminalView(nullptr); }
    RecordingView(const RecordingView&) = delete;
    RecordingView& operator=(const RecordingView&) = delete;

    void Beep() override { ++beeps; }

    int beeps = 0;
};
