/*
 * Runs a TLS client over two OpenSSL memory BIOs, with no socket calls of its own. Start builds
 * the session and queues the first handshake bytes; after that the caller passes received bytes to
 * Feed and then calls Pump, which moves the handshake on, decrypts, and writes what was held back.
 * Bytes for the socket collect in Outgoing(), so the caller has to send them after Start, Pump,
 * Write and Shutdown. Certificate errors are only noted during the handshake; Finish decides once
 * it is complete whether the channel becomes Open.
 */
#include "net/tls_channel.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstring>

namespace tls {

namespace {

// The first problem the chain check met; the handshake goes on so that the
// certificate can be shown and, if the user wishes, trusted.
struct VerifyNote {
    int error = X509_V_OK;
    int depth = 0;
};

// The slot number is taken from OpenSSL once per process and shared by all sessions: Start stores
// the note under it and OnVerify looks it up.
int VerifyNoteIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Returning 1 even for an error means nothing is rejected here; the refusal is left to Finish,
// which reads the note unless a trusted fingerprint decides. A later error, say an expired date
// after an unknown issuer, does not replace the first.
int OnVerify(int ok, X509_STORE_CTX* store) {
    if (ok) return 1;
    auto* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* note = static_cast<VerifyNote*>(SSL_get_ex_data(ssl, VerifyNoteIndex()));
    if (note && note->error == X509_V_OK) {
        note->error = X509_STORE_CTX_get_error(store);
        note->depth = X509_STORE_CTX_get_error_depth(store);
    }
    return 1;
}

// A return of 0 means no passphrase. Text longer than size is cut, and no terminator is written
// because OpenSSL goes by the returned length.
int OnPassphrase(char* buffer, int size, int, void* user) {
    const auto* ask = static_cast<const std::function<std::string()>*>(user);
    if (!ask || !*ask) return 0;
    const std::string text = (*ask)();
    const int n = static_cast<int>(text.size()) < size ? static_cast<int>(text.size()) : size;
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    return n;
}

// Takes the newest error and empties the whole queue: SSL_get_error looks at the queue too, so a
// leftover entry could make a later harmless result look like a failure. The fallback serves when
// there is no error or it has no text.
std::string LastOpenSslError(const char* fallback) {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    const char* reason = ERR_reason_error_string(code);
    return reason ? reason : fallback;
}

std::string NameText(const X509_NAME* name) {
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return text;
}

std::string TimeText(const ASN1_TIME* time) {
    BIO* bio = BIO_new(BIO_s_mem());
    ASN1_TIME_print(bio, time);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return text;
}

CertificateInfo Describe(X509* cert) {
    CertificateInfo info;
    info.subject = NameText(X509_get_subject_name(cert));
    info.issuer = NameText(X509_get_issuer_name(cert));
    info.notBefore = TimeText(X509_get0_notBefore(cert));
    info.notAfter = TimeText(X509_get0_notAfter(cert));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(cert, EVP_sha256(), digest, &length);
    static const char hex[] = "0123456789ABCDEF";
    // Byte 0xAB becomes "AB", with a colon before each byte but the first, so 32 bytes give 95
    // characters. Finish compares this text exactly, so another case or separator here would make
    // stored fingerprints count as changed.
    for (unsigned i = 0; i < length; ++i) {
        if (i) info.sha256 += ':';
        info.sha256 += hex[digest[i] >> 4];
        info.sha256 += hex[digest[i] & 15];
    }
    return info;
}

bool IsAddressLiteral(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string VerifyText(int error) {
    switch (error) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "the certificate was not issued for this host name";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "the certificate is self-signed";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return "the certificate was issued by an authority this computer does not trust";
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "the certificate has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "the certificate is not valid yet";
    default:
        return std::string("the certificate is not trusted: ") +
               X509_verify_cert_error_string(error);
    }
}

} // namespace

struct ClientContext {
    SSL_CTX* context = nullptr;
    // Kept here because OpenSSL holds a pointer to it as callback data, so it must live as long as
    // the context and stay at the same address.
    std::function<std::string()> passphrase;
    ClientContext() = default;
    ClientContext(const ClientContext&) = delete;
    ClientContext& operator=(const ClientContext&) = delete;
    ~ClientContext() {
        if (context) SSL_CTX_free(context);
    }
};

std::shared_ptr<ClientContext> MakeClientContext(const ClientConfig& config, std::string& reason) {
    auto made = std::make_shared<ClientContext>();
    made->passphrase = config.passphrase;
    // Stored in the shared object at once, so that the failed returns below free it through the
    // destructor.
    SSL_CTX* context = made->context = SSL_CTX_new(TLS_client_method());
    if (!context) {
        reason = LastOpenSslError("TLS is not available");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, OnVerify);
    const bool caLoaded =
        config.caFile.empty()
            ? SSL_CTX_set_default_verify_paths(context) == 1
            : SSL_CTX_load_verify_locations(context, config.caFile.c_str(), nullptr) == 1;
    if (!caLoaded) {
        reason = "cannot read the certificate authorities in \"" + config.caFile +
                 "\": " + LastOpenSslError("unreadable");
        return nullptr;
    }
    if (!config.certFile.empty()) {
        SSL_CTX_set_default_passwd_cb(context, OnPassphrase);
        SSL_CTX_set_default_passwd_cb_userdata(context, &made->passphrase);
        const std::string& key = config.keyFile.empty() ? config.certFile : config.keyFile;
        if (SSL_CTX_use_certificate_chain_file(context, config.certFile.c_str()) != 1) {
            reason = "cannot read the client certificate \"" + config.certFile +
                     "\": " + LastOpenSslError("unreadable");
            return nullptr;
        }
        // The certificate is loaded first so that the key can be checked against it; a key
        // belonging to another certificate fails here and not in the handshake.
        if (SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(context) != 1) {
            reason =
                "cannot use the private key \"" + key + "\": " + LastOpenSslError("unreadable");
            return nullptr;
        }
    }
    return made;
}

struct Channel::Impl {
    std::shared_ptr<ClientContext> context;
    SSL* ssl = nullptr;
    BIO* in = nullptr; // owned by ssl
    BIO* out = nullptr;
    VerifyNote note;
    // SSL_free also frees both BIOs, so they must not be freed separately. It runs before the
    // members are destroyed, while the note the session points to still exists.
    ~Impl() {
        if (ssl) SSL_free(ssl);
    }
};

Channel::Channel() : impl_(std::make_unique<Impl>()) {}
Channel::~Channel() = default;

void Channel::Fail(Failure failure, const std::string& reason) {
    if (state_ == State::Failed) return;
    state_ = State::Failed;
    failure_ = failure;
    reason_ = reason;
}

bool Channel::Start(const ClientConfig& config) {
    std::string reason;
    std::shared_ptr<ClientContext> context = MakeClientContext(config, reason);
    if (!context) {
        trusted_ = config.trustedFingerprint;
        Fail(Failure::Setup, reason);
        return false;
    }
    return Start(std::move(context), config);
}

bool Channel::Start(std::shared_ptr<ClientContext> context, const ClientConfig& config) {
    Impl& m = *impl_;
    trusted_ = config.trustedFingerprint;
    m.context = std::move(context);
    m.ssl = SSL_new(m.context->context);
    m.in = BIO_new(BIO_s_mem());
    m.out = BIO_new(BIO_s_mem());
    // The session takes over both BIOs. An empty memory BIO asks for a retry instead of reporting
    // an end, which is why running out of input shows up as SSL_ERROR_WANT_READ.
    SSL_set_bio(m.ssl, m.in, m.out);
    SSL_set_ex_data(m.ssl, VerifyNoteIndex(), &m.note);
    SSL_set_connect_state(m.ssl);
    // An address is matched against the certificate's IP entries and sent without server name
    // indication, which is defined for DNS names only.
    if (IsAddressLiteral(config.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m.ssl), config.host.c_str());
    } else {
        SSL_set_tlsext_host_name(m.ssl, config.host.c_str());
        SSL_set1_host(m.ssl, config.host.c_str());
    }
    std::vector<std::uint8_t> none;
    // There is no input yet: the handshake writes its ClientHello, wants to read, and Drain moves
    // the hello to outgoing_.
    Pump(none);
    return state_ != State::Failed;
}

