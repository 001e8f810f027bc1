// The program's sessions over TLS against the demo host: a verified host,
// an untrusted certificate refused and then trusted, a changed fingerprint
// and a wrong host name refused, START_TLS accepted and not offered, and a
// client certificate with a passphrase.
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "net/connection.h"
#include "platform/passphrase.h"
#include "platform/sockets.h"
#include "support/host_harness.h"
#include "support/scripted_host.h"
#include "support/session_fixture.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using hosttest::HostProcess;

// Each test fills in Settings, and for some the answer to a coming message box, before Connect,
// then pumps events until a screen row appears or the session has ended. The outcome is read from
// what the program leaves behind: the status line, the message boxes gathered in boxes, its log
// and its ini file, with the host's own log as the second witness. Settings, Screen and
// CurrentSocket are shared program state, so a test with several sessions closes or ends one
// before it starts the next.
class TlsSessionTest : public SessionProgramTest {
  protected:
    // A fatal failure here makes gtest skip the test body, so no session runs with missing
    // certificates.
    void SetUp() override {
        SessionProgramTest::SetUp();
        ASSERT_TRUE(certs.ok) << "the openssl command failed";
    }
    // Both settings live outside the fixture and would reach the next test. The responder must go
    // in any case: it captures locals of a test body that has already returned.
    void TearDown() override {
        plat::SetPassphraseResponder({});
        plat::SetConnectTimeLimit(plat::DefaultConnectTimeLimitMs);
        SessionProgramTest::TearDown();
    }
    // Port 0 lets the system pick a free port; tests read the real one from tlsPort.
    std::vector<std::string> TlsArgs(const std::string& cert, const std::string& key) {
        return {"--tls-port", "0", "--cert", cert, "--key", key};
    }
    // The mark fills columns 0 to 2 of the status row; the LU text starts at column 4.
    bool Secure() const { return std::string(Screen.StatusLine.data(), 3) == "TLS"; }
    // The socket is looked at only after the pumping, since the state changes while events are
    // handled. Both must hold: a state of NotConnected with a socket still open counts as a
    // failure.
    bool Ended() {
        return PumpUntil([] { return MainWindow.ConnectionState == NotConnected; }) &&
               CurrentSocket == -1;
    }

    // gtest builds a new fixture object for each test, so this is constructed before SetUp checks
    // it and is not shared between tests.
    TestCertificates certs;
};

TEST_F(TlsSessionTest, VerifiedHostGivesASecureTn3270eSession) {
    HostProcess host(TlsArgs(certs.hostCert, certs.hostKey));
    ASSERT_GT(host.tlsPort, 0) << host.Log();
    Settings.security = Security::Tls;
    Settings.caFile = certs.caFile;
    Connect("localhost", host.tlsPort);
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << Log();
    EXPECT_TRUE(Secure());
    // The text stops after "TLSv1." so that either TLSv1.2 or TLSv1.3 matches.
    EXPECT_TRUE(
        Logged("TLS: secure session with localhost:" + std::to_string(host.tlsPort) + " (TLSv1."))
        << Log();
    EXPECT_TRUE(Logged("TN3270E: functions agreed")) << Log();
    EXPECT_TRUE(host.WaitForLog("TLS established")) << host.Log();
    // With the CA file set and a matching host name, nothing may be asked.
    EXPECT_TRUE(boxes.empty());
}

