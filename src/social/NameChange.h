#pragma once

#include <functional>
#include <memory>
#include <string>

namespace updraft {

struct PlayerInfo;

// The one rename, as both rename screens run it. The device keeps the name the server has: a
// new name is stored only once the server has taken it. A refusal says why and leaves the
// stored name; a refusal because the rename is used also fetches the server's name. While the
// backend cannot be reached a "RETRY" prompt stays up, each press sending the field's current
// text again; back closes it and puts the stored name back in the field. The callbacks come to
// nothing once the owner is gone.
class NameChange {
public:
    static constexpr const char* connectionPrompt =
        "An internet connection is required.\n Please check your connection and retry.";
    static constexpr const char* usedRenameMessage = "this account has used its one rename";

    struct Screen {
        std::function<std::string()> fieldText; // the input field, read at each send
        std::function<void()> renamed;          // after a success, or once the rename is known used
        std::function<void()> showStored;       // puts the stored name back on screen and in the field
    };
    explicit NameChange(Screen screen);

    // Sends the field's text unless it is empty or the name already stored; false when nothing was sent.
    bool saveName();

    void changeNameSuccess(const PlayerInfo& response);
    void changeNameFailure(const std::string& message);

private:
    void send();
    void refused(const std::string& message, std::function<void()> then = nullptr);
    void fetchServerName();

    Screen screen;
    std::string pending; // the name sent, as the server will keep it
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace updraft
