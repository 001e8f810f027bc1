// The TLS client session against the demo host's TLS port, over a real
// loopback socket: certificate checks, trust by fingerprint, a client
// certificate, records split over many reads and the host's close_notify.
#include "net/tls_channel.h"
#include "support/host_harness.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using hosttest::HostProcess;

// A channel on a socket, driven until a condition holds.
class Wire {
  public:
    // An end of a socket pair.
    static Wire OnSocket(int fd) { return Wire(fd, true); }
    // A refused connection is only noted in 'connected'; it is up to the test to assert it.
    explicit Wire(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Wire() { close(fd_); }
    // The descriptor has one owner: the moved-from object is left with -1, so its destructor does
    // not close the socket under the new one.
    Wire(Wire&& other) noexcept : connected(other.connected), fd_(other.fd_) { other.fd_ = -1; }

    // Runs the channel; 'chunk' bytes at most are fed per step, so records
    // arrive split.
    bool Drive(tls::Channel& c, const std::function<bool()>& done, std::size_t chunk = 65536,
               int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Each round sends what the channel has queued, then waits up to 50 ms for input and feeds
        // it in. The condition is looked at first, so a call whose condition already holds touches
        // nothing.
        while (!done()) {
            // Sent before the state is looked at, so that what a failing session queued last, such
            // as an alert, still reaches the host.
            std::string& out = c.Outgoing();
            if (!out.empty()) {
                if (send(fd_, out.data(), out.size(), MSG_NOSIGNAL) < 0) return done();
                out.clear();
            }
            // Gives the condition's own answer and not plain false, because a test may be waiting
            // for exactly this end state.
            if (c.state() == tls::State::Failed || c.state() == tls::State::PeerClosed)
                return done();
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            std::uint8_t block[65536];
            // A chunk of 1 hands the channel single bytes, so even the header of a TLS record
            // arrives in pieces.
            const ssize_t n = recv(fd_, block, chunk < sizeof block ? chunk : sizeof block, 0);
            if (n <= 0) return done();
            c.Feed(block, static_cast<std::size_t>(n));
            // New plaintext is added behind the old, which is why the tests can wait for a total
            // such as 3 and later 6 bytes.
            c.Pump(plaintext);
        }
        return true;
    }

    bool connected = false;
    std::vector<std::uint8_t> plaintext;

  private:
    // The unused bool only tells this constructor apart from the one that takes a port.
    Wire(int fd, bool) : connected(true), fd_(fd) {}
    int fd_ = -1;
};

// IAC DO TN3270E, the first thing the demo host says. Seeing these three bytes shows that the
// handshake is over and application data was decrypted.
const std::vector<std::uint8_t> DoTn3270e = {0xFF, 0xFD, 0x28};

class TlsChannelTest : public ::testing::Test {
  protected:
    // Stops the test before its body when the certificates could not be made, instead of letting
    // it fail later on missing files.
    void SetUp() override { ASSERT_TRUE(certs.ok) << "the openssl command failed"; }

    // Port 0 leaves the choice to the host, and the tests read the real one from tlsPort.
    HostProcess Host(const std::string& cert, const std::string& key,
                     std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--tls-port", "0", "--cert", cert, "--key", key};
        args.insert(args.end(), extra.begin(), extra.end());
        return HostProcess(args);
    }

