// One TLS client session over memory buffers: the socket's bytes go in,
// plaintext and bytes for the socket come out, so the handshake and every
// record run on the event loop's read notifications and never block. The
// peer certificate is checked (chain, host name) and described for the user;
// a fingerprint the user chose to trust replaces the chain check for exactly
// that certificate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tls {

struct ClientConfig {
    std::string host;     // for server name indication and the name check
    std::string caFile;   // PEM; empty: the system's certificate store
    std::string certFile; // client certificate chain (PEM), optional
    std::string keyFile;  // its private key (PEM); empty: in certFile
    // Asked when the key is encrypted; empty result: no passphrase.
    std::function<std::string()> passphrase;
    std::string trustedFingerprint; // SHA-256 the user trusts for this host and port
};

struct CertificateInfo {
    std::string subject, issuer, notBefore, notAfter;
    std::string sha256; // "AB:CD:..."
};

// The client side's settings made ready (certificate authorities, client
// certificate and key), for any number of channels: reading the system's
// store of authorities takes a while.
struct ClientContext;
// No context, with the reason in words, when one of the files is unusable.
std::shared_ptr<ClientContext> MakeClientContext(const ClientConfig& config, std::string& reason);

enum class State : std::uint8_t { Handshaking, Open, PeerClosed, Failed };

enum class Failure : std::uint8_t {
    None,
    Setup,     // CA file, client certificate or key unusable
    Handshake, // protocol error, no common version, connection cut
    Untrusted, // chain or host name check failed; the user may trust it
    Changed,   // a trusted fingerprint for this host no longer matches
};

class Channel {
  public:
    Channel();
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Prepares the session and queues the ClientHello. False on a setup failure.
    bool Start(const ClientConfig& config);
    // The same with a context made from this config before.
    bool Start(std::shared_ptr<ClientContext> context, const ClientConfig& config);
    // Bytes read from the socket.
    void Feed(const std::uint8_t* bytes, std::size_t length);
    // Moves the handshake on and decrypts what has arrived, appending it.
    void Pump(std::vector<std::uint8_t>& plaintext);
    // Encrypts application data (only once Open); during a renegotiation
    // it is kept and written as soon as the handshake allows.
    bool Write(const std::uint8_t* bytes, std::size_t length);
    // Sends close_notify.
    void Shutdown();
    // Bytes to write to the socket; the caller empties it as they go.
    std::string& Outgoing() { return outgoing_; }

    State state() const { return state_; }
    Failure failure() const { return failure_; }
    const std::string& reason() const { return reason_; } // in words
    const CertificateInfo& peer() const { return peer_; }
    std::string Description() const; // "TLSv1.3, TLS_AES_256_GCM_SHA384"

  private:
    struct Impl;
    void Fail(Failure failure, const std::string& reason);
    void Drain();
    void Finish();
    void WriteUnsent();

    std::unique_ptr<Impl> impl_;
    State state_ = State::Handshaking;
    Failure failure_ = Failure::None;
    std::string reason_;
    CertificateInfo peer_;
    std::string outgoing_;
    std::string unsent_; // plaintext waiting for a handshake in progress
    std::string trusted_;
};

// Log lines that describe a certificate.
std::vector<std::string> DescribeCertificate(const CertificateInfo& info);

} // namespace tls
