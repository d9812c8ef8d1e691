#pragma once

#include "boot/AccountServer.h"

#include <string>

namespace updraft::test {

// A real server holding other players' scores, and this device signed in to its own account.
struct BoardServer : AccountServer {
    std::string playerToken = backend.login();

    BoardServer() {
        prefs().setString("playerToken", playerToken);
        backend.post("/api/v1/user/name", {{"name", "Me"}}, playerToken);
    }
    void submit(const std::string& token, int score) {
        backend.postSigned("/api/v1/user/score", {{"mode", "single"}, {"value", std::to_string(score)}}, token);
    }
    // Another player, named "P<score>", with one score.
    void other(int score) {
        std::string token = backend.login();
        backend.post("/api/v1/user/name", {{"name", "P" + std::to_string(score)}}, token);
        submit(token, score);
    }
};

} // namespace updraft::test
