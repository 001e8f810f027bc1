// Connect, Disconnect, Wait and Quit: the commands that wait for the host.
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "net/secure_transport.h"
#include "platform/event_loop.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "script/script_internal.h"
#include "tn3270/inbound.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// "host", "host:port", "[v6]:port"; the port 23 unless given.
bool SplitHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
    port = 23;
    std::string portText;
    if (!text.empty() && text[0] == '[') {
        // For [::1]:992 close is 4, so host becomes ::1, the colon is at 5 and portText is 992.
        // With [::1] alone nothing follows the bracket and 23 stays.
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return false;
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return false;
            portText = text.substr(close + 2);
            if (portText.empty()) return false;
        }
    } else {
        const std::size_t colon = text.find(':');
        // Exactly one colon separates a port. Two or more mean a bare IPv6 address such as ::1,
        // taken whole as the host, so a port after such an address needs the bracket form.
        if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
            host = text.substr(0, colon);
            portText = text.substr(colon + 1);
            // An empty portText below means that no port was given, so a trailing colon as in
            // host: has to be refused here.
            if (portText.empty()) return false;
        } else {
            host = text;
        }
    }
    if (host.empty() || host.size() > 79) return false;
    if (!portText.empty()) {
        int value = 0;
        if (!ParseBoundedInt(portText, 1, 65535, value)) return false;
        port = static_cast<std::uint16_t>(value);
    }
    return true;
}

// The log lines added since 'mark' (a MessageLogAppendCount).
std::vector<std::string> LogLinesSince(unsigned long mark) {
    const unsigned long added = MessageLogAppendCount() - mark;
    const auto& lines = MessageLog.lines;
    // Appends are counted on their own, so more may have been added than lines now holds; the
    // smaller count keeps the start of the range inside it.
    const std::size_t count = std::min<std::size_t>(added, lines.size());
    return {lines.end() - static_cast<long>(count), lines.end()};
}

// Either sign is enough: a socket already open while the state still says NotConnected makes
// RunConnect refuse and gives RunDisconnect something to close.
bool Connected() {
    return MainWindow.ConnectionState != NotConnected || CurrentSocket != -1;
}

// The window's own connect when there is a window, so that its menus and
// clock follow; else the connection alone.
void OpenSession() {
    if (MainWindow.window != plat::NoWindow) {
        // Connect() looks at CurrentSocket right after this call, so the window has to have
        // handled the message by then; a posted message would come too late.
        plat::SendMessage(MainWindow.window, WM_AUTO_CONNECT);
        return;
    }
    MainWindow.BusyFlag = 1;
    CurrentSocket = OpenConnection(Settings.hostName, Settings.port);
    MainWindow.BusyFlag = 0;
}

// With TLS asked for, the connect is done once the session is secure: a
// certificate that is not trusted ends it, and so does the time limit.
void AwaitSecureSession() {
    if (Settings.security == Security::None) return;
    const bool settled = plat::DispatchUntil(
        [] { return !TransportSecuring() || MainWindow.ConnectionState == NotConnected; },
        plat::ConnectTimeLimit());
    if (!settled) SecureStartTimedOut();
}

// Shared by RunConnect and ConnectAtStart. The target goes through Settings, where OpenSession()
// reads it, and stays there after a failure.
bool Connect(const std::string& host, std::uint16_t port, std::vector<std::string>& reasons) {
    Settings.hostName = host;
    Settings.port = port;
    ScriptSession.operatorError = false;
    // All marks are taken before OpenSession(), since log lines and records can arrive while it
    // runs and would otherwise count as old.
    const unsigned long mark = MessageLogAppendCount();
    // The first screen is output, and the first that can hold an input field.
    MarkOutput();
    ScriptSession.connectMark = HostWriteCount();
    OpenSession();
    if (CurrentSocket != -1) AwaitSecureSession();
    if (CurrentSocket != -1) return true;
    // The log says it line by line (for a certificate: its subject, issuer,
    // dates and SHA-256 fingerprint); a message box would say it again.
    ScriptSession.notices.clear();
    reasons = LogLinesSince(mark);
    // RunConnect reports a failure by passing on the reasons one by one, so an empty list would
    // look like success.
    if (reasons.empty()) reasons.push_back("connection failed");
    return false;
}

enum class Condition { InputField, Output, Unlock, Disconnect, Mode3270 };

struct ConditionName {
    const char* name;
    Condition condition;
};

constexpr ConditionName Conditions[] = {
    {"InputField", Condition::InputField}, {"Output", Condition::Output},
    {"Unlock", Condition::Unlock},         {"Disconnect", Condition::Disconnect},
    {"3270Mode", Condition::Mode3270},
};

