/*
 * Carries a session's received bytes to the Telnet reader and its outgoing bytes to the socket,
 * either unchanged or through a TLS channel. BeginTransport picks the starting stage,
 * TransportReceived routes each block by the current stage, and SecureSend is the installed sender
 * while TLS is wanted. With START_TLS the gate reads the bytes first; StartTls then creates the
 * channel that Decrypt feeds. All of this shares one transport state, so BeginTransport must run
 * before the first block arrives, and EndTransport clears it.
 */
#include "net/secure_transport.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/session_end.h"
#include "core/settings.h"
#include "net/connection.h"
#include "net/start_tls_gate.h"
#include "net/tls_channel.h"
#include "net/trusted_certificates.h"
#include "platform/message_box.h"
#include "platform/passphrase.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "telnet/telnet_reader.h"

#include <array>
#include <memory>
#include <vector>

namespace {

// Security::Tls starts at Handshake, Security::StartTls at AwaitStartTls. In Ended, received bytes
// are dropped and SecureSend refuses to send, until the state is reset.
enum class Stage : std::uint8_t { Plain, AwaitStartTls, Handshake, Secure, Ended };

struct TransportState {
    TransportSettings settings;
    Stage stage = Stage::Plain;
    StartTlsGate gate;
    // Null until StartTls creates it. Flush and Decrypt use it without a test, so they may run
    // only after that.
    std::unique_ptr<tls::Channel> channel;
};
TransportState transport;

// Plaintext for the reader, in blocks with the 0 it looks for behind them.
std::array<std::uint8_t, ReceiveBlockSize + 1> block{};

// Splits the plaintext to fit the block: 10000 bytes reach the reader as 4096, 4096 and 1808. Once
// the reader's work has led to a request to end the session, the rest is dropped.
void Deliver(int socket, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0 && !SessionEndRequested()) {
        const std::size_t n = count < ReceiveBlockSize ? count : ReceiveBlockSize;
        std::copy(bytes, bytes + n, block.begin());
        block[n] = 0;
        TelnetReader(socket, block.data(), static_cast<int>(n));
        bytes += n;
        count -= n;
    }
}

// Sends what the channel has queued. It goes through SendRawData because these bytes are already
// TLS records. The queue is emptied even when the send fails, so a failed record is not sent
// again.
bool Flush(int socket) {
    std::string& out = transport.channel->Outgoing();
    if (out.empty()) return true;
    const int sent = SendRawData(socket, reinterpret_cast<const std::uint8_t*>(out.data()),
                                 static_cast<int>(out.size()));
    out.clear();
    return sent != -1;
}

std::string HostPort() {
    return TrustKey(transport.settings.host, transport.settings.port);
}

void LogCertificate(const tls::CertificateInfo& info) {
    for (const std::string& line : tls::DescribeCertificate(info))
        MessageLogAppend(line);
}

std::string CertificateText(const tls::CertificateInfo& info) {
    return "Subject: " + info.subject + "\nIssuer: " + info.issuer + "\nValid from " +
           info.notBefore + " to " + info.notAfter + "\nSHA-256 fingerprint:\n" + info.sha256;
}

