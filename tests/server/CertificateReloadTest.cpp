// SIGHUP reloads the certificate of a serving binary: connections made afterwards get the new one.
#include "ServerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace updraft::server::test {
namespace {

// A self-signed certificate whose common name is `name`, and its key, as PEM files; valid for an
// hour from a minute ago, or (`expired`) until an hour ago.
void writeCertificate(const std::string& name, const std::string& certificateFile, const std::string& keyFile,
                      bool expired = false) {
    // Every call makes a fresh key pair, so writing the same two paths again replaces both halves:
    // a certificate from one call never matches the key file of another.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();
    // X.509 versions count from zero in this field, so 2 means version 3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Both offsets are seconds from now. An expired certificate runs from 7200 to 3600 seconds
    // ago: its start moves back too, so that it still lies before its end.
    X509_gmtime_adj(X509_getm_notBefore(certificate), expired ? -7200 : -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), expired ? -3600 : 3600);
    X509_set_pubkey(certificate, key);
    // The name is the certificate's own, not a copy: adding the entry edits the certificate in
    // place, and the pointer is not to be freed.
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name.c_str()), -1,
                               -1, 0);
    // Issuer equal to subject is what makes it self-signed. It is set before signing because the
    // signature covers every field filled in above.
    X509_set_issuer_name(certificate, subject);
    X509_sign(certificate, key, EVP_sha256());
    // The certificate is replaced first and the key after it, so for a moment the two files do not
    // match. Callers send SIGHUP only after this function has returned, when both are closed.
    FILE* out = std::fopen(certificateFile.c_str(), "w");
    PEM_write_X509(out, certificate);
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

// The common name of the certificate a new TLS connection to `port` is shown.
std::string servedName(int port) {
    RawConnection connection(port);
    // A client context does not verify its peer by default, so the handshake completes with
    // self-signed certificates and the name can be read.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* tls = SSL_new(context);
    SSL_set_fd(tls, connection.fd());
    std::string name;
    // A failed handshake leaves the name empty, which a polling caller takes as "not yet" and
    // tries again.
    if (SSL_connect(tls) == 1) {
        // This call hands over a reference of its own, released below. The zeroed buffer gives an
        // empty name if there is no certificate or no common name.
        X509* certificate = SSL_get1_peer_certificate(tls);
        char text[256] = {};
        if (certificate)
            X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, text, sizeof text);
        name = text;
        X509_free(certificate);
        SSL_shutdown(tls);
    }
    SSL_free(tls);
    SSL_CTX_free(context);
    return name;
}

TEST(CertificateReload, sighupServesTheRenewedCertificateAndABrokenOneKeepsTheOld) {
    updraft::test::TempDir folder;
    std::string certificate = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
    std::ofstream((folder / "signing.key").string()) << "a-deployment-signing-key-0042\n";
    writeCertificate("first", certificate, key);
    ServerProcess server({"--database", (folder / "server.sqlite").string(), "--port", "0", "--cert", certificate,
                          "--key", key, "--signing-key-file", (folder / "signing.key").string()});
    // Fixes the starting point: "renewed" can later be seen only if the running process has read
    // the files again.
    EXPECT_EQ(servedName(server.port), "first");

    writeCertificate("renewed", certificate, key);
    server.signal(SIGHUP);
    std::string name;
    // The signal returns before the reload is done, so new connections are tried every 50 ms, up
    // to 40 times (about two seconds plus the handshakes), stopping at the first that shows the
    // new name.
    for (int i = 0; i < 40 && name != "renewed"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        name = servedName(server.port);
    }
    EXPECT_EQ(name, "renewed");

    std::ofstream(certificate, std::ios::trunc) << "not a certificate";
    server.signal(SIGHUP);
    // A refused reload changes nothing a client could wait for, hence a fixed pause before
    // checking that the process lives and still serves the earlier pair.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(server.running());
    EXPECT_EQ(servedName(server.port), "renewed") << "the pair that loaded last stays";
}