// An LU by name over TLS with a certificate the user chose to trust.
TEST_F(TlsSessionTest, UntrustedCertificateRefusedThenTrustedForThisHostAndPort) {
    HostProcess host(TlsArgs(certs.hostCert, certs.hostKey));
    Settings.security = Security::Tls;
    Settings.luName = "DEMO0002";
    // No CA file is set here, so the issuer is unknown and the program asks. The reply must be in
    // place before Connect, because the box comes up during the pumping.
    answer = plat::IDYES;
    Connect("127.0.0.1", host.tlsPort);
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << Log();
    EXPECT_TRUE(Secure());
    // Eleven characters: "LU", a space and the eight of DEMO0002.
    EXPECT_EQ(std::string(Screen.StatusLine.data() + 4, 11), "LU DEMO0002");
    ASSERT_EQ(boxes.size(), 1u) << Log();
    const std::string where = "127.0.0.1:" + std::to_string(host.tlsPort);
    EXPECT_NE(boxes[0].first.find("The certificate of " + where +
                                  " cannot be trusted: the "
                                  "certificate was issued by an authority this computer does "
                                  "not trust."),
              std::string::npos)
        << boxes[0].first;
    EXPECT_NE(boxes[0].first.find("Subject: CN=localhost"), std::string::npos);
    EXPECT_NE(boxes[0].first.find("Issuer: CN=MRX3270 Test CA"), std::string::npos);
    // The log has the reason and the certificate: subject, issuer, validity, fingerprint.
    EXPECT_TRUE(Logged("TLS: secure connection to " + where +
                       " failed: the certificate was "
                       "issued by an authority this computer does not trust"))
        << Log();
    EXPECT_TRUE(Logged("  subject: CN=localhost"));
    EXPECT_TRUE(Logged("  issuer: CN=MRX3270 Test CA"));
    // Only the fixed start is compared, as dates and fingerprint depend on the certificate.
    EXPECT_TRUE(Logged("  valid from "));
    EXPECT_TRUE(Logged("  SHA-256 fingerprint: "));
    const std::string ini = ReadIni();
    EXPECT_NE(ini.find("[trusted certificates]\n" + where + "="), std::string::npos) << ini;
    // Only that host and port: another port of the same host is not trusted.
    HostProcess other(TlsArgs(certs.hostCert, certs.hostKey));
    // The first host is still running, so the second has another port but the same certificate. A
    // new question can therefore come only from the port being part of the trusted entry.
    CurrentSocket = CloseConnection(CurrentSocket);
    answer = plat::IDNO;
    boxes.clear();
    Connect("127.0.0.1", other.tlsPort);
    ASSERT_TRUE(Ended());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].first.find("cannot be trusted"), std::string::npos);
}

TEST_F(TlsSessionTest, ChangedCertificateAndWrongHostNameAreRefused) {
    HostProcess host(TlsArgs(certs.otherCert, certs.otherKey));
    const std::string where = "127.0.0.1:" + std::to_string(host.tlsPort);
    Settings.security = Security::Tls;
    Settings.caFile = certs.caFile;
    // Declining keeps this host out of the ini file, so the entry appended below is the only one
    // for it.
    answer = plat::IDNO;
    Connect("127.0.0.1", host.tlsPort); // the certificate is for wrong.example
    ASSERT_TRUE(Ended());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].first.find("the certificate was not issued for this host name"),
              std::string::npos)
        << boxes[0].first;

    // The temporary stream is closed at the end of this statement, so the entry is on disk before
    // the next Connect. AA:BB:CC is three bytes where SHA-256 gives 32, so it can match no real
    // certificate.
    std::ofstream(IniPath(), std::ios::app) << "[trusted certificates]\n" << where << "=AA:BB:CC\n";
    boxes.clear();
    Connect("127.0.0.1", host.tlsPort);
    ASSERT_TRUE(Ended());
    ASSERT_EQ(boxes.size(), 1u);
    // The host name is still wrong as well, but the changed fingerprint is the reason that must be
    // shown.
    EXPECT_NE(boxes[0].first.find("the host's certificate has changed since it was trusted"),
              std::string::npos)
        << boxes[0].first;
    EXPECT_NE(boxes[0].first.find("remove the entry " + where +
                                  " from the section [trusted certificates]"),
              std::string::npos)
        << boxes[0].first;
    EXPECT_NE(ReadIni().find(where + "=AA:BB:CC"), std::string::npos); // left as it was
    // Neither session got as far as Telnet.
    EXPECT_EQ(host.Log().find("TN3270E accepted"), std::string::npos) << host.Log();
}

