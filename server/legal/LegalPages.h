#pragma once

#include <optional>
#include <string_view>

namespace updraft::server {

// The game's privacy policy and terms of service, built into the server from
// server/legal/*.html and served as pages of their own at /privacy and /terms (the game's
// links point there unless the settings name other pages). None for any other path.
std::optional<std::string_view> legalPage(std::string_view path);

} // namespace updraft::server
