#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// What a notice tells the player: about their data, or an action that failed.
enum class NoticeKind {
    Restored, // something damaged was replaced by an earlier good copy
    Lost,     // something could not be recovered and starts again from its default
    Failed,   // something the player asked for (opening a link) could not be done
};

struct PlayerNotice {
    std::string text; // in English
    NoticeKind kind = NoticeKind::Restored;
    std::string tag; // the text's entry in the language packs, when it has one
    bool operator==(const PlayerNotice&) const = default;
};

// Messages for the player, posted by the stores when they recover from damage (often before
// any scene can show them) and taken by whatever shows them on screen. Process-wide, main
// thread only. Only the latest few are kept: a notice is for the moment, not a log.
class PlayerNotices {
public:
    static constexpr size_t capacity = 8;

    static void post(std::string text, NoticeKind kind, std::string tag = {});
    // Removes and returns every waiting notice, oldest first.
    static std::vector<PlayerNotice> takeAll();
    // The waiting notices, oldest first, left in place.
    static const std::vector<PlayerNotice>& pending();
    static void clear();
};

} // namespace updraft
