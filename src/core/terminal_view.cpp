/*
 * Keeps one view pointer that is never null, so callers need no check.
 */
#include "core/terminal_view.h"

namespace {

SilentView silent;
TerminalView* current = &silent;

} // namespace

TerminalView& View() {
    return *current;
}

void SetTerminalView(TerminalView* view) {
    current = view ? view : &silent;
}
