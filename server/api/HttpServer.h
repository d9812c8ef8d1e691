#pragma once

#include "server/api/GameApi.h"

#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace updraft::server {

// The HTTP side of updraft-server: cpp-httplib with settings that hold up under load, every
// request handed to GameApi, every answer JSON.
class HttpServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 8787;             // 0: any free port (see port())
        std::string certificateFile; // both set: HTTPS
        std::string keyFile;
        size_t threads = 16;          // always running
        size_t maxThreads = 256;      // the pool grows up to this while every thread is busy
        size_t keepAliveRequests = 8; // per connection
        int keepAliveSeconds = 3;
        int readTimeoutSeconds = 5;
        int writeTimeoutSeconds = 5;
        int backlog = 512;
        size_t maxBodyBytes = 256 * 1024; // larger bodies get 413
    };

    HttpServer(GameApi &api, Options options);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds the listening socket; false (with `error` set) when that fails.
    bool bind(std::string &error);
    // The bound port.
    int port() const { return boundPort; }
    // Serves until stop(); returns false if serving failed.
    bool run();
    void stop();

private:
    GameApi &api;
    Options options;
    std::unique_ptr<httplib::Server> http;
    int boundPort = 0;
};

} // namespace updraft::server
