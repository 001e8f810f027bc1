/*
 * Builds the status line from the global screen, connection and terminal state together with the
 * StatusInputs of the caller. ScriptStatusLine gathers the fields from small helpers that only
 * read this state, so it can be called at any time without changing the session.
 */
#include "script/status_line.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "tn3270/editing_fields.h"

#include <cstdio>

namespace {

// An operator error outranks the rest, even on an unlocked keyboard.
char KeyboardField(const StatusInputs& in) {
    if (in.operatorError) return 'E';
    const int state = MainWindow.ConnectionState;
    if (state == LineMode || (state == Mode3270 && !Screen.KeyboardLocked)) return 'U';
    return 'L';
}

bool Formatted() {
    return MainWindow.ConnectionState == Mode3270 && IsFormatted();
}

char FieldAtCursor() {
    // Without this test the field lookup below would run on a screen that has no fields.
    if (!Formatted()) return 'U';
    const int cursor = Screen.CursorAddress;
    // The cell holding the attribute itself cannot be typed into and counts as protected.
    if (IsAttributePosition(cursor)) return 'P';
    const int attribute = FieldAttributeOf(cursor);
    return FieldIsProtected(attribute) ? 'P' : 'U';
}

char ModeField() {
    switch (MainWindow.ConnectionState) {
    case Mode3270:
        return 'I';
    case LineMode:
        return 'L';
    default:
        return 'N';
    }
}

} // namespace

int ModelNumber() {
    const std::string& type = Terminal.model.name;
    // IBM-3278-2 ... IBM-3279-5-E: the digit after the second hyphen.
    if (type.size() >= 10 && type.compare(0, 7, "IBM-327") == 0 && type[9] >= '2' &&
        type[9] <= '5')
        return type[9] - '0';
    // IBM-DYNAMIC: the model whose size comes closest to its alternate size.
    const TerminalModel& m = Terminal.model;
    // Width is tested before rows: a wide screen of 27 rows would otherwise come out as model 2.
    if (m.alternateColumns > DefaultColumns) return 5;
    return m.alternateRows >= 43 ? 4 : m.alternateRows >= 32 ? 3 : 2;
}

std::string ScriptStatusLine(const StatusInputs& in) {
    // The columns are a divisor below, so a screen without a size yet is taken as 80 wide.
    const int columns = Screen.ScreenColumns > 0 ? Screen.ScreenColumns : 80;
    const std::string connection = MainWindow.ConnectionState != NotConnected && !in.host.empty()
                                       ? "C(" + in.host + ")"
                                       : "N";
    char seconds[32] = "-";
    // A measured time of 0 is printed as "0.000"; only a negative one leaves the hyphen.
    if (in.seconds >= 0) std::snprintf(seconds, sizeof seconds, "%.3f", in.seconds);
    char text[512];
    std::snprintf(text, sizeof text, "%c %c %c %s %c %d %d %d %d %d 0x%llx %s", KeyboardField(in),
                  Formatted() ? 'F' : 'U', FieldAtCursor(), connection.c_str(), ModeField(),
                  ModelNumber(), Screen.ScreenRows, columns, Screen.CursorAddress / columns,
                  Screen.CursorAddress % columns, in.windowId, seconds);
    return text;
}