// The failure goes to the log at once; the message box (and the offer to
// trust the certificate) comes once the connection is closed.
void Failed(const tls::Channel& c) {
    // Everything the message box needs is copied here, because EndTransport destroys the channel
    // behind c before the box is shown.
    const std::string where = HostPort();
    const tls::CertificateInfo info = c.peer();
    const tls::Failure failure = c.failure();
    const std::string reason = c.reason();
    MessageLogAppend("TLS: secure connection to " + where + " failed: " + reason);
    if (!info.sha256.empty()) LogCertificate(info);
    const TransportSettings settings = transport.settings;
    transport.stage = Stage::Ended;
    RequestSessionEnd(reason, [=] {
        const plat::WindowHandle w = MainWindow.window;
        // Only an untrusted certificate can be accepted by a click. When a stored one has changed,
        // the user must remove its entry by hand.
        if (failure == tls::Failure::Untrusted) {
            const std::string text =
                "The certificate of " + where + " cannot be trusted: " + reason + ".\n\n" +
                CertificateText(info) + "\n\nTrust exactly this certificate for " + where +
                " from now on and connect again?";
            if (plat::MessageBox(w, text, WindowCaption,
                                 plat::MB_YESNO | plat::MB_ICONEXCLAMATION) != plat::IDYES)
                return;
            if (!TrustCertificate(settings.iniPath, settings.host, settings.port, info.sha256)) {
                MessageLogAppend("TLS: the trusted certificate could not be stored in " +
                                 settings.iniPath);
                return;
            }
            MessageLogAppend("TLS: certificate " + info.sha256 + " trusted for " + where);
            // Posted rather than called, so the new connect begins from the message loop after
            // this callback has returned.
            plat::PostMessage(w, WM_AUTO_CONNECT);
            return;
        }
        std::string text = "The secure connection to " + where + " failed: " + reason + ".";
        if (failure == tls::Failure::Changed)
            text += "\n\nThe certificate it shows now:\n" + CertificateText(info) +
                    "\n\nIf the change is expected, remove the entry " + where +
                    " from the section [" + TrustedCertificatesSection + "] of " +
                    settings.iniPath + " to trust the new certificate.";
        plat::MessageBox(w, text, WindowCaption, plat::MB_OK | plat::MB_ICONHAND);
    });
}

void StartTls(int socket) {
    tls::ClientConfig config;
    config.host = transport.settings.host;
    config.caFile = transport.settings.caFile;
    config.certFile = transport.settings.certFile;
    config.keyFile = transport.settings.keyFile;
    // Looked up at each start, so a certificate accepted in the box of Failed counts on the very
    // next connect.
    config.trustedFingerprint = TrustedFingerprint(
        transport.settings.iniPath, transport.settings.host, transport.settings.port);
    // Without a key file the prompt names the certificate file as the place of the key.
    const std::string keyName = config.keyFile.empty() ? config.certFile : config.keyFile;
    config.passphrase = [keyName] {
        std::string answer;
        plat::AskPassphrase(MainWindow.window, WindowCaption,
                            "Passphrase of the private key " + keyName + ":", answer);
        return answer;
    };
    transport.channel = std::make_unique<tls::Channel>();
    transport.stage = Stage::Handshake;
    MessageLogAppend("TLS: starting a secure session with " + HostPort());
    // Failed leaves the stage at Ended, which is how TransportReceived learns that it must not go
    // on to Decrypt.
    if (!transport.channel->Start(config)) return Failed(*transport.channel);
    Flush(socket);
}

void Decrypt(int socket, const std::uint8_t* bytes, std::size_t count) {
    tls::Channel& c = *transport.channel;
    c.Feed(bytes, count);
    std::vector<std::uint8_t> plain;
    c.Pump(plain);
    // Sent before the state is examined, so that what the channel queued still goes out when the
    // handshake has just failed.
    Flush(socket);
    // The peer may finish the handshake and close within one block; that still counts as secure
    // here, so the text that came along is delivered.
    if (transport.stage == Stage::Handshake && c.state() != tls::State::Handshaking &&
        c.state() != tls::State::Failed) {
        // Must precede Deliver: the reader may answer at once, and SecureSend refuses in any other
        // stage.
        transport.stage = Stage::Secure;
        SetStatusText(0, "TLS");
        MessageLogAppend("TLS: secure session with " + HostPort() + " (" + c.Description() + ")");
        MessageLogAppend("  certificate: " + c.peer().subject + ", SHA-256 " + c.peer().sha256);
    }
    if (transport.stage == Stage::Secure) plat::KillTimer(MainWindow.window, TIMER_SECURE_START);
    // Plaintext decoded in the same block as a failure is not delivered.
    if (c.state() == tls::State::Failed) return Failed(c);
    Deliver(socket, plain.data(), plain.size());
    if (c.state() == tls::State::PeerClosed && transport.stage == Stage::Secure) {
        transport.stage = Stage::Ended;
        MessageLogAppend("TLS: the host closed the secure session");
    }
}