bool HasInputField() {
    // An unformatted screen has no fields, so input can go anywhere on it.
    if (!IsFormatted()) return true;
    // In a 3270 field attribute bit 0x20 means protected: 0x60 is passed over, 0x40 starts an
    // input field.
    for (int p = 0; p < Screen.ScreenSize; ++p)
        if (IsAttributePosition(p) && (Screen.AttrBuffer[static_cast<std::size_t>(p)] & 0x20) == 0)
            return true;
    return false;
}

bool Holds(Condition c) {
    const int state = MainWindow.ConnectionState;
    // Line mode has no keyboard lock to wait for, so a line-mode session counts as unlocked at
    // once.
    const bool unlocked = state == LineMode || (state == Mode3270 && !Screen.KeyboardLocked);
    switch (c) {
    case Condition::InputField:
        // The host's first write, not the empty screen of the switch to 3270.
        return state == Mode3270 && HostWriteCount() > ScriptSession.connectMark &&
               !Screen.KeyboardLocked && HasInputField();
    case Condition::Output:
        return NewOutput();
    case Condition::Unlock:
        return unlocked;
    case Condition::Disconnect:
        return state == NotConnected;
    case Condition::Mode3270:
        return state == Mode3270;
    }
    return false;
}

} // namespace

void RunConnect(const Arguments& args, ScriptAnswer& answer) {
    std::string host;
    std::uint16_t port = 23;
    if (!SplitHostPort(args[0], host, port))
        return Fail(answer, "Connect: HOST or HOST:PORT with a port from 1 to 65535");
    if (Connected()) return Fail(answer, "Already connected to " + Settings.hostName);
    const Clock::time_point start = Clock::now();
    std::vector<std::string> reasons;
    const bool connected = Connect(host, port, reasons);
    answer.seconds = SecondsSince(start);
    if (connected) return;
    for (const std::string& reason : reasons)
        Fail(answer, reason);
}

void RunDisconnect(const Arguments&, ScriptAnswer&) {
    ScriptSession.operatorError = false;
    if (!Connected()) return;
    CurrentSocket = CloseConnection(CurrentSocket);
    MessageLogAppend("Connection to host " + Settings.hostName + " closed");
    if (MainWindow.window != plat::NoWindow) plat::InvalidateWindow(MainWindow.window, true);
}

// Takes the condition alone or a time before it, as in Wait(5, Output), which is why the name is
// read from the back.
void RunWait(const Arguments& args, ScriptAnswer& answer) {
    double seconds = DefaultWaitSeconds;
    if (args.size() == 2) {
        char* end = nullptr;
        seconds = std::strtod(args[0].c_str(), &end);
        // *end catches trailing text such as the s in 5s. NaN passes both comparisons, so
        // isfinite() is what stops it.
        if (args[0].empty() || *end || !std::isfinite(seconds) || seconds <= 0 ||
            seconds > 86400)
            return Fail(answer, "Wait: the time is a number of seconds above 0, at most 86400");
    }
    const std::string& name = args.back();
    const ConditionName* wanted = nullptr;
    for (const ConditionName& c : Conditions)
        if (SameName(name, c.name)) wanted = &c;
    if (!wanted)
        return Fail(answer,
                    "Wait: InputField, Output, Unlock, Disconnect or 3270Mode, not " + name);
    const Condition condition = wanted->condition;
    // A refused key keeps the keyboard locked until Reset(): no wait ends that.
    if (ScriptSession.operatorError &&
        (condition == Condition::Unlock || condition == Condition::InputField))
        return Fail(answer, OperatorErrorText);
    const Clock::time_point start = Clock::now();
    // Only Disconnect can come true without a session.
    const auto ended = [condition] {
        return condition != Condition::Disconnect && MainWindow.ConnectionState == NotConnected;
    };
    // The wait also stops when the session is lost, rather than running out its time. 2.5 seconds
    // become 2500 ms, and the upper limit gives 86400000, which fits an int.
    const bool held = plat::DispatchUntil([&] { return Holds(condition) || ended(); },
                                          static_cast<int>(std::lround(seconds * 1000)));
    answer.seconds = SecondsSince(start);
    // held is also true when ended() alone stopped the wait, so the condition is asked again.
    if (held && Holds(condition)) {
        // Uses up the output found, so that the next Wait(Output) waits for something newer.
        if (condition == Condition::Output) MarkOutput();
        return;
    }
    if (ended()) return Fail(answer, "Not connected");
    char text[96];
    std::snprintf(text, sizeof text, "Wait(%s) timed out after %.3f seconds", wanted->name,
                  seconds);
    Fail(answer, text);
}

void RunQuit(const Arguments& args, ScriptAnswer& answer) {
    RunDisconnect(args, answer);
    answer.quit = true;
}

bool ConnectAtStart(std::vector<std::string>& reasons) {
    if (!IsYes(Settings.autoConnect)) return true;
    // Connect() gets a reference to Settings.hostName and assigns it to itself, which std::string
    // allows.
    return Connect(Settings.hostName, Settings.port, reasons);
}
