/*
 * Turns the configured terminal type into the row count it announces and, outside 3270 mode, into
 * the model that sizes the screen.
 */
#include "core/terminal_type.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"

int TerminalTypeRows(const std::string& termType) {
    if (MatchesWord(termType, "IBM-3278-3", 10)) return 32;
    if (MatchesWord(termType, "IBM-3278-4", 10)) return 43;
    return 24;
}

void FollowTerminalType() {
    if (MainWindow.ConnectionState == Mode3270) return;
    std::string type = Settings.termType;
    UseTerminalModel(ModelOfTermType(type));
}
