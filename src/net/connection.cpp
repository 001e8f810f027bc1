// Opening and closing the session's one TCP connection.
#include "net/connection.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_type.h"
#include "core/terminal_view.h"
#include "platform/caret.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "telnet/telnet_reader.h"

#include <cstdio>
#include <vector>

namespace {

// Room of the caption, as the window has always had it.
constexpr std::size_t CaptionRoom = 79;

// The dotted text of the last resolved or connected address.
std::string lastDottedAddress;

void Log(const char* format, const std::string& a, const std::string& b) {
    char text[256];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    MessageLogAppend(text);
}

void LogWithPort(const char* format, const std::string& a, unsigned port) {
    char text[256];
    std::snprintf(text, sizeof text, format, a.c_str(), port);
    MessageLogAppend(text);
}

void LogHostEntryFailure(const std::string& host) {
    char text[256];
    std::snprintf(text, sizeof text, "can't get \"%s\" host entry", host.c_str());
    MessageLogAppend(text);
}

void LogLastError() {
    LogWinsockError(plat::LastSocketError());
}

void EnterLineModeMenus() {
    const plat::WindowHandle w = MainWindow.window;
    plat::EnableMenuCommand(w, IDM_CONNECT, false);
    plat::EnableMenuCommand(w, IDM_EXIT, false);
    plat::EnableMenuCommand(w, IDM_CLOSE, true);
    plat::DrawMenuBar(w);
}

// A screen kept after its session can still be copied and printed.
void NoSessionMenus(bool screenKept) {
    const plat::WindowHandle w = MainWindow.window;
    plat::EnableMenuCommand(w, IDM_CONNECT, true);
    plat::EnableMenuCommand(w, IDM_EXIT, true);
    plat::EnableMenuCommand(w, IDM_CLOSE, false);
    plat::EnableMenuPosition(w, EditMenuPosition, screenKept);
    plat::EnableMenuCommand(w, IDM_PRINT_SCREEN,
                            screenKept && !IniSwitchIsYes("DISABLEPRINTSCREEN"));
    plat::DrawMenuBar(w);
}

} // namespace

int ConnectSocket(const std::string& host, std::uint16_t port) {
    plat::SocketAddress remote;
    remote.family = plat::AddressFamilyInet;
    remote.port = plat::HostToNetworkShort(port);

    const plat::SocketHandle s = plat::CreateStreamSocket();
    if (s == plat::InvalidSocket) {
        MessageLogAppend("can't create socket");
        LogLastError();
        return -1;
    }
    if (!plat::ParseDottedAddress(host, remote.address)) {
        std::vector<std::uint32_t> addresses;
        if (plat::LookupHostAddresses(host, addresses) != 0) {
            LogLastError();
            LogHostEntryFailure(host);
            plat::CloseSocket(s);
            return -1;
        }
        lastDottedAddress = plat::DottedText(addresses.front());
        Log("Connecting to host %s at address %s", host, lastDottedAddress);
        if (!plat::ParseDottedAddress(lastDottedAddress, remote.address)) {
            LogHostEntryFailure(host);
            plat::CloseSocket(s);
            return -1;
        }
    }
    if (plat::ConnectStreamSocket(s, remote) != 0) {
        LogWithPort("Can't connect to %s port %d", host, port);
        LogLastError();
        plat::CloseSocket(s);
        return -1;
    }
    lastDottedAddress = plat::DottedText(remote.address);
    LogWithPort("Connected to %s port %u", lastDottedAddress, port);
    return s;
}

int OpenConnection(const std::string& host, std::uint16_t port) {
    const int s = ConnectSocket(host, port);
    if (s == -1) {
        MessageLogAppend("connection failed");
        return -1;
    }
    plat::SocketAddress local;
    if (plat::GetSocketName(s, local) != 0) {
        MessageLogAppend("getsockname error");
        LogLastError();
        CloseConnection(s);
        return -1;
    }
    LogWithPort("from %s port %u", plat::DottedText(local.address),
                plat::NetworkToHostShort(local.port));

    MessageLog.LinePendingLength = 0;
    MessageLog.LineInputLength = -1;
    MainWindow.ConnectionState = LineMode;
    Screen.TypeAheadQueue = TypeAheadQueueState{};

    EnterLineModeMenus();
    WindowCaption = LoadString(IDS_SHORT_TITLE) + " - " + host;
    if (WindowCaption.size() > CaptionRoom) WindowCaption.resize(CaptionRoom);
    plat::SetWindowText(MainWindow.window, WindowCaption);

    if (plat::AsyncSelect(s, MainWindow.window, WM_SOCKET_NOTIFY, FD_READ | FD_CLOSE) != 0)
        LogLastError();
    return s;
}

int CloseConnection(int socket) {
    if (socket == -1) return -1;
    if (plat::BlockingCallInProgress()) {
        MessageLogAppend("Cancelled blocking call");
        plat::CancelBlockingCall();
    }
    // A socket the host has already reset is not connected: nothing to report.
    if (plat::ShutdownSocket(socket, plat::SD_BOTH) != 0 &&
        plat::LastSocketError() != plat::WSAENOTCONN)
        LogLastError();
    if (plat::CloseSocket(socket) != 0) {
        LogLastError();
        return socket;
    }
    MainWindow.BusyFlag = 0;
    TelnetOptions = TelnetOptionFlags{};
    ResetTelnetReaderState();
    Screen.SendLength = 0;
    // The last 3270 screen stays, read-only, with its geometry, until the
    // next connection or until the user turns to the log.
    const bool keep = MainWindow.ConnectionState == Mode3270;
    if (!keep) Screen.ScreenShown = 0;

    if (MainWindow.ConnectionState == NotConnected) return -1;
    MainWindow.ConnectionState = NotConnected;
    MainWindow.ScreenKept = keep ? 1 : 0;
    if (!keep) FollowTerminalType();
    NoSessionMenus(keep);
    WindowCaption = LoadString(IDS_SHORT_TITLE);
    plat::SetWindowText(MainWindow.window, WindowCaption);
    plat::HideCaret(MainWindow.window);
    View().DestroyButtonBars();
    return -1;
}

void ResetConnection() {
    // A descriptor a test put there is the test's own to close.
    if (CurrentSocket != -1 && plat::OwnsSocket(CurrentSocket)) plat::CloseSocket(CurrentSocket);
    CurrentSocket = -1;
    lastDottedAddress.clear();
    ResetSocketIo();
}
