/*
 * Serves the script protocol to one client at a time on a loopback port: Listen() watches the
 * listener, a connection starts a channel on its descriptor, and the channel's end frees the place
 * for the next client.
 */
#include "script/script_port.h"

#include "platform/descriptor_io.h"
#include "platform/event_loop.h"

#include <cstdio>

ScriptPort::~ScriptPort() {
    channel_.reset();
    plat::CloseDescriptor(client_);
    if (listener_ >= 0) plat::StopWatchingDescriptor(listener_);
    plat::CloseDescriptor(listener_);
}

bool ScriptPort::Listen(int port, std::string& error) {
    int actual = 0;
    listener_ = plat::ListenOnLoopback(port, actual, error);
    if (listener_ < 0) return false;
    plat::WatchDescriptor(listener_, [this] { OnClient(); });
    std::printf("mrx3270 script listening on 127.0.0.1 port %d\n", actual);
    std::fflush(stdout);
    return true;
}

void ScriptPort::OnClient() {
    const int fd = plat::AcceptClient(listener_);
    if (fd < 0) return;
    if (client_ >= 0) {
        plat::CloseDescriptor(fd); // one client at a time
        return;
    }
    client_ = fd;
    channel_ = std::make_unique<ScriptChannel>(fd, fd, [this] { EndClient(); }, quit_);
}

void ScriptPort::EndClient() {
    // The channel goes before its descriptor is closed; -1 then lets OnClient() accept again.
    channel_.reset();
    plat::CloseDescriptor(client_);
    client_ = -1;
}
