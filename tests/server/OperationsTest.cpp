// What an operator relies on: the client's address behind a proxy, and the metrics.
#include "ServerFixture.h"

#include <gtest/gtest.h>

namespace updraft::server::test {
namespace {

Answer signUpFrom(ServerFixture& server, const std::string& forwardedFor) {
    httplib::Client client("127.0.0.1", server.port());
    auto result =
        client.Post("/api/v1/anonymous", {{"X-Forwarded-For", forwardedFor}}, "", "application/x-www-form-urlencoded");
    if (!result) throw std::runtime_error("no answer");
    return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

// The sign-up limit of 2 serves as the probe: which requests share a count tells which address the
// server took for the client.
TEST(TrustedProxy, itsForwardedAddressIsTheClientAndNobodyElseCanClaimOne) {
    HttpServer::Options behindProxy;
    behindProxy.trustedProxies = {"127.0.0.1"};
    ServerFixture proxied(behindProxy, {.signupLimit = 2});
    for (int i = 0; i < 2; ++i) EXPECT_EQ(signUpFrom(proxied, "198.51.100.9, 203.0.113.5").status, 200);
    EXPECT_EQ(signUpFrom(proxied, "203.0.113.5").status, 429) << "the same client, whatever it claims before";
    EXPECT_EQ(signUpFrom(proxied, "203.0.113.6").status, 200) << "another client behind the same proxy";

    // With no trusted proxy all three requests count for the peer, 127.0.0.1. The third is refused
    // although each one names a different address.
    ServerFixture direct({}, {.signupLimit = 2});
    for (const char* claimed : {"203.0.113.1", "203.0.113.2"}) EXPECT_EQ(signUpFrom(direct, claimed).status, 200);
    EXPECT_EQ(signUpFrom(direct, "203.0.113.3").status, 429) << "an untrusted peer's header is ignored";
}

// The status is put on a line before the body, so one string serves to check both, as in "200\n"
// followed by the metrics.
std::string metricsFrom(ServerFixture& server, const std::string& forwardedFor = {}) {
    httplib::Client client("127.0.0.1", server.port());
    httplib::Headers headers;
    if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
    auto result = client.Get("/metrics", headers);
    if (!result) throw std::runtime_error("no answer");
    return std::to_string(result->status) + "\n" + result->body;
}

TEST(Metrics, countRequestsLatenciesAndRefusalsInThePrometheusFormat) {
    HttpServer::Options options;
    options.trustedProxies = {"127.0.0.1"};
    // One failed login is allowed. Of the two calls with an unknown token below, the first gets
    // 401 and uses that up, and the second gets 429 and counts as a limiter refusal.
    ServerFixture server(options, {.failedAuthLimit = 1});
    server.post("/api/v1/user/config", {});
    server.post("/api/v1/user/config", {});
    server.post("/api/v1/user/profile", {}, std::string(64, 'a'));
    server.post("/api/v1/user/profile", {}, std::string(64, 'a'));
    std::string text = metricsFrom(server);
    ASSERT_TRUE(text.starts_with("200\n")) << text;
    // Two config and two profile requests make the 4 of the duration histogram, so the metrics
    // request itself is not in its own answer. The newline that ends each expected line keeps a
    // count of 2 from matching 20.
    for (const char* line : {
             "updraft_requests_total{path=\"/api/v1/user/config\",status=\"200\"} 2\n",
             "updraft_requests_total{path=\"/api/v1/user/profile\",status=\"401\"} 1\n",
             "updraft_requests_total{path=\"/api/v1/user/profile\",status=\"429\"} 1\n",
             "updraft_limiter_refusals_total{limit=\"failed_authentication\"} 1\n",
             "updraft_request_duration_seconds_count 4\n",
             "updraft_request_duration_seconds_bucket{le=\"+Inf\"} 4\n",
             "# TYPE updraft_store_duration_seconds histogram\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    // The peer is the same trusted address as before. The forwarded header alone turns the 200
    // into 404.
    EXPECT_TRUE(metricsFrom(server, "203.0.113.5").starts_with("404\n")) << "never to a client behind the proxy";
}

} // namespace
} // namespace updraft::server::test
