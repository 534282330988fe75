// With a certificate and key set, the server speaks HTTPS only.

#include "server/ServerFixture.h"

namespace zelk::testing {
namespace {

// Makes a self-signed certificate with openssl, starts the server with it and asks for the health
// page over HTTPS and over plain HTTP.
class Tls : public testing::ServerFixture {};

TEST_F(Tls, ACertificateAndKeyMakeTheServerHttps) {
    testing::TempDir folder;
    const auto key = folder / "server.key";
    const auto certificate = folder / "server.pem";
    ASSERT_EQ(
        testing::runProgram("/usr/bin/openssl",
                            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                             "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days",
                             "1", "-keyout", key.string(), "-out", certificate.string()})
            .exitCode,
        0)
        << "openssl could not make a test certificate";
    auto settings = defaultSettings();
    settings.tlsCertificate = certificate;
    settings.tlsPrivateKey = key;
    startServer(settings);

    httplib::SSLClient secure("127.0.0.1", port);
    // Self-signed, so the certificate is its own authority.
    secure.set_ca_cert_path(certificate.c_str());
    secure.enable_server_certificate_verification(true);
    const auto health = secure.Get("/v1/health");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);

    const auto plain = client->Get("/v1/health");
    // A failed connection passes, as does any status but 200.
    EXPECT_FALSE(plain && plain->status == 200) << "plain HTTP was answered on the TLS port";
}

} // namespace
} // namespace zelk::testing
