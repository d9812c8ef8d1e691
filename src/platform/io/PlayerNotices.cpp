/*
 * Holds the waiting notices in one function-local vector, built on first use, so a post from
 * another object's static initialisation still finds it ready.
 */
#include "PlayerNotices.h"

#include "platform/core/Log.h"

#include <utility>

namespace updraft {
namespace {
std::vector<PlayerNotice>& waiting() {
    static std::vector<PlayerNotice> notices;
    return notices;
}
} // namespace

void PlayerNotices::post(std::string text, NoticeKind kind, std::string tag) {
    logLine("notice for the player: " + text);
    auto& notices = waiting();
    // With 8 waiting, a ninth post drops the oldest first, so the size stays within capacity.
    if (notices.size() == capacity) notices.erase(notices.begin());
    notices.push_back({std::move(text), kind, std::move(tag)});
}

std::vector<PlayerNotice> PlayerNotices::takeAll() { return std::exchange(waiting(), {}); }

const std::vector<PlayerNotice>& PlayerNotices::pending() { return waiting(); }

void PlayerNotices::clear() { waiting().clear(); }

} // namespace updraft