void Channel::Feed(const std::uint8_t* bytes, std::size_t length) {
    if (length > 0 && impl_->in) BIO_write(impl_->in, bytes, static_cast<int>(length));
}

void Channel::Drain() {
    char block[4096];
    for (;;) {
        const int n = BIO_read(impl_->out, block, sizeof block);
        if (n <= 0) break;
        outgoing_.append(block, static_cast<std::size_t>(n));
    }
}

// The handshake is complete: the certificate decides whether the session
// may be used.
void Channel::Finish() {
    X509* cert = SSL_get1_peer_certificate(impl_->ssl);
    if (!cert) return Fail(Failure::Untrusted, "the host sent no certificate");
    peer_ = Describe(cert);
    X509_free(cert);
    // With a fingerprint on record the match alone decides: noted chain and name errors are
    // ignored when it matches, and a different certificate is refused even if its chain is good.
    if (!trusted_.empty()) {
        if (trusted_ == peer_.sha256) {
            state_ = State::Open;
            return;
        }
        return Fail(Failure::Changed, "the host's certificate has changed since it was trusted");
    }
    if (impl_->note.error != X509_V_OK)
        return Fail(Failure::Untrusted, VerifyText(impl_->note.error));
    state_ = State::Open;
}

void Channel::Pump(std::vector<std::uint8_t>& plaintext) {
    SSL* ssl = impl_->ssl;
    if (!ssl) return;
    if (state_ == State::Handshaking) {
        const int r = SSL_do_handshake(ssl);
        if (r == 1) {
            Finish();
        } else {
            const int error = SSL_get_error(ssl, r);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                Fail(Failure::Handshake, LastOpenSslError("the TLS handshake failed"));
        }
    }
    // Follows a handshake finished in this same call, since application data may have arrived
    // right behind its last message with no further read event to come. One Feed can hold several
    // records, so it reads until OpenSSL wants more input.
    while (state_ == State::Open) {
        std::uint8_t block[16384];
        const int n = SSL_read(ssl, block, sizeof block);
        if (n > 0) {
            plaintext.insert(plaintext.end(), block, block + n);
            continue;
        }
        const int error = SSL_get_error(ssl, n);
        if (error == SSL_ERROR_ZERO_RETURN)
            state_ = State::PeerClosed;
        else if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            Fail(Failure::Handshake, LastOpenSslError("the TLS session failed"));
        break;
    }
    // Comes after the reads, which may have completed the handshake that a held-back write was
    // waiting for. Drain runs after a failure too, so that a TLS alert can still be sent.
    WriteUnsent();
    Drain();
}

