#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace updraft::test {

// Stands between the game and a real server on loopback and holds every request until the
// test releases it, then passes it on and the server's answer back: a server that answers late.
// With `intercept`, also a server that behaves otherwise: it sees each released request first
// (on the relay's thread) and may answer it itself (returning true) or change the body that is
// passed on.
class LateRelay {
public:
    using Intercept = std::function<bool(const httplib::Request& request, std::string& body, httplib::Response&)>;

    explicit LateRelay(int serverPort, Intercept intercept = {});
    ~LateRelay();
    LateRelay(const LateRelay&) = delete;
    LateRelay& operator=(const LateRelay&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    // Lets the held requests and every later one through.
    void release();
    // Requests that reached the relay so far.
    int received() const { return arrived.load(); }

private:
    void relay(const httplib::Request& request, httplib::Response& response);

    int serverPort;
    Intercept intercept;
    int port = 0;
    httplib::Server server;
    std::thread serving;
    std::mutex lock;
    std::condition_variable opened;
    bool released = false;
    std::atomic<int> arrived{0};
};

} // namespace updraft::test
