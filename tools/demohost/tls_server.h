// The host's side of TLS over memory buffers, so the poll loop stays
// non-blocking: socket bytes in, plaintext and socket bytes out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace demohost {

struct TlsOptions {
    std::string certFile, keyFile; // PEM
    std::string clientCaFile;      // when set, a client certificate from this CA is required
};

// The certificate and key, loaded once; null with a message on failure.
struct TlsContext;
std::shared_ptr<TlsContext> LoadTlsContext(const TlsOptions& options, std::string& error);

class TlsSession {
  public:
    explicit TlsSession(std::shared_ptr<TlsContext> context);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Socket bytes in; decrypted bytes appended to plaintext. False once the
    // session failed (reason() says why) or the client sent close_notify.
    bool Receive(const std::uint8_t* data, std::size_t length, std::string& plaintext);
    void Send(const std::string& plaintext);
    void Close(); // close_notify
    std::string& Outgoing() { return outgoing_; }
    bool Established() const { return established_; }
    const std::string& Reason() const { return reason_; }
    // What the handshake agreed, and the client certificate's subject.
    std::string Description() const;

  private:
    void Drain();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string outgoing_;
    std::string pending_; // plaintext written before the handshake ended
    bool established_ = false;
    std::string reason_;
};

} // namespace demohost
