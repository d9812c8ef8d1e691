/*
 * Runs the game server inside the test process and sends it requests. The constructor builds the
 * store, the API on top of it and then the HTTP server, which runs on its own thread until
 * stopServing joins it. API and HTTP server both read the fixture's clock, so a test moves time
 * for both by setting one value. The request helpers build on each other: postSigned adds the time
 * and hash and calls post, which encodes the fields and calls postRaw. Only the HTTP server is
 * rebuilt on a restart, so accounts and scores survive it.
 */
#include "ServerFixture.h"

#include "platform/net/FormEncoding.h"
#include "server/api/Crypto.h"

#include <stdexcept>

namespace updraft::server::test {
namespace {

// A body that is not JSON gives a discarded value instead of an exception, so a test can still
// check the status of such an answer. Only a missing answer throws.
Answer answerOf(const httplib::Result& result) {
    if (!result) throw std::runtime_error("no answer from the test server");
    return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

httplib::Headers headersFor(const std::string& token) {
    if (token.empty()) return {};
    return {{"Authorization", "Bearer " + token}};
}

} // namespace

// The map is ordered by name, which fixes the order of the values whatever order the caller listed
// them in. The fields must not hold "hash" yet, or it would be signed too.
std::string signatureOf(const std::map<std::string, std::string>& fields, const std::string& key) {
    std::string input = key;
    for (const auto& [name, value] : fields) input += value;
    return md5Hex(input);
}

ServerFixture::ServerFixture(HttpServer::Options http, GameApi::Options apiOptions, SqliteStore::Options storeOptions) {
    storeOptions.file = folder / "server.sqlite";
    sqlite = std::make_unique<SqliteStore>(storeOptions);
    if (apiOptions.signingKey.empty()) apiOptions.signingKey = testSigningKey;
    // The clock is read on each call through this pointer, so a test can move it while the server
    // runs. It is atomic because the server reads it from other threads.
    apiOptions.clock = [this] { return clock.load(); };
    api = std::make_unique<GameApi>(*sqlite, apiOptions);
    http.port = 0;
    http.clock = [this] { return clock.load(); };
    httpOptions = http;
    startServing();
}

ServerFixture::~ServerFixture() { stopServing(); }

// On the first start boundPort is 0 and the system picks a free port. That port is remembered, so
// a later start asks for the same one and a client's address for the server stays good.
void ServerFixture::startServing() {
    if (server) return;
    httpOptions.port = boundPort;
    server = std::make_unique<HttpServer>(*api, httpOptions, nullptr, &metrics);
    std::string error;
    // Binding happens on the caller's thread, so an error is thrown to the test and the port is
    // known before anyone asks for it.
    if (!server->bind(error)) throw std::runtime_error(error);
    boundPort = server->port();
    serving = std::thread([this] { server->run(); });
}

// The thread runs inside the server object, so it has to be joined before the object is destroyed.
// Calling this when already stopped does nothing, which lets the destructor call it after a test
// has done so.
void ServerFixture::stopServing() {
    if (!server) return;
    server->stop();
    serving.join();
    server.reset();
}

Answer ServerFixture::postRaw(const std::string& path, const std::string& body, const std::string& token) {
    httplib::Client client("127.0.0.1", port());
    return answerOf(client.Post(path.c_str(), headersFor(token), body, "application/x-www-form-urlencoded"));
}

Answer ServerFixture::post(const std::string& path, std::map<std::string, std::string> fields,
                           const std::string& token) {
    return postRaw(path, formEncode(fields), token);
}

Answer ServerFixture::get(const std::string& path, std::map<std::string, std::string> fields,
                          const std::string& token) {
    httplib::Client client("127.0.0.1", port());
    return answerOf(client.Get((path + "?" + formEncode(fields)).c_str(), headersFor(token)));
}

Answer ServerFixture::postSigned(const std::string& path, std::map<std::string, std::string> fields,
                                 const std::string& token) {
    if (!fields.contains("time")) fields["time"] = std::to_string(clock.load());
    // Comes last, once the time is in place, because the hash covers all the other fields.
    fields["hash"] = signatureOf(fields);
    return post(path, fields, token);
}

std::string ServerFixture::login() {
    Answer answer = post("/api/v1/anonymous", {{"time", std::to_string(clock.load())}});
    return answer.body.at("data").at("token").get<std::string>();
}

} // namespace updraft::server::test
