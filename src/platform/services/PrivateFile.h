#pragma once

#include "platform/io/FileSystem.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace updraft {

// Replaces a file that holds a secret (a private key) atomically, readable and writable by
// the owner only (mode 0600) from its first byte on. Empty string on success, else the error.
std::string writePrivateFileAtomically(const std::filesystem::path& path, std::string_view data,
                                       FileSystem& fs = FileSystem::real());

} // namespace updraft
