#pragma once

namespace updraft {

// The game-services platforms the backend knows, by the names sent as "platform".
struct Platform {
    static constexpr const char* Google = "google";
    static constexpr const char* Apple = "apple";
    static constexpr const char* Facebook = "facebook";
};

} // namespace updraft
