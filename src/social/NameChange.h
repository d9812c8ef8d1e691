#pragma once

#include <functional>
#include <memory>
#include <string>

namespace updraft {

struct PlayerInfo;

// The one rename, as both rename screens run it: the new name is kept on the device at once,
// then sent; while the backend cannot be reached a "RETRY" prompt stays up and each press sends
// the field's current text again. The callbacks come to nothing once the owner is gone.
class NameChange {
public:
    static constexpr const char* connectionPrompt =
        "An internet connection is required.\n Please check your connection and retry.";
    static constexpr const char* usedRenameMessage = "this account has used its one rename";

    // `currentText` reads the input field at each send; `renamed` runs after a success.
    NameChange(std::function<std::string()> currentText, std::function<void()> renamed);

    // Sends the field's text unless it is empty or the name already stored; false when nothing was sent.
    bool saveName();

    void changeNameSuccess(const PlayerInfo& response);
    void changeNameFailure(const std::string& message);

private:
    void send();
    void refused(const std::string& message);

    std::function<std::string()> currentText;
    std::function<void()> renamed;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace updraft
