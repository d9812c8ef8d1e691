/*
 * Loads and saves the player record as a whole file, with a second copy as the fallback. A load
 * goes through readFile and PlayerDataFormat::decode; content that does not decode, or a missing
 * file with a copy beside it, goes to recover, which asks the recovery sources in turn, falls back
 * to the default record and saves the result through Serialize. A save encodes first, then writes
 * the main file, then the copy. File system failures while reading the main file bypass recovery
 * and reach the caller.
 */
#include "DataManager.h"

#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/io/FileSystem.h"
#include "platform/io/NrbfReader.h"
#include "platform/io/PlayerNotices.h"
#include "player/PlayerDataFormat.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace updraft {
namespace {

// Null stands for FileSystem::real(). Serialize alone looks at it; readFile goes to the disk
// directly.
FileSystem* seam = nullptr;

// The file, or nothing when there is none. Reads at most one byte more than a stream may have,
// so that a huge file is refused by the reader without being loaded.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::error_code error;
    // exists() gives false without an error for a file that is simply absent. Any other failure
    // must throw, or Deserialize could take an unreachable file for a missing one and write a
    // default record over it.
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
        // The last chunk is usually short and sets the fail bit, so gcount() tells how much of it
        // is real; only bad() below marks a true read error.
        content.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) throw DataFileError("cannot read " + path.string());
    return content;
}

// Where a record can come back from when the file cannot be read, in order of trust. The
// server's progress backup belongs here too, after the good copy.
struct RecoverySource {
    const char* name;
    // Returns nothing on failure and must not throw, since recover calls it with no handler around
    // it.
    std::optional<PlayerData> (*read)();
};

std::optional<PlayerData> fromGoodCopy() {
    std::filesystem::path good = DataManager::goodCopyPath();
    std::optional<std::string> bytes;
    try {
        bytes = readFile(good);
    } catch (const DataFileError& error) {
        logLine(std::string("player data: the good copy cannot be read: ") + error.what());
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    try {
        return PlayerDataFormat::decode(*bytes);
    } catch (const std::exception& error) {
        // Keep it too, so that the default record written next does not replace it.
        std::filesystem::path aside = keepDamagedCopy(good);
        logLine(std::string("player data: the good copy is damaged too (") + error.what() + ")" +
                (aside.empty() ? std::string() : "; kept as " + aside.filename().string()));
        return std::nullopt;
    }
}

constexpr RecoverySource recoverySources[] = {
    {"the last good copy", fromGoodCopy},
};

constexpr const char* restoredNotice = "Your progress could not be read and has been restored from the last save.";
constexpr const char* lostNotice = "Your progress could not be read or restored, so it starts afresh.";

} // namespace

std::filesystem::path DataManager::path() { return DataFolder::path() / "DataFile.dat"; }

std::filesystem::path DataManager::goodCopyPath() { return DataFolder::path() / "DataFile.dat.good"; }

void DataManager::setFileSystem(FileSystem* fileSystem) { seam = fileSystem; }

void DataManager::Serialize(const PlayerData& playerData) {
    std::string bytes;
    try {
        bytes = PlayerDataFormat::encode(playerData);
    } catch (const nrbf::FormatError& error) {
        logLine(std::string("Failed to serialize. Reason: ") + error.what());
        throw;
    }
    FileSystem& fs = seam ? *seam : FileSystem::real();
    std::string error = writeFileAtomically(path(), bytes, fs);
    if (!error.empty()) throw DataFileError(error);
    // Comes after the main file has been written: when that write fails, the copy still holds the
    // previous record.
    if (std::string copyError = writeFileAtomically(goodCopyPath(), bytes, fs); !copyError.empty())
        logLine("player data: the good copy could not be refreshed: " + copyError);
}

PlayerData DataManager::Deserialize() {
    // Outside the try below, so a DataFileError leaves the file as it is instead of starting a
    // recovery.
    std::optional<std::string> bytes = readFile(path());
    if (!bytes) {
        std::error_code ignored;
        // With a good copy present, a missing file is a loss and not a first start; false because
        // there is nothing to set aside.
        if (std::filesystem::exists(goodCopyPath(), ignored)) return recover("is missing", false);
        PlayerData fresh = PlayerData::defaultRecord();
        Serialize(fresh);
        return fresh;
    }
    try {
        return PlayerDataFormat::decode(*bytes);
    } catch (const nrbf::FormatError& error) {
        logLine(std::string("Failed to deserialize. Reason: ") + error.what());
        return recover(std::string("is damaged (") + error.what() + ")", true);
    } catch (const WrongRootTypeError& error) {
        return recover(std::string("holds no player data (") + error.what() + ")", true);
    }
}

PlayerData DataManager::recover(const std::string& problem, bool fileIsThere) {
    std::string message = "player data: " + path().filename().string() + " " + problem;
    if (fileIsThere) {
        std::string error;
        // Has to come before Serialize below, which replaces the file. A failure here is only
        // logged and the recovery goes on.
        std::filesystem::path aside = keepDamagedCopy(path(), &error);
        message += aside.empty() ? "; it could not be kept: " + error : "; kept as " + aside.filename().string();
    }
    std::optional<PlayerData> record;
    const char* source = "the default record";
    for (const RecoverySource& candidate : recoverySources) {
        if ((record = candidate.read())) {
            source = candidate.name;
            break;
        }
    }
    // Taken before the default fills record, as has_value() is true either way afterwards.
    bool restored = record.has_value();
    if (!restored) record = PlayerData::defaultRecord();
    logLine(message + "; the record comes back from " + source);
    try {
        Serialize(*record);
    } catch (const std::exception& error) {
        // The record is still the one to play with; the next read recovers again.
        logLine(std::string("player data: the recovered record could not be written: ") + error.what());
    }
    PlayerNotices::post(restored ? restoredNotice : lostNotice, restored ? NoticeKind::Restored : NoticeKind::Lost,
                        restored ? "notice.progressRestored" : "notice.progressLost");
    return *record;
}

} // namespace updraft
