// TLS records from the host through the program's TLS channel, with an
// in-memory peer: an OpenSSL server on memory buffers with a certificate
// made at start. The input's first byte chooses what the host sends:
//   0-84     the input's bytes themselves, from the first byte on: the
//            handshake's parser meets anything
//   85-169   a real handshake, then the input's bytes as raw records
//   170-255  a real handshake, then the input as data written by the peer,
//            which must come out of the channel exactly as it went in
// The channel trusts the peer's certificate by its fingerprint, as a user
// who chose to trust it would, and is given it as its CA file. Its state only moves forward:
// Handshaking, then Open, PeerClosed or Failed, and a failure keeps its reason.
// The client's context (its authorities) is made once, as the program could
// for every connection to the same host: each input starts a fresh session
// on it.
#include "core_harness.h"

#include "net/tls_channel.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

SSL_CTX* serverContext = nullptr;
std::string fingerprint;
std::string caFile; // the peer's certificate: loading the system's store costs 0.2 s
std::shared_ptr<tls::ClientContext> clientContext;
constexpr const char* HostName = "fuzz.example";

void MakeServerContext() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400L * 365);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(HostName), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    serverContext = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(serverContext, cert);
    SSL_CTX_use_PrivateKey(serverContext, key);
    caFile = fuzz::ScratchDirectory() + "/peer.pem";
    if (FILE* out = std::fopen(caFile.c_str(), "w")) {
        PEM_write_X509(out, cert);
        std::fclose(out);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
}

// The peer: a server SSL on two memory BIOs.
struct Peer {
    SSL* ssl = SSL_new(serverContext);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    Peer() {
        SSL_set_bio(ssl, in, out);
        SSL_set_accept_state(ssl);
    }
    ~Peer() { SSL_free(ssl); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    std::string TakeOutput() {
        std::string bytes;
        char buffer[4096];
        int n;
        while ((n = BIO_read(out, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }
};

tls::ClientConfig Config() {
    tls::ClientConfig config;
    config.host = HostName;
    config.caFile = caFile;
    config.trustedFingerprint = fingerprint;
    return config;
}

// Moves bytes both ways until neither side has anything more to say.
void Exchange(tls::Channel& channel, Peer& peer, std::vector<std::uint8_t>& plaintext) {
    for (int round = 0; round < 20; ++round) {
        std::string& toPeer = channel.Outgoing();
        const bool clientSpoke = !toPeer.empty();
        if (clientSpoke) BIO_write(peer.in, toPeer.data(), static_cast<int>(toPeer.size()));
        toPeer.clear();
        if (!SSL_is_init_finished(peer.ssl)) SSL_do_handshake(peer.ssl);
        char sink[4096];
        while (SSL_read(peer.ssl, sink, sizeof sink) > 0) {
        }
        const std::string toClient = peer.TakeOutput();
        if (!toClient.empty())
            channel.Feed(reinterpret_cast<const std::uint8_t*>(toClient.data()), toClient.size());
        channel.Pump(plaintext);
        if (!clientSpoke && toClient.empty()) break;
    }
    ERR_clear_error();
}

void CheckState(tls::State before, const tls::Channel& channel, const char* where) {
    const tls::State now = channel.state();
    if (before != tls::State::Handshaking && now == tls::State::Handshaking)
        fuzz::Fail(where, "the channel went back to the handshake");
    if (before == tls::State::Failed && now != tls::State::Failed)
        fuzz::Fail(where, "a failed channel came back");
    if (now == tls::State::Failed && channel.reason().empty())
        fuzz::Fail(where, "a failure without a reason");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    MakeServerContext();
    std::string reason;
    clientContext = tls::MakeClientContext(Config(), reason);
    if (!clientContext) fuzz::Fail("start", "no client context: " + reason);
    // The first handshake shows the certificate; from then on it is trusted.
    tls::Channel channel;
    Peer peer;
    if (!channel.Start(clientContext, Config()))
        fuzz::Fail("start", "the TLS channel did not start");
    std::vector<std::uint8_t> plaintext;
    Exchange(channel, peer, plaintext);
    fingerprint = channel.peer().sha256;
    if (fingerprint.empty()) fuzz::Fail("start", "no fingerprint of the peer");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] / 85;
    ++data;
    --size;
    tls::Channel channel;
    if (!channel.Start(clientContext, Config()))
        fuzz::Fail("start", "the TLS channel did not start");
    std::vector<std::uint8_t> plaintext;
    tls::State before = channel.state();
    if (mode == 0) {
        channel.Feed(data, size);
        channel.Pump(plaintext);
        CheckState(before, channel, "raw bytes from the first one");
        ERR_clear_error();
        return 0;
    }
    Peer peer;
    Exchange(channel, peer, plaintext);
    if (channel.state() != tls::State::Open)
        fuzz::Fail("the handshake", "not open with the trusted peer: " + channel.reason());
    before = channel.state();
    if (mode == 1) {
        channel.Feed(data, size);
        channel.Pump(plaintext);
        CheckState(before, channel, "raw records after the handshake");
    } else {
        if (size > 0) SSL_write(peer.ssl, data, static_cast<int>(size));
        Exchange(channel, peer, plaintext);
        CheckState(before, channel, "data from the peer");
        if (plaintext != std::vector<std::uint8_t>(data, data + size))
            fuzz::Fail("data from the peer", "the channel gave " +
                                                 std::to_string(plaintext.size()) + " bytes of " +
                                                 std::to_string(size) + " sent");
    }
    ERR_clear_error();
    return 0;
}
