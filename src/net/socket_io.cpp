// Reading and sending on the session's socket, and the socket layer's start.
#include "net/connection.h"

#include "core/message_log.h"
#include "core/session.h"
#include "net/secure_transport.h"
#include "net/socket_events.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "telnet/telnet_reader.h"

#include <array>
#include <vector>

namespace {

// One byte more than a block: the Telnet reader looks one byte past a line
// end and must find 0 there at the end of the block.
std::array<std::uint8_t, ReceiveBlockSize + 1> receiveBuffer{};

// A read that starts while the previous one is still being handed on (a
// handler running a nested message loop) would overwrite its block; it is
// put off until the first one is done.
bool readInProgress = false;
bool readPutOff = false;
// A run of reads, each of a full block, on one socket: the socket may well
// have more. Bytes the socket was last seen to hold and not yet read are
// sure to be there still (nothing else reads them), so the socket is asked
// again only once they are used up.
struct ReadRun {
    int socket = -1;
    bool lastFilled = false;
    int knownWaiting = 0;
};
ReadRun run;

std::string layerDescription;

} // namespace

int ReadSocket(int socket) {
    if (socket == -1) return -1;
    if (!run.lastFilled || run.socket != socket) run = ReadRun{socket};
    run.lastFilled = false;
    if (readInProgress) {
        readPutOff = true;
        return -1;
    }
    plat::SetTimer(MainWindow.window, TIMER_RECEIVE_WATCHDOG, ReceiveWatchdogMs);
    const int n = plat::ReceiveSocket(socket, receiveBuffer.data(), ReceiveBlockSize);
    if (n >= 0) {
        plat::KillTimer(MainWindow.window, TIMER_RECEIVE_WATCHDOG);
        run.knownWaiting = n < run.knownWaiting ? run.knownWaiting - n : 0;
        receiveBuffer[static_cast<std::size_t>(n)] = 0;
        readInProgress = true;
        TransportReceived(socket, receiveBuffer.data(), n);
        readInProgress = false;
        FinishRequestedSessionEnd();
        if (CurrentSocket == -1) return 0;
        if (readPutOff) {
            readPutOff = false;
            SocketEvents().ReadAgainLater();
            return 0;
        }
        run.lastFilled = n == ReceiveBlockSize;
        return 0;
    }
    const int error = plat::LastSocketError();
    if (error == plat::WSAEWOULDBLOCK || error == plat::WSAEINPROGRESS) return -1;
    MessageLogAppend("Error Reading Socket");
    LogWinsockError(error);
    plat::KillTimer(MainWindow.window, TIMER_RECEIVE_WATCHDOG);
    return -1;
}

bool MoreToReadAtOnce(int socket) {
    if (!run.lastFilled || socket == -1 || socket != run.socket || socket != CurrentSocket ||
        readInProgress)
        return false;
    if (run.knownWaiting == 0) run.knownWaiting = plat::UnreadByteCount(socket);
    return run.knownWaiting > 0;
}

void EndReadRun() {
    run = ReadRun{};
}

void ReportLocalHost() {
    MessageLogAppend("Description: " + layerDescription);
    std::string name;
    if (plat::GetLocalHostName(name) != 0) return;
    MessageLogAppend("local hostname: " + name);
    std::vector<std::uint32_t> addresses;
    if (plat::LookupHostAddresses(name, addresses) != 0) return;
    for (std::uint32_t address : addresses)
        MessageLogAppend("local address: " + plat::DottedText(address));
}

int StartSockets() {
    return plat::StartSocketLayer(layerDescription);
}

void CleanupSockets() {
    plat::StopSocketLayer();
}

bool SocketCallBlocking() {
    return plat::BlockingCallInProgress();
}

void CancelBlockingSocketCall() {
    plat::CancelBlockingCall();
}

void ResetSocketIo() {
    readInProgress = false;
    readPutOff = false;
    EndReadRun();
}
