#include "DataFolder.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace updraft {
namespace {
std::optional<std::filesystem::path>& cached() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}
} // namespace

std::filesystem::path DataFolder::userDefault() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "updraft";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "updraft";
    return std::filesystem::current_path() / "updraft-data";
}

std::filesystem::path DataFolder::path() {
    auto& folder = cached();
    if (!folder) {
        std::string configured = Settings::instance().get("data_dir");
        folder = configured.empty() ? userDefault() : std::filesystem::path(configured);
        std::error_code error;
        std::filesystem::create_directories(*folder, error);
        if (error) logLine("data folder " + folder->string() + " cannot be created: " + error.message());
    }
    return *folder;
}

void DataFolder::refresh() { cached().reset(); }

} // namespace updraft
