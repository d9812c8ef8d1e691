/*
 * Runs the game's config request over HTTPS against a local server whose certificate was made
 * moments earlier, and checks that the client accepts it once `backend_ca_file` names that
 * certificate, and not before. The fixture writes the certificate and key into a temporary folder,
 * starts the server with them, then fetches through the engine harness. Between the two fetches
 * only that setting is changed.
 */
#include "ClientHarness.h"

#include "backend/GameService.h"
#include "platform/core/Settings.h"
#include "server/ServerFixture.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <optional>

namespace updraft::test {
namespace {

// Writes a self-signed certificate for 127.0.0.1 and its key as PEM files.
void writeSelfSignedCertificate(const std::string& certificateFile, const std::string& keyFile) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that may carry the
    // extensions added below.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Validity starts a minute in the past, so a small clock difference doesn't make the
    // certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate its own trust anchor.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // The signature covers all fields and extensions, so signing has to come after the last of
    // them is set.
    X509_sign(certificate, key, EVP_sha256());
    FILE* out = std::fopen(certificateFile.c_str(), "w");
    PEM_write_X509(out, certificate);
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

server::HttpServer::Options httpsOptions(const TempDir& folder) {
    writeSelfSignedCertificate((folder / "cert.pem").string(), (folder / "key.pem").string());
    server::HttpServer::Options options;
    options.certificateFile = (folder / "cert.pem").string();
    options.keyFile = (folder / "key.pem").string();
    return options;
}

class Tls : public ::testing::Test {
protected:
    // Declared before `backend`, whose initializer writes the PEM files into this folder: members
    // are initialized in declaration order.
    TempDir folder;
    server::test::ServerFixture backend{httpsOptions(folder)};
    EngineHarness harness;

    std::pair<bool, std::string> fetchConfig() {
        Settings::instance().set("backend_url", "https://127.0.0.1:" + std::to_string(backend.port()));
        std::optional<ConfigResponse> config;
        std::string failure;
        GameService::getConfig([&](const ConfigResponse& r) { config = r; },
                               [&](const std::string& t) { failure = t; });
        // Either callback ends the wait, so a refused connection returns its error text at once.
        pumpUntil(harness, [&] { return config.has_value() || !failure.empty(); });
        return {config && config->result == "success", failure};
    }
};

TEST_F(Tls, aSelfHostedServersCertificateIsTrustedOnlyWhenConfigured) {
    auto [untrusted, failure] = fetchConfig();
    EXPECT_FALSE(untrusted) << "an unknown certificate is never accepted";
    EXPECT_FALSE(failure.empty());

    Settings::instance().set("backend_ca_file", (folder / "cert.pem").string());
    auto [trusted, error] = fetchConfig();
    EXPECT_TRUE(trusted) << error;
}

} // namespace
} // namespace updraft::test
