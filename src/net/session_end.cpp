// The program's own end of a session, requested while a read is handed on
// and carried out once it is done.
#include "net/connection.h"

#include "platform/message_box.h"
#include "shell/main_window_state.h"
#include "shell/settings.h"

#include <utility>

namespace {

bool requested = false;
std::function<void()> report;

} // namespace

void RequestSessionEnd(std::function<void()> afterClose) {
    if (requested) return; // the first reason stands
    requested = true;
    report = std::move(afterClose);
}

void EndSessionByClient(const std::string& reason) {
    RequestSessionEnd([reason] {
        plat::MessageBox(MainWindow.window, "The session ends: " + reason + ".", WindowCaption,
                         plat::MB_OK | plat::MB_ICONHAND);
    });
}

bool SessionEndRequested() {
    return requested;
}

void FinishRequestedSessionEnd() {
    if (!requested) return;
    requested = false;
    std::function<void()> run = std::move(report);
    report = nullptr;
    CurrentSocket = CloseConnection(CurrentSocket);
    if (run) run();
}