    TestCertificates certs;
};

TEST_F(TlsChannelTest, VerifiedHostGivesTheTelnetStreamEvenOneByteAtATime) {
    HostProcess host = Host(certs.hostCert, certs.hostKey);
    ASSERT_GT(host.tlsPort, 0);
    // The same host serves both passes, each over a new connection: first in large reads, then
    // byte by byte.
    for (std::size_t chunk : {std::size_t{65536}, std::size_t{1}}) {
        Wire w(host.tlsPort);
        ASSERT_TRUE(w.connected);
        tls::Channel c;
        tls::ClientConfig config;
        config.host = "localhost";
        config.caFile = certs.caFile;
        ASSERT_TRUE(c.Start(config)) << c.reason();
        ASSERT_TRUE(w.Drive(
            c, [&] { return w.plaintext.size() >= 3; }, chunk))
            << c.reason();
        EXPECT_EQ(c.state(), tls::State::Open);
        EXPECT_EQ(w.plaintext, DoTn3270e);
        // Compares only the first six characters, so TLS 1.2 and 1.3 both pass.
        EXPECT_EQ(c.Description().compare(0, 6, "TLSv1."), 0) << c.Description();
        EXPECT_EQ(c.peer().subject, "CN=localhost");
        // 64 hex digits and the 31 colons between them make 95.
        EXPECT_EQ(c.peer().sha256.size(), 95u); // 32 bytes as XX:XX:...
    }
}

TEST_F(TlsChannelTest, CertificateChecksAndTrustByFingerprint) {
    HostProcess host = Host(certs.hostCert, certs.hostKey);
    // Signed by the same CA as the first host but for another name, so that only the name or the
    // fingerprint can be at fault.
    HostProcess other = Host(certs.otherCert, certs.otherKey);
    // The fingerprint of the host's certificate, as a first look shows it.
    std::string fingerprint;
    {
        Wire w(host.tlsPort);
        tls::Channel c;
        tls::ClientConfig config;
        config.host = "127.0.0.1";
        // No CA is given, so this session is refused, as the "CA not trusted" case below expects
        // with the same settings. The peer's fingerprint must be there all the same, since a user
        // needs it to decide about trust.
        c.Start(config);
        w.Drive(c, [&] { return c.state() != tls::State::Handshaking; });
        fingerprint = c.peer().sha256;
    }
    ASSERT_FALSE(fingerprint.empty());
    // In the last case the certificate also has the wrong name for "localhost", yet Changed is
    // expected: a fingerprint that no longer matches is reported ahead of the other checks. The
    // case before it shows the opposite, a matching fingerprint that makes up for the missing CA.
    const struct {
        const char* what;
        int port;
        std::string host, caFile, trusted;
        tls::Failure failure;
        const char* reason;
    } cases[] = {
        {"chain and name good", host.tlsPort, "127.0.0.1", certs.caFile, "", tls::Failure::None,
         ""},
        {"CA not trusted", host.tlsPort, "127.0.0.1", "", "", tls::Failure::Untrusted,
         "the certificate was issued by an authority this computer does not trust"},
        {"wrong host name", other.tlsPort, "127.0.0.1", certs.caFile, "", tls::Failure::Untrusted,
         "the certificate was not issued for this host name"},
        {"trusted fingerprint", host.tlsPort, "127.0.0.1", "", fingerprint, tls::Failure::None, ""},
        {"changed certificate", other.tlsPort, "localhost", certs.caFile, fingerprint,
         tls::Failure::Changed, "the host's certificate has changed since it was trusted"},
    };
    for (const auto& t : cases) {
        Wire w(t.port);
        tls::Channel c;
        tls::ClientConfig config;
        config.host = t.host;
        config.caFile = t.caFile;
        config.trustedFingerprint = t.trusted;
        ASSERT_TRUE(c.Start(config)) << t.what;
        // Ends on either outcome, so that a case that goes the wrong way is reported by the checks
        // below and not by a timeout.
        w.Drive(c, [&] { return c.state() == tls::State::Failed || w.plaintext.size() >= 3; });
        EXPECT_EQ(c.failure(), t.failure) << t.what << ": " << c.reason();
        EXPECT_EQ(c.reason(), t.reason) << t.what;
        // A refused host must not get a single byte of its data through to the caller.
        if (t.failure == tls::Failure::None)
            EXPECT_EQ(w.plaintext, DoTn3270e) << t.what;
        else
            EXPECT_TRUE(w.plaintext.empty()) << t.what;
    }
}

TEST_F(TlsChannelTest, ClientCertificateWithPassphrase) {
    // This option makes the host ask its clients for a certificate signed by that CA.
    HostProcess host = Host(certs.hostCert, certs.hostKey, {"--client-ca", certs.clientCa});
    int asked = 0;
    {
        Wire w(host.tlsPort);
        tls::Channel c;
        tls::ClientConfig config;
        config.host = "localhost";
        config.caFile = certs.caFile;
        config.certFile = certs.clientCert;
        config.keyFile = certs.clientKey;
        // Counts its calls, since the user must be asked only once for one connection.
        config.passphrase = [&] {
            ++asked;
            return certs.clientPassphrase;
        };
        ASSERT_TRUE(c.Start(config)) << c.reason();
        ASSERT_TRUE(w.Drive(c, [&] { return w.plaintext.size() >= 3; })) << c.reason();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(host.WaitForLog("client certificate /CN=Test User")) << host.Log();
    }
    {
        // No socket is needed here: the key is opened in Start, so a wrong passphrase shows before
        // anything is sent.
        tls::Channel c;
        tls::ClientConfig config;
        config.host = "localhost";
        config.certFile = certs.clientCert;
        config.keyFile = certs.clientKey;
        config.passphrase = [] { return std::string("wrong"); };
        EXPECT_FALSE(c.Start(config));
        EXPECT_EQ(c.failure(), tls::Failure::Setup);
        EXPECT_NE(c.reason().find("cannot use the private key"), std::string::npos) << c.reason();
    }
    { // without a certificate the host ends the session
        Wire w(host.tlsPort);
        tls::Channel c;
        tls::ClientConfig config;
        config.host = "localhost";
        config.caFile = certs.caFile;
        ASSERT_TRUE(c.Start(config));
        // Waits for the failure and not for the end of the handshake, because with TLS 1.3 a
        // client can finish its side before the host's refusal arrives.
        w.Drive(c, [&] { return c.state() == tls::State::Failed; });
        EXPECT_EQ(c.state(), tls::State::Failed);
        EXPECT_TRUE(w.plaintext.empty());
    }
}

// A TLS 1.2 host that renegotiates between two records: the session goes on
// and both records arrive, then its close_notify.
TEST_F(TlsChannelTest, RenegotiationByTheHost) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    bool renegotiated = false;
    // Atomic because the client loop reads it while the host thread runs. 'renegotiated' is a
    // plain bool and may be read only after the join.
    std::atomic<bool> done{false};
    std::thread host([&] {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        // TLS 1.3 has no renegotiation, so the version is capped.
        SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
        SSL_CTX_use_certificate_chain_file(context, certs.hostCert.c_str());
        SSL_CTX_use_PrivateKey_file(context, certs.hostKey.c_str(), SSL_FILETYPE_PEM);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, pair[1]);
        if (SSL_accept(ssl) == 1) {
            SSL_write(ssl, "one", 3);
            // The hello request goes out; the new handshake runs inside the
            // reads of the client's next records.
            char reply = 0;
            // SSL_renegotiate only marks the wish; SSL_do_handshake then sends the hello request.
            const bool asked = SSL_renegotiate(ssl) == 1 && SSL_do_handshake(ssl) == 1;
            // SSL_read returns only when application data comes, and handles handshake messages on
            // the way. The client therefore has to keep sending records, and each 'x' gives this
            // loop another turn until nothing is pending.
            while (asked && SSL_renegotiate_pending(ssl) && SSL_read(ssl, &reply, 1) == 1) {
            }
            renegotiated =
                asked && !SSL_renegotiate_pending(ssl) && SSL_total_renegotiations(ssl) == 1;
            // Set before "two" is written, so the client stops sending once the renegotiation is
            // settled, whether it worked or not.
            done = true;
            SSL_write(ssl, "two", 3);
            // Sends the close_notify that the client must report as PeerClosed.
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        SSL_CTX_free(context);
        close(pair[1]);
    });
    {
        Wire w = Wire::OnSocket(pair[0]);
        tls::Channel c;
        tls::ClientConfig config;
        config.host = "localhost";
        config.caFile = certs.caFile;
        ASSERT_TRUE(c.Start(config)) << c.reason();
        ASSERT_TRUE(w.Drive(c, [&] { return w.plaintext.size() >= 3; })) << c.reason();
        // Records sent while the renegotiation is under way, until it is done.
        const std::uint8_t x = 'x';
        // Up to 100 records with at most 50 ms of driving after each, so about five seconds. Every
        // Write must be accepted even in the middle of the new handshake.
        for (int i = 0; i < 100 && !done; ++i) {
            EXPECT_TRUE(c.Write(&x, 1)) << c.reason();
            w.Drive(
                c, [&] { return done.load(); }, 65536, 50);
        }
        // The result is not used: the checks below tell more about what went wrong.
        w.Drive(c, [&] { return c.state() == tls::State::PeerClosed; });
        // Both records in order and nothing between them, so no handshake data leaked into the
        // plaintext.
        EXPECT_EQ(std::string(w.plaintext.begin(), w.plaintext.end()), "onetwo") << c.reason();
        EXPECT_EQ(c.state(), tls::State::PeerClosed) << c.reason();
        EXPECT_EQ(c.Description().compare(0, 7, "TLSv1.2"), 0);
    }
    // The client's socket was closed with the scope above, so a host thread still in a read sees
    // end of stream and can finish.
    host.join();
    EXPECT_TRUE(renegotiated);
}

