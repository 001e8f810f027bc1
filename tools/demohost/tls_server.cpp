/*
 * Runs the server end of TLS through OpenSSL without touching a socket: ciphertext from the client
 * goes into one memory BIO, and what OpenSSL produces is moved from a second one into outgoing_.
 * LoadTlsContext builds the certificate, key and client-CA policy once, and a session keeps a
 * shared reference to the result. Receive drives a session: it completes the handshake first and
 * then decrypts, often across several calls. Plaintext handed to Send before the handshake is done
 * waits in pending_ and is encrypted as soon as it completes.
 */
#include "tls_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace demohost {

// Owns the SSL_CTX, so an early return in LoadTlsContext frees it simply by dropping the
// shared_ptr.
struct TlsContext {
    SSL_CTX* ctx = nullptr;
    ~TlsContext() {
        if (ctx) SSL_CTX_free(ctx);
    }
};

namespace {
// Reports the oldest queued error and then empties the thread's queue, because SSL_get_error also
// looks at that queue and a leftover entry would distort a later result.
std::string OpenSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    const char* text = code ? ERR_reason_error_string(code) : nullptr;
    return text ? text : "unknown error";
}
} // namespace

std::shared_ptr<TlsContext> LoadTlsContext(const TlsOptions& options, std::string& error) {
    auto context = std::make_shared<TlsContext>();
    context->ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX* ctx = context->ctx;
    if (!ctx) {
        error = "TLS unavailable: " + OpenSslError();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx, options.certFile.c_str()) != 1) {
        error = "cannot read certificate " + options.certFile + ": " + OpenSslError();
        return nullptr;
    }
    // The check compares the key with the certificate already in ctx, so the certificate has to be
    // loaded first.
    if (SSL_CTX_use_PrivateKey_file(ctx, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        error = "cannot use key " + options.keyFile + ": " + OpenSslError();
        return nullptr;
    }
    if (!options.clientCaFile.empty()) {
        if (SSL_CTX_load_verify_locations(ctx, options.clientCaFile.c_str(), nullptr) != 1) {
            error = "cannot read client CA " + options.clientCaFile + ": " + OpenSslError();
            return nullptr;
        }
        // This list only tells the client which CA names to choose from; the verification itself
        // uses the locations loaded above. The context takes ownership of the list.
        SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(options.clientCaFile.c_str()));
        // SSL_VERIFY_PEER alone would still let in a client that sends no certificate; the second
        // flag makes that handshake fail.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    return context;
}

struct TlsSession::Impl {
    std::shared_ptr<TlsContext> context;
    SSL* ssl = nullptr;
    // SSL_set_bio hands both BIOs to ssl, so SSL_free releases them and the destructor must not.
    BIO* in = nullptr;
    BIO* out = nullptr;
    ~Impl() {
        if (ssl) SSL_free(ssl);
    }
};

TlsSession::TlsSession(std::shared_ptr<TlsContext> context) : impl_(std::make_unique<Impl>()) {
    impl_->context = std::move(context);
    impl_->ssl = SSL_new(impl_->context->ctx);
    impl_->in = BIO_new(BIO_s_mem());
    impl_->out = BIO_new(BIO_s_mem());
    SSL_set_bio(impl_->ssl, impl_->in, impl_->out);
    SSL_set_accept_state(impl_->ssl);
}

TlsSession::~TlsSession() = default;

void TlsSession::Drain() {
    char block[4096];
    int n;
    while ((n = BIO_read(impl_->out, block, sizeof block)) > 0)
        outgoing_.append(block, static_cast<std::size_t>(n));
}

bool TlsSession::Receive(const std::uint8_t* data, std::size_t length, std::string& plaintext) {
    if (length) BIO_write(impl_->in, data, static_cast<int>(length));
    SSL* ssl = impl_->ssl;
    if (!established_) {
        const int r = SSL_do_handshake(ssl);
        if (r != 1) {
            // The error is fetched before Drain, since it depends on the state the last call left.
            // Drain then runs even on failure, so that an alert for the client still reaches
            // outgoing_.
            const int e = SSL_get_error(ssl, r);
            Drain();
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return true;
            reason_ = "TLS handshake failed: " + OpenSslError();
            return false;
        }
        // Must be set before Send, which would otherwise queue the text in pending_ again.
        established_ = true;
        if (!pending_.empty()) {
            Send(pending_);
            pending_.clear();
        }
    }
    // Application data can arrive together with the last handshake bytes, so reading goes on in
    // the same call until OpenSSL asks for more input.
    for (;;) {
        char block[16384];
        const int n = SSL_read(ssl, block, sizeof block);
        if (n > 0) {
            plaintext.append(block, static_cast<std::size_t>(n));
            continue;
        }
        const int e = SSL_get_error(ssl, n);
        Drain();
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return true;
        reason_ = e == SSL_ERROR_ZERO_RETURN ? "close_notify from the client"
                                             : "TLS error: " + OpenSslError();
        return false;
    }
}

void TlsSession::Send(const std::string& plaintext) {
    if (plaintext.empty()) return;
    if (!established_) {
        pending_ += plaintext;
        return;
    }
    SSL_write(impl_->ssl, plaintext.data(), static_cast<int>(plaintext.size()));
    Drain();
}

void TlsSession::Close() {
    // Before the handshake is done there is no session to shut down, so only bytes already
    // produced are collected.
    if (established_) SSL_shutdown(impl_->ssl);
    Drain();
}

std::string TlsSession::Description() const {
    std::string text = std::string(SSL_get_version(impl_->ssl)) + ", " +
                       SSL_CIPHER_get_name(SSL_get_current_cipher(impl_->ssl));
    // The get1 call returns a counted reference, hence the X509_free below.
    if (X509* peer = SSL_get1_peer_certificate(impl_->ssl)) {
        char name[256];
        X509_NAME_oneline(X509_get_subject_name(peer), name, sizeof name);
        text += std::string(", client certificate ") + name;
        X509_free(peer);
    }
    return text;
}

} // namespace demohost
