#pragma once

#include <string_view>

namespace updraft::server {

// The game's levels.json as it was when the server was built.
std::string_view levelsJson();

} // namespace updraft::server