TEST_F(TlsSessionTest, StartTlsWhenOfferedAndNoWordInTheClearWhenNot) {
    // No TLS port is given: the session starts in the clear on the ordinary port and changes to
    // TLS there.
    HostProcess host({"--starttls", "--cert", certs.hostCert, "--key", certs.hostKey});
    Settings.security = Security::StartTls;
    Settings.caFile = certs.caFile;
    Connect("localhost", host.port);
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << Log() << host.Log();
    EXPECT_TRUE(Secure());
    EXPECT_TRUE(host.WaitForLog("START_TLS: TLS follows")) << host.Log();
    EXPECT_TRUE(host.WaitForLog("TLS established"));
    CurrentSocket = CloseConnection(CurrentSocket);

    HostProcess plain;
    Connect("localhost", plain.port);
    ASSERT_TRUE(Ended());
    // The boxes were not cleared after the first session, so a count of one also shows that
    // START_TLS raised none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "The host localhost:" + std::to_string(plain.port) +
                                  " does not offer START_TLS: the session ends without a word "
                                  "sent in the clear.");
    // 40 is decimal for 0x28, the TN3270E option, which this host sends first.
    EXPECT_TRUE(Logged("TLS: the host does not offer START_TLS (it sent DO 40)")) << Log();
    // Waiting for the disconnect first matters: the checks below look for missing lines, and would
    // pass too early on a log still being written.
    ASSERT_TRUE(plain.WaitForLog("disconnected (closed by the client)")) << plain.Log();
    // The host heard nothing from us: not even an answer to DO TN3270E.
    EXPECT_EQ(plain.Log().find("TN3270E"), std::string::npos) << plain.Log();
    EXPECT_EQ(plain.Log().find("ignored"), std::string::npos) << plain.Log();
}

// A host that says nothing: the connect's time limit also ends the wait
// for START_TLS and for the handshake.
TEST_F(TlsSessionTest, SilentHostEndsAtTheTimeLimit) {
    const struct {
        Security security;
        const char* box;
    } cases[] = {
        {Security::Tls, "The session ends: the host did not complete the TLS handshake in time."},
        {Security::StartTls, "The session ends: the host did not offer START_TLS in time."},
    };
    // The host pauses for 3000, ten times this limit, so it is still silent when the limit runs
    // out.
    plat::SetConnectTimeLimit(300);
    for (const auto& t : cases) {
        ScriptedHost host;
        host.Pause(3000);
        host.Start();
        Settings.security = t.security;
        // Without this the second case would count the first one's box too.
        boxes.clear();
        Connect("127.0.0.1", host.Port());
        ASSERT_TRUE(Ended()) << Log();
        ASSERT_EQ(boxes.size(), 1u) << Log();
        EXPECT_EQ(boxes[0].first, t.box);
    }
}

TEST_F(TlsSessionTest, ClientCertificateWithItsPassphrase) {
    std::vector<std::string> args = TlsArgs(certs.hostCert, certs.hostKey);
    args.insert(args.end(), {"--client-ca", certs.clientCa});
    HostProcess host(args);
    Settings.security = Security::Tls;
    Settings.caFile = certs.caFile;
    Settings.certFile = certs.clientCert;
    Settings.keyFile = certs.clientKey;
    std::string asked;
    // The parameter answer hides the fixture's member of the same name, so this sets the
    // passphrase and not the reply to a message box.
    plat::SetPassphraseResponder([&](const std::string& prompt, std::string& answer) {
        asked = prompt;
        answer = certs.clientPassphrase;
        return true;
    });
    Connect("localhost", host.tlsPort);
    ASSERT_TRUE(WaitForRow(0, "LOGON")) << AllRows() << Log() << host.Log();
    EXPECT_EQ(asked, "Passphrase of the private key " + certs.clientKey + ":");
    // The host's log proves that the certificate was really presented; the prompt alone shows only
    // that the key was opened.
    EXPECT_TRUE(host.WaitForLog("client certificate /CN=Test User")) << host.Log();
}

} // namespace
