#include "DataManager.h"

#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/io/FileSystem.h"
#include "platform/io/NrbfReader.h"
#include "player/PlayerDataFormat.h"

#include <cerrno>
#include <system_error>
#include <cstring>
#include <fstream>

namespace updraft {
namespace {

FileSystem* seam = nullptr;

// The file, or nothing when there is none. Reads at most one byte more than a stream may have,
// so that a huge file is refused by the reader without being loaded.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (error) throw DataFileError("cannot look for " + path.string() + ": " + error.message());
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataFileError("cannot open " + path.string() + ": " + std::strerror(errno));
    std::string content;
    char chunk[4096];
    while (content.size() <= nrbf::NrbfReader::maxInputBytes && in) {
        in.read(chunk, sizeof chunk);
        content.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) throw DataFileError("cannot read " + path.string());
    return content;
}

} // namespace

std::filesystem::path DataManager::path() { return DataFolder::path() / "DataFile.dat"; }

void DataManager::setFileSystem(FileSystem* fileSystem) { seam = fileSystem; }

void DataManager::Serialize(const PlayerData& playerData) {
    std::string bytes;
    try {
        bytes = PlayerDataFormat::encode(playerData);
    } catch (const nrbf::FormatError& error) {
        logLine(std::string("Failed to serialize. Reason: ") + error.what());
        throw;
    }
    std::string error = writeFileAtomically(path(), bytes, seam ? *seam : FileSystem::real());
    if (!error.empty()) throw DataFileError(error);
}

PlayerData DataManager::Deserialize() {
    std::optional<std::string> bytes = readFile(path());
    if (!bytes) {
        PlayerData fresh = PlayerData::defaultRecord();
        Serialize(fresh);
        return fresh;
    }
    try {
        return PlayerDataFormat::decode(*bytes);
    } catch (const nrbf::FormatError& error) {
        logLine(std::string("Failed to deserialize. Reason: ") + error.what());
        throw;
    }
}

} // namespace updraft
