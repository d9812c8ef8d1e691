/*
 * Simulates a push subscription that is stored in a JSON file and survives restarts. start()
 * either restores the stored state silently or makes a new id, and registering later turns the
 * subscription on. Both kinds of change go through change(), which saves first, then updates the
 * state and posts the news to the observers on the main thread's queue.
 */
#include "DesktopPushService.h"

#include "platform/core/Log.h"
#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <cstdio>
#include <regex>

namespace updraft {
namespace {

// Accepts lower case only, the form newUuid() writes; an id with capitals is treated as damage.
bool looksLikeUuid(const std::string& text) {
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    return std::regex_match(text, uuid);
}

} // namespace

DesktopPushService::DesktopPushService(std::filesystem::path dataFolder, CallbackQueue& mainThread)
    : file(std::move(dataFolder) / "push.json"), mainThread(mainThread) {}

std::string DesktopPushService::newUuid() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no random bytes for a push id");
    // These two lines set the version and variant bits and keep the other bits random: 0xA7 in
    // b[6] becomes 0x47, and 0xFF in b[8] becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

void DesktopPushService::addSubscriptionObserver(std::function<void(const PushSubscriptionChange&)> observer) {
    if (observer) observers.push_back(std::move(observer));
}

void DesktopPushService::start(std::string_view appId, std::function<void(const PushNotificationOpened&)> onOpened) {
    // A repeated start is ignored, its callback included. An empty app id leaves started false, so
    // a later call with an id still works.
    if (started) return;
    if (appId.empty()) {
        logLine("push: no app id; the push service does not start");
        return;
    }
    started = true;
    opened = std::move(onOpened);
    if (auto text = readWholeFile(file)) {
        // With exceptions off, broken JSON gives a discarded value, which fails the is_object()
        // test below.
        nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
        if (root.is_object() && looksLikeUuid(root.value("userId", ""))) {
            state.userId = root.value("userId", "");
            state.subscribed = root.value("subscribed", false);
            return;
        }
        logLine("push: " + file.string() + " is damaged; a new push id is made");
    }
    try {
        // If no id can be made or saved, the service counts as started but has no user id, and
        // registering then does nothing.
        change({newUuid(), false});
    } catch (const std::exception& e) {
        logLine(std::string("push: ") + e.what());
    }
}

PushPermissionSubscriptionState DesktopPushService::permissionSubscriptionState() const { return {true, state}; }

void DesktopPushService::registerForPushNotifications() {
    if (!started || !state.userId || state.subscribed) return;
    change({state.userId, true});
}

bool DesktopPushService::save(const PushSubscriptionState& to) {
    nlohmann::json root = {{"userId", to.userId.value_or("")}, {"subscribed", to.subscribed}};
    if (std::string error = writeFileAtomically(file, root.dump()); !error.empty()) {
        logLine("push: cannot keep the subscription in " + file.string() + ": " + error);
        return false;
    }
    return true;
}

void DesktopPushService::change(PushSubscriptionState to) {
    // An id that is not kept would change at the next start: better no subscription than that.
    if (!save(to)) return;
    // Built before state is overwritten, since it needs the old value as well as the new one.
    PushSubscriptionChange changed{state, to};
    state = std::move(to);
    mainThread.post(lifetime, [this, changed] {
        auto current = observers; // an observer may add another
        for (auto& observer : current) observer(changed);
    });
}

} // namespace updraft
