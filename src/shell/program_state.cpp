/*
 * Calls each subsystem's reset function in turn, protocol state first, and installs the window
 * view last, after all those resets have run; it keeps no state of its own.
 */
#include "shell/program_state.h"

#include "net/connection.h"
#include "shell/key_map.h"
#include "shell/kept_screen.h"
#include "shell/key_routing.h"
#include "shell/layout.h"
#include "shell/message_log.h"
#include "shell/selection.h"
#include "shell/status_row.h"
#include "shell/window_fit.h"
#include "shell/window_view.h"
#include "tn3270/protocol_state.h"

void ResetAllState() {
    ResetProtocolState();
    ResetLineEditor();
    ResetLayout();
    ResetWindowFit();
    ResetStatusRow();
    ResetKeptScreen();
    ResetConnection();
    ResetSelection();
    ResetKeyRouting();
    ResetKeyMap();
    InstallWindowView();
}
