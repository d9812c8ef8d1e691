#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace updraft::test {

// A promotion server on a loopback port for one test: files put under paths below /promo/,
// each answered as asked (a number of failures first, or a body cut short), every request
// counted.
class PromoServer {
public:
    PromoServer();
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    // The base URL the game is given ("http://127.0.0.1:PORT/promo/").
    std::string url() const;
    void put(const std::string& path, std::string body);
    void putFile(const std::string& path, const std::filesystem::path& file);
    // The next `times` requests for `path` answer `status` before the file is served.
    void failFirst(const std::string& path, int times, int status = 503);
    // The next request for `path` announces the whole file but sends half and hangs up.
    void cutNext(const std::string& path);
    int requestsFor(const std::string& path) const;
    int requests() const;

private:
    void handle(const httplib::Request& request, httplib::Response& response);

    struct File {
        std::string body;
        int failuresLeft = 0;
        int failureStatus = 503;
        bool cut = false;
    };
    httplib::Server server;
    std::thread serving;
    int port = 0;
    mutable std::mutex lock;
    std::map<std::string, File> files;
    std::map<std::string, int> counts;
    int total = 0;
};

} // namespace updraft::test
