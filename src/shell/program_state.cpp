#include "shell/program_state.h"

#include "core/code_pages.h"
#include "hostprint/transparent.h"
#include "net/connection.h"
#include "shell/key_map.h"
#include "shell/key_routing.h"
#include "shell/layout.h"
#include "shell/main_window_state.h"
#include "shell/message_log.h"
#include "shell/selection.h"
#include "shell/settings.h"
#include "telnet/telnet_reader.h"
#include "tn3270/code_tables.h"
#include "tn3270/screen_model.h"

void ResetAllState() {
    ResetSettings();
    ResetMainWindowState();
    ResetMessageLog();
    ResetLayout();
    ResetConnection();
    ResetTelnet();
    ResetScreenModel();
    ResetCodePage();
    RestoreBuiltInTables();
    ResetSelection();
    ResetTransparent();
    ResetKeyRouting();
    ResetKeyMap();
}