// Never in the clear: before the session is secure nothing goes out.
int SecureSend(int socket, const std::uint8_t* bytes, int count) {
    // The stage is tested first because there may be no channel yet.
    if (transport.stage != Stage::Secure || count < 0 ||
        !transport.channel->Write(bytes, static_cast<std::size_t>(count)))
        return -1;
    // Reports the plaintext count the caller passed, not the larger size of the records sent.
    return Flush(socket) ? count : -1;
}

} // namespace

void BeginTransport(int socket, const TransportSettings& settings) {
    transport = TransportState{};
    transport.settings = settings;
    // Installed before any handshake, so that early output is refused instead of reaching the
    // socket unencrypted.
    SetSecureSender(settings.security == Security::None ? nullptr : SecureSend);
    if (settings.security != Security::None)
        plat::SetTimer(MainWindow.window, TIMER_SECURE_START,
                       static_cast<unsigned>(plat::ConnectTimeLimit()));
    switch (settings.security) {
    case Security::None:
        transport.stage = Stage::Plain;
        return;
    case Security::StartTls:
        transport.stage = Stage::AwaitStartTls;
        MessageLogAppend("TLS: waiting for the host to offer START_TLS");
        return;
    case Security::Tls:
        StartTls(socket);
        return;
    }
}

void TransportReceived(int socket, const std::uint8_t* bytes, int count) {
    const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
    switch (transport.stage) {
    case Stage::Plain:
        TelnetReader(socket, bytes, count); // as it came, with its 0 behind it
        return;
    case Stage::AwaitStartTls: {
        if (n == 0) return;
        // The gate's replies go out raw, since SecureSend would refuse them in this stage.
        const GateStep step = FeedStartTlsGate(transport.gate, bytes, n);
        if (!step.reply.empty())
            SendRawData(socket, step.reply.data(), static_cast<int>(step.reply.size()));
        if (step.verdict == GateVerdict::Refused) {
            transport.stage = Stage::Ended;
            const std::string text = "The host " + HostPort() + " does not offer START_TLS: " +
                                     "the session ends without a word sent in the clear.";
            MessageLogAppend("TLS: " + step.reason);
            RequestSessionEnd(step.reason, [text] {
                plat::MessageBox(MainWindow.window, text, WindowCaption,
                                 plat::MB_OK | plat::MB_ICONHAND);
            });
            return;
        }
        if (step.verdict == GateVerdict::StartTls) {
            // TLS bytes may follow the negotiation in the same block: with 300 received and 6
            // used, the other 294 go to Decrypt.
            StartTls(socket);
            if (transport.stage == Stage::Handshake && step.used < n)
                Decrypt(socket, bytes + step.used, n - step.used);
        }
        return;
    }
    case Stage::Handshake:
    case Stage::Secure:
        if (n > 0) Decrypt(socket, bytes, n);
        return;
    case Stage::Ended:
        return;
    }
}

bool TransportSecure() {
    return transport.stage == Stage::Secure;
}

bool TransportSecuring() {
    return transport.stage == Stage::AwaitStartTls || transport.stage == Stage::Handshake;
}

void SecureStartTimedOut() {
    // A timer message can still arrive after the stage has moved on; it is then ignored.
    if (transport.stage != Stage::AwaitStartTls && transport.stage != Stage::Handshake) return;
    const std::string what = transport.stage == Stage::AwaitStartTls
                                 ? "the host did not offer START_TLS in time"
                                 : "the host did not complete the TLS handshake in time";
    transport.stage = Stage::Ended;
    MessageLogAppend("TLS: " + what);
    RequestSessionEnd(what);
    // No read is under way whose end would carry out the request, so it is done here.
    FinishRequestedSessionEnd();
}

void EndTransport(int socket) {
    if (MainWindow.window != plat::NoWindow) plat::KillTimer(MainWindow.window, TIMER_SECURE_START);
    // The closing message needs both the channel and an open socket, so this comes before the
    // reset below and before the caller shuts the socket down.
    if (transport.channel && transport.stage == Stage::Secure && socket != -1) {
        transport.channel->Shutdown();
        Flush(socket);
    }
    transport = TransportState{};
    SetSecureSender(nullptr);
}
