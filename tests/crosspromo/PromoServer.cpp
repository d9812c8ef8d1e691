/*
 * Runs a local HTTP server on its own thread and serves files from memory, with failures on
 * request. Tests fill the file table and set faults from their thread while handle answers on the
 * server's threads, so one lock guards the table and the counts. For each request handle counts
 * first, then applies pending failures, then a cut, and otherwise sends the body.
 */
#include "PromoServer.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace updraft::test {

PromoServer::PromoServer() {
    server.Get(R"(/promo/(.*))",
               [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
    // One request a connection: stopping never waits for a client's idle connection to time out.
    server.set_keep_alive_max_count(1);
    // Any free port will do, and it is known before the thread starts, so url is valid once the
    // constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("the promotion server cannot listen");
    serving = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PromoServer::~PromoServer() {
    // Stop comes first: the thread ends only when listening does, and join would otherwise wait
    // forever.
    server.stop();
    serving.join();
}

std::string PromoServer::url() const { return "http://127.0.0.1:" + std::to_string(port) + "/promo/"; }

void PromoServer::put(const std::string& path, std::string body) {
    std::lock_guard guard(lock);
    // Only the body is replaced; failures or a cut already set for the path stay.
    files[path].body = std::move(body);
}

void PromoServer::putFile(const std::string& path, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    put(path, bytes.str());
}

// With times 2 and status 503, two requests get 503 and the third gets the body.
void PromoServer::failFirst(const std::string& path, int times, int status) {
    std::lock_guard guard(lock);
    files[path].failuresLeft = times;
    files[path].failureStatus = status;
}

void PromoServer::cutNext(const std::string& path) {
    std::lock_guard guard(lock);
    files[path].cut = true;
}

int PromoServer::requestsFor(const std::string& path) const {
    std::lock_guard guard(lock);
    auto it = counts.find(path);
    return it == counts.end() ? 0 : it->second;
}

int PromoServer::requests() const {
    std::lock_guard guard(lock);
    return total;
}

void PromoServer::handle(const httplib::Request& request, httplib::Response& response) {
    std::string path = request.matches[1];
    std::lock_guard guard(lock);
    // Counted before the lookup, so 404s, failures and cut answers count as requests too.
    ++counts[path];
    ++total;
    auto it = files.find(path);
    if (it == files.end()) {
        response.status = 404;
        return;
    }
    File& file = it->second;
    if (file.failuresLeft > 0) {
        --file.failuresLeft;
        response.status = file.failureStatus;
        return;
    }
    // Reached only when no failures are left, so a cut set along with them waits its turn.
    if (file.cut) {
        file.cut = false;
        std::string half = file.body.substr(0, file.body.size() / 2);
        // Announces the full size but sends half: of 1000 bytes the client gets 500. The half is
        // captured by value because the provider runs after this method has returned and released
        // the lock.
        response.set_content_provider(file.body.size(), "application/octet-stream",
                                      [half](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset == 0) sink.write(half.data(), half.size());
                                          return offset == 0; // then hang up with the rest unsent
                                      });
        return;
    }
    response.set_content(file.body, "application/octet-stream");
}

} // namespace updraft::test
