#pragma once

#include <string>

namespace updraft::server {

// A display name for a new anonymous account: a word pair and four digits ("CalmKestrel4821").
std::string generatedName();

} // namespace updraft::server
