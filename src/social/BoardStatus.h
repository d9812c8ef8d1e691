#pragma once

#include "platform/core/Component.h"

#include <functional>

namespace updraft {

class Button;
class Text;

// The line a leaderboard shows in place of its rows when it has none to show: "no connection"
// with a RETRY button when the board could not be loaded, "no scores yet" when the board is
// empty. Hidden while a board loads and while rows show.
class BoardStatus : public Component {
public:
    Text* message = nullptr;
    Button* retryButton = nullptr;
    Text* retryLabel = nullptr;  // its label, set in the scene's language as it shows
    std::function<void()> retry; // reloads the board shown; set by the board that owns the line

    void awake() override;

    void showLoading();
    void showFailure();
    void showRows(size_t count);

    bool showsFailure() const;

private:
    void show(bool shown, bool withRetry);
};

} // namespace updraft
