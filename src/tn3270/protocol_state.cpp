#include "tn3270/protocol_state.h"

#include "core/code_tables.h"
#include "core/extended_attributes.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "hostprint/transparent.h"
#include "telnet/telnet_reader.h"

void ResetProtocolState() {
    ResetSettings();
    ResetMainWindowState();
    ResetMessageLog();
    ResetTelnet();
    ResetScreenModel();
    ResetExtendedState();
    ResetTerminalState();
    RestoreBuiltInTables();
    ResetTransparent();
}
