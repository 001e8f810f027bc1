/*
 * Returns the program-wide state to its starting point by calling the reset of one module after
 * another. The sequence runs straight through with no condition and no result, so a new piece of
 * global state needs its own call here.
 */
#include "tn3270/protocol_state.h"

#include "core/code_pages.h"
#include "core/code_tables.h"
#include "core/extended_attributes.h"
#include "core/key_refusal.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/session_end.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "hostprint/transparent.h"
#include "telnet/telnet_reader.h"
#include "telnet/tn3270e_session.h"

void ResetProtocolState() {
    ResetSettings();
    ResetMainWindowState();
    ResetMessageLog();
    ResetTelnet();
    ResetTn3270e();
    TakeSessionEndRequest();
    ResetScreenModel();
    ResetKeyRefusal();
    ResetCodePage();
    ResetExtendedState();
    ResetTerminalState();
    RestoreBuiltInTables();
    ResetTransparent();
}