TEST_F(TlsChannelTest, CloseNotifyFromTheHostEndsTheSessionCleanly) {
    HostProcess host = Host(certs.hostCert, certs.hostKey);
    Wire w(host.tlsPort);
    tls::Channel c;
    tls::ClientConfig config;
    config.host = "localhost";
    config.caFile = certs.caFile;
    ASSERT_TRUE(c.Start(config));
    ASSERT_TRUE(w.Drive(c, [&] { return w.plaintext.size() >= 3; }));
    // Refusing both TN3270E and the terminal type makes the host end the session.
    const std::uint8_t no[] = {0xFF, 0xFC, 0x28};
    ASSERT_TRUE(c.Write(no, sizeof no));
    // Three bytes of the first request and three of the next, so the second refusal goes out only
    // after the host has reacted to the first.
    ASSERT_TRUE(w.Drive(c, [&] { return w.plaintext.size() >= 6; }));
    const std::uint8_t noType[] = {0xFF, 0xFC, 0x18};
    ASSERT_TRUE(c.Write(noType, sizeof noType));
    EXPECT_TRUE(w.Drive(c, [&] { return c.state() == tls::State::PeerClosed; })) << c.reason();
    const std::string text(w.plaintext.begin(), w.plaintext.end());
    // Searched for and not compared, because the plaintext also holds the Telnet commands that
    // came before the message.
    EXPECT_NE(text.find("This demo host serves IBM 3270 displays"), std::string::npos);
}

} // namespace