bool Channel::Write(const std::uint8_t* bytes, std::size_t length) {
    if (state_ != State::Open) return false;
    // New bytes join the queue behind earlier ones, which keeps their order. A true result means
    // accepted, not sent: part may stay in unsent_, and finished records wait in Outgoing().
    unsent_.append(reinterpret_cast<const char*>(bytes), length);
    WriteUnsent();
    Drain();
    return state_ != State::Failed;
}

// During a renegotiation a write may have to wait for the host's part of
// the handshake: what is left is written by a later Pump.
void Channel::WriteUnsent() {
    while (!unsent_.empty() && state_ == State::Open) {
        const int n = SSL_write(impl_->ssl, unsent_.data(), static_cast<int>(unsent_.size()));
        if (n > 0) {
            unsent_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        const int error = SSL_get_error(impl_->ssl, n);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            Fail(Failure::Handshake, LastOpenSslError("the TLS session failed"));
        return;
    }
}

void Channel::Shutdown() {
    // Also answers a host that closed first. This only queues close_notify for the caller to send;
    // it neither waits for the host's own nor changes state_.
    if (state_ == State::Open || state_ == State::PeerClosed) SSL_shutdown(impl_->ssl);
    if (impl_->ssl) Drain();
}

std::string Channel::Description() const {
    if (!impl_->ssl) return {};
    return std::string(SSL_get_version(impl_->ssl)) + ", " +
           SSL_CIPHER_get_name(SSL_get_current_cipher(impl_->ssl));
}

std::vector<std::string> DescribeCertificate(const CertificateInfo& info) {
    return {"  subject: " + info.subject, "  issuer: " + info.issuer,
            "  valid from " + info.notBefore + " to " + info.notAfter,
            "  SHA-256 fingerprint: " + info.sha256};
}

} // namespace tls
