// Opening and closing the session's one TCP connection.
#include "net/connection.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_type.h"
#include "core/terminal_view.h"
#include "net/secure_transport.h"
#include "net/socket_events.h"
#include "platform/caret.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "telnet/telnet_reader.h"
#include "telnet/tn3270e_session.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Room of the caption, as the window has always had it.
constexpr std::size_t CaptionRoom = 79;

// Columns 0 to 15 of the status row: "TLS" and the LU name of the session.
constexpr const char* SessionStatusBlank = "                ";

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

namespace {

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

} // namespace

int ConnectAddresses(const std::string& host, std::uint16_t port,
                     const std::vector<plat::Endpoint>& endpoints, bool logEach,
                     std::chrono::steady_clock::time_point deadline) {
    for (const plat::Endpoint& endpoint : endpoints) {
        if (logEach) Log("Connecting to host %s at address %s", host, endpoint.text);
        const plat::SocketHandle s = plat::CreateStreamSocketFor(endpoint.family);
        if (s == plat::InvalidSocket) {
            MessageLogAppend("can't create socket");
            LogLastError();
            continue;
        }
        const int left = MillisecondsUntil(deadline);
        if (left == 0) plat::SetLastSocketError(plat::WSAETIMEDOUT);
        if (left == 0 || plat::ConnectEndpoint(s, endpoint, left) != 0) {
            const int error = plat::LastSocketError();
            LogWithPort("Can't connect to %s port %d", host, port);
            LogWinsockError(error);
            plat::CloseSocket(s);
            // A cancel or the time limit ends the attempts; a refusal tries the next address.
            if (error == plat::WSAEINTR || error == plat::WSAETIMEDOUT) return -1;
            continue;
        }
        lastDottedAddress = endpoint.text;
        LogWithPort("Connected to %s port %u", lastDottedAddress, port);
        return s;
    }
    return -1;
}

// Every address of the host in the resolver's order until one connects;
// the lookup and the connects share the time limit.
int ConnectSocket(const std::string& host, std::uint16_t port) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(plat::ConnectTimeLimit());
    std::vector<plat::Endpoint> endpoints(1);
    const bool literal = plat::ParseAddressLiteral(host, port, endpoints[0]);
    if (!literal &&
        plat::LookupEndpoints(host, port, endpoints, MillisecondsUntil(deadline)) != 0) {
        LogLastError();
        LogHostEntryFailure(host);
        return -1;
    }
    return ConnectAddresses(host, port, endpoints, !literal, deadline);
}

int OpenConnection(const std::string& host, std::uint16_t port) {
    // Close stays usable while the lookup and the connect run: it cancels them.
    MessageLogAppend("Connecting to host...");
    plat::EnableMenuCommand(MainWindow.window, IDM_CLOSE, true);
    plat::DrawMenuBar(MainWindow.window);
    const int s = ConnectSocket(host, port);
    if (s == -1) {
        plat::EnableMenuCommand(MainWindow.window, IDM_CLOSE, false);
        plat::DrawMenuBar(MainWindow.window);
        MessageLogAppend("connection failed");
        return -1;
    }
    std::string localText;
    std::uint16_t localPort = 0;
    if (plat::GetLocalEndpoint(s, localText, localPort) != 0) {
        MessageLogAppend("getsockname error");
        LogLastError();
        CloseConnection(s);
        return -1;
    }
    LogWithPort("from %s port %u", localText, localPort);

    MessageLog.LinePendingLength = 0;
    MessageLog.LineInputLength = -1;
    MainWindow.ConnectionState = LineMode;
    Screen.TypeAheadQueue = TypeAheadQueueState{};

    EnterLineModeMenus();
    WindowCaption = LoadString(IDS_SHORT_TITLE) + " - " + host;
    if (WindowCaption.size() > CaptionRoom) WindowCaption.resize(CaptionRoom);
    plat::SetWindowText(MainWindow.window, WindowCaption);

    Tn3270eWish wish;
    wish.enabled = Settings.tn3270e;
    wish.deviceType = Tn3270eDeviceType(Settings.termType);
    wish.luName = Settings.luName;
    SetTn3270eWish(wish);
    TransportSettings transport;
    transport.security = Settings.security;
    transport.host = host;
    transport.port = port;
    transport.caFile = Settings.caFile;
    transport.certFile = Settings.certFile;
    transport.keyFile = Settings.keyFile;
    transport.iniPath = Settings.iniPath;
    BeginTransport(s, transport);

    if (SocketEvents().Watch(s) != 0) LogLastError();
    return s;
}

int CloseConnection(int socket) {
    if (socket == -1) return -1;
    if (plat::BlockingCallInProgress()) {
        MessageLogAppend("Cancelled blocking call");
        plat::CancelBlockingCall();
    }
    EndTransport(socket);
    // A socket the host has already reset is not connected: nothing to report.
    if (plat::ShutdownSocket(socket, plat::SD_BOTH) != 0 &&
        plat::LastSocketError() != plat::WSAENOTCONN)
        LogLastError();
    EndReadRun();
    if (plat::CloseSocket(socket) != 0) {
        LogLastError();
        return socket;
    }
    MainWindow.BusyFlag = 0;
    TelnetOptions = TelnetOptionFlags{};
    ResetTelnetReaderState();
    ResetTn3270e();
    SetStatusText(0, SessionStatusBlank);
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
    EndTransport(-1);
    ResetSocketIo();
}
