/*
 * Derives the row count from the configured terminal type, 24 unless IBM-3278-3 or IBM-3278-4
 * matches, and leaves a 3270 screen's size alone.
 */
#include "shell/terminal_type.h"

#include "shell/main_window_state.h"
#include "shell/settings.h"
#include "tn3270/screen_model.h"

int TerminalTypeRows(const std::string& termType) {
    if (MatchesWord(termType, "IBM-3278-3", 10)) return 32;
    if (MatchesWord(termType, "IBM-3278-4", 10)) return 43;
    return 24;
}

void FollowTerminalType() {
    if (MainWindow.ConnectionState == Mode3270) return;
    SetScreenGeometry(TerminalTypeRows(Settings.termType));
}
