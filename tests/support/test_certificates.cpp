/*
 * Builds two small certificate authorities and the certificates they sign by running openssl
 * through the shell, in a directory that lives as long as the object. Any failure leaves ok false,
 * which a test must check before it uses the paths.
 */
#include "support/test_certificates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A missing command also gives a nonzero status, so it counts as failed like any other error.
bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TestCertificates::TestCertificates() {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/mrx-certs-XXXXXX";
    // The directory name stays empty here, which tells the destructor that there is nothing to
    // remove.
    if (!mkdtemp(pattern)) return;
    directory = pattern;
    const std::string d = directory + "/";
    caFile = d + "ca.pem";
    hostCert = d + "host.pem";
    hostKey = d + "host.key";
    otherCert = d + "other.pem";
    otherKey = d + "other.key";
    clientCa = d + "clientca.pem";
    clientCert = d + "client.pem";
    clientKey = d + "client.key";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // openssl reads it.
    std::ofstream(d + "host.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\n";
    std::ofstream(d + "other.ext") << "subjectAltName=DNS:wrong.example\n";
    const std::string req = "openssl req -new -newkey rsa:2048 -nodes -subj ";
    const auto ca = [&](const std::string& name, const std::string& subject) {
        return Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '" + subject +
                   "' -keyout " + d + name + ".key -out " + d + name + ".pem");
    };
    const auto signedBy = [&](const std::string& name, const std::string& subject,
                              const std::string& issuer, const std::string& extra,
                              const std::string& ext) {
        // Takes two commands: the first makes a key and a request, the second has the issuer sign
        // it. For "host" this leaves host.key, host.csr and host.pem.
        return Run(req + "'" + subject + "' " + extra + " -keyout " + d + name + ".key -out " + d +
                   name + ".csr") &&
               Run("openssl x509 -req -days 2 -in " + d + name + ".csr -CA " + d + issuer +
                   ".pem -CAkey " + d + issuer + ".key -CAcreateserial -out " + d + name + ".pem" +
                   (ext.empty() ? "" : " -extfile " + d + ext));
    };
    // The order matters: both authorities must exist before they sign, and the first failure skips
    // the rest. The client key is encrypted last, into a second file that then replaces the plain
    // one under the same name.
    ok = ca("ca", "/CN=MRX3270 Test CA") && ca("clientca", "/CN=MRX3270 Test Client CA") &&
         signedBy("host", "/CN=localhost", "ca", "", "host.ext") &&
         signedBy("other", "/CN=wrong.example", "ca", "", "other.ext") &&
         signedBy("client", "/CN=Test User", "clientca", "", "") &&
         Run("openssl pkey -in " + clientKey + " -aes256 -passout 'pass:" + clientPassphrase +
             "' -out " + clientKey + ".enc") &&
         Run("mv " + clientKey + ".enc " + clientKey);
}

TestCertificates::~TestCertificates() {
    if (!directory.empty()) {
        // With an error code the removal does not throw, which a destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
}