// Over TLS a file is streamed in pieces too, and arrives whole and exact.
TEST(CertificateReload, aLargeFileArrivesWholeOverHttps) {
    updraft::test::TempDir folder;
    std::string certificate = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
    std::ofstream((folder / "signing.key").string()) << "a-deployment-signing-key-0042\n";
    writeCertificate("files", certificate, key);
    std::filesystem::create_directories(folder / "promo" / "comet" / "video");
    std::string clip(5u << 20, '\0');
    // The i / 997 term shifts the pattern along the file, so pieces lost, repeated or swapped show
    // up: byte 0 is 0, while byte 1024 is (13312 + 1) & 0xff = 1. With i * 13 alone the bytes
    // would repeat every 256.
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<char>((i * 13 + i / 997) & 0xff);
    std::ofstream(folder / "promo" / "comet" / "video" / "clip.mp4", std::ios::binary) << clip;
    ServerProcess server({"--database", (folder / "server.sqlite").string(), "--port", "0", "--cert", certificate,
                          "--key", key, "--signing-key-file", (folder / "signing.key").string(), "--promo-dir",
                          (folder / "promo").string()});
    RawConnection connection(server.port);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* tls = SSL_new(context);
    SSL_set_fd(tls, connection.fd());
    ASSERT_EQ(SSL_connect(tls), 1);
    // "Connection: close" has the server end the connection after its answer, and that end is what
    // stops the read loop below.
    std::string request = "GET /promo/comet/video/clip.mp4 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(SSL_write(tls, request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
    std::string answer;
    char buffer[65536];
    // One SSL_read returns at most one TLS record (16 KB of data), so a 5 MiB body takes many
    // rounds; zero or a negative result ends them.
    for (int n; (n = SSL_read(tls, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    SSL_free(tls);
    SSL_CTX_free(context);
    EXPECT_EQ(statusOf(answer), 200);
    size_t head = answer.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos);
    // The 4 is the length of the blank line's "\r\n\r\n", which belongs to neither the headers nor
    // the body.
    EXPECT_EQ(answer.size() - head - 4, clip.size());
    EXPECT_TRUE(answer.substr(head + 4) == clip) << "the bytes are the file's";
}

// An expired certificate is named at start (the server still starts: the operator must see why
// browsers refuse it) and refused on reload, where the working one stays.
TEST(CertificateReload, anExpiredCertificateIsNamedAtStartAndRefusedOnReload) {
    updraft::test::TempDir folder;
    std::string certificate = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
    std::ofstream((folder / "signing.key").string()) << "a-deployment-signing-key-0042\n";
    const std::vector<std::string> flags = {"--database",
                                            (folder / "server.sqlite").string(),
                                            "--port",
                                            "0",
                                            "--cert",
                                            certificate,
                                            "--key",
                                            key,
                                            "--signing-key-file",
                                            (folder / "signing.key").string(),
                                            "--no-access-log"};
    writeCertificate("stale", certificate, key, true);
    {
        // The inner block destroys this server before the next one is started with the same flags,
        // and so on the same database file.
        ServerProcess stale(flags, ServerProcess::Output::WithErrors);
        // The warning goes through the server's log queue: it may come just after "listening".
        const std::string warning = "warning: the certificate " + certificate + " expired on";
        std::string said;
        for (int i = 0; i < 40 && said.find(warning) == std::string::npos; ++i) {
            // The text is rebuilt on each pass, so lines gathered earlier are not added twice.
            said.clear();
            for (const auto& line : stale.outputLines()) said += line;
            if (said.find(warning) == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_NE(said.find(warning), std::string::npos) << said;
    }
    writeCertificate("current", certificate, key);
    ServerProcess server(flags, ServerProcess::Output::WithErrors);
    // This pair is well formed and its key matches, so its dates are the only ground for refusing
    // it.
    writeCertificate("expired", certificate, key, true);
    server.signal(SIGHUP);
    std::string said;
    for (int i = 0; i < 40 && said.find("is kept") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        said.clear();
        for (const auto& line : server.outputLines()) said += line;
    }
    // The server started with a valid certificate, so these words can only come from the reload.
    EXPECT_NE(said.find("expired on"), std::string::npos) << said;
    EXPECT_EQ(servedName(server.port), "current") << "the working certificate stays";
}

} // namespace
} // namespace updraft::server::test
