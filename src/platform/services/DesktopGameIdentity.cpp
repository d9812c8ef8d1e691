/*
 * Keeps a player id and a signing key in one file and answers sign-in and credential requests from
 * them. loadOrMake fills storedId and storedKey on first need; the settings then decide whether
 * that id, another or none is used. signIn and fetchCredential do their work in callbacks posted
 * to the main thread's queue, and signedIn changes only there. An id shows only after a successful
 * signIn.
 */
#include "DesktopGameIdentity.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/io/FileSystem.h"
#include "platform/services/Base64Url.h"
#include "platform/services/PrivateFile.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <sys/stat.h>

namespace updraft {
namespace {

constexpr size_t maxIdLength = 128;

// Two digits a byte with a leading zero (10 gives "0a"), so 16 bytes make exactly the 32
// characters loadOrMake demands of a stored id. Throws when no random bytes are to be had;
// loadOrMake catches that.
std::string randomHexId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for an identity");
    std::string id;
    char digits[3];
    for (unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        id += digits;
    }
    return id;
}

long long systemUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

DesktopGameIdentity::DesktopGameIdentity(std::filesystem::path dataFolder, CallbackQueue& mainThread,
                                         std::function<long long()> now)
    : file(std::move(dataFolder) / "identity.json"), mainThread(mainThread),
      unixNow(now ? std::move(now) : systemUnixSeconds) {}

bool DesktopGameIdentity::isValidId(std::string_view id) {
    if (id.empty() || id.size() > maxIdLength) return false;
    for (char c : id) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

bool DesktopGameIdentity::loadOrMake() const {
    if (loaded) return storedKey.has_value();
    // Set before the work, so there is one attempt per object: after a failure later calls return
    // false without touching the disk again.
    loaded = true;
    std::string readError;
    if (auto text = readWholeFile(file, &readError)) {
        // With exceptions off, text that is not JSON gives a discarded value, which fails the
        // is_object test below and is treated as damaged.
        nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
        if (root.is_object() && root.value("playerId", "").size() == 32 && isValidId(root.value("playerId", ""))) {
            if (auto raw = base64UrlDecode(root.value("privateKey", "")))
                if (auto key = IdentityKey::fromPrivateBytes(*raw)) {
                    storedId = root.value("playerId", "");
                    storedKey = std::move(*key);
                    struct stat info {};
                    // The mask 077 picks the rights of group and others: mode 0644 leaves 044, so
                    // the file is narrowed to its owner.
                    if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0) ::chmod(file.c_str(), 0600);
                    return true;
                }
        }
        // Kept aside rather than lost: the old identity may still be tied to an account.
        std::filesystem::path aside = file;
        aside += ".damaged";
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        logLine("identity: " + file.string() + " is damaged; kept as " + aside.string() + ", a new identity is made");
    }
    try {
        IdentityKey key = IdentityKey::generate();
        std::string id = randomHexId();
        nlohmann::json root = {{"playerId", id}, {"privateKey", base64UrlEncode(key.privateBytes())}};
        // The file is written before the members are set, so an identity that could not be kept is
        // never handed out; it would be a different one on the next run.
        if (std::string error = writePrivateFileAtomically(file, root.dump()); !error.empty()) {
            logLine("identity: cannot keep the identity in " + file.string() + " (" + error + "); signed out");
            return false;
        }
        storedId = std::move(id);
        storedKey = std::move(key);
        return true;
    } catch (const std::exception& e) {
        logLine(std::string("identity: ") + e.what() + "; signed out");
        return false;
    }
}

const std::string* DesktopGameIdentity::madeOnceId() const { return loadOrMake() ? &storedId : nullptr; }

// The pointer leads into this object and must not outlive it.
const IdentityKey* DesktopGameIdentity::key() const { return loadOrMake() ? &*storedKey : nullptr; }

// Reads the setting on each call, so a change takes effect without a new sign-in. Only "auto"
// needs the stored identity here.
std::string DesktopGameIdentity::configuredId() const {
    std::string setting = Settings::instance().get("local_identity");
    if (setting.empty()) return {};
    if (setting == "auto") {
        const std::string* id = madeOnceId();
        return id ? *id : std::string();
    }
    if (!isValidId(setting)) {
        // playerId comes through here on each call while signed in, so the complaint is logged
        // once.
        if (!badIdLogged)
            logLine("identity: local_identity must be \"auto\", empty or up to 128 letters, digits, '.', '_' or '-'; "
                    "signed out");
        badIdLogged = true;
        return {};
    }
    return setting;
}

void DesktopGameIdentity::activate() {
    // Loads or makes the identity early, so the first sign-in need not. With an empty setting no
    // file is made.
    if (!Settings::instance().get("local_identity").empty()) loadOrMake();
}

void DesktopGameIdentity::signIn(std::function<void(bool success)> onResult) {
    // lifetime is passed as a weak pointer, so the callback, which uses this, is skipped once the
    // object is gone.
    mainThread.post(lifetime, [this, onResult = std::move(onResult)] {
        if (Settings::instance().get("local_sign_in") == "refuse") {
            logLine("identity: sign-in refused (local_sign_in is \"refuse\")");
            // A refusal also signs out a player who was signed in before.
            signedIn = false;
        } else {
            // A fixed id from the settings needs the key too, since credentials are signed with
            // it; without one the sign-in fails.
            signedIn = !configuredId().empty() && key() != nullptr;
        }
        if (onResult) onResult(signedIn);
    });
}

std::string DesktopGameIdentity::playerId() const { return signedIn ? configuredId() : std::string(); }

std::string DesktopGameIdentity::displayName() const {
    if (!signedIn) return {};
    std::string name = Settings::instance().get("local_identity_name");
    return name.empty() ? "Player" : name;
}

void DesktopGameIdentity::fetchCredential(std::string_view platform,
                                          std::function<void(std::optional<std::string> credential)> onCredential) {
    // The platform is copied because the caller's text may be gone by the time the callback runs.
    mainThread.post(lifetime, [this, platform = std::string(platform), onCredential = std::move(onCredential)] {
        std::optional<std::string> credential;
        // Looked up when the callback runs, so a signIn posted just before this request already
        // counts.
        std::string id = playerId();
        if (!id.empty()) {
            if (const IdentityKey* signing = key()) {
                credential = makeIdentityCredential(*signing, platform, id, unixNow());
                if (!credential) logLine("identity: no credential for the platform \"" + platform + "\"");
            }
        }
        // The caller is answered with an empty credential too: when signed out, without a key, or
        // when none could be made for the platform.
        if (onCredential) onCredential(std::move(credential));
    });
}

} // namespace updraft
