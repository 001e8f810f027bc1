// Carrying out the program's own end of a session once a read is done.
#include "net/connection.h"

#include "core/session.h"
#include "core/session_end.h"
#include "core/settings.h"
#include "platform/message_box.h"

void FinishRequestedSessionEnd() {
    if (!SessionEndRequested()) return;
    const SessionEndRequest request = TakeSessionEndRequest();
    CurrentSocket = CloseConnection(CurrentSocket);
    if (request.report)
        request.report();
    else
        plat::MessageBox(MainWindow.window, "The session ends: " + request.reason + ".",
                         WindowCaption, plat::MB_OK | plat::MB_ICONHAND);
}
