#include "tn3270/protocol_state.h"

#include "core/key_refusal.h"

#include "core/code_tables.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/transparent.h"
#include "telnet/telnet_reader.h"

void ResetProtocolState() {
    ResetSettings();
    ResetMainWindowState();
    ResetMessageLog();
    ResetTelnet();
    ResetScreenModel();
    ResetKeyRefusal();
    RestoreBuiltInTables();
    ResetTransparent();
}
