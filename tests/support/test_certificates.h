// Certificates made with the openssl command for one test: a test CA, a host
// certificate it signed for localhost and the loopback addresses, one it
// signed for another name, and a client certificate with an encrypted key.
#pragma once

#include <string>

struct TestCertificates {
    TestCertificates(); // makes them in a fresh temporary directory
    ~TestCertificates();
    bool ok = false;
    std::string directory;
    std::string caFile;                // the CA that signed the host certificates
    std::string hostCert, hostKey;     // localhost, 127.0.0.1, ::1
    std::string otherCert, otherKey;   // wrong.example only
    std::string clientCa;              // the CA of the client certificate
    std::string clientCert, clientKey; // key encrypted with clientPassphrase
    std::string clientPassphrase = "open sesame";
};
