/*
 * Switches a board's message and RETRY button between hidden, failed and empty. Every state goes
 * through show(), and the text is set before the line is shown.
 */
#include "BoardStatus.h"

#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace updraft {

void BoardStatus::awake() {
    if (retryButton)
        retryButton->onClick.addListener([this] {
            // Looked up at the press, so the owner may set retry after awake() has run.
            if (retry) retry();
        });
    show(false, false);
}

void BoardStatus::showLoading() { show(false, false); }

void BoardStatus::showFailure() {
    if (message)
        message->setText(LanguageManager::text("leaderboard.offline", "No connection.\nTry again in a moment."));
    // Set here, not only when its label starts: the line shows in the very frame the board fails.
    if (retryLabel) retryLabel->setText(LanguageManager::text("leaderboard.retry", "RETRY"));
    show(true, true);
}

void BoardStatus::showRows(size_t count) {
    if (count > 0) {
        show(false, false);
        return;
    }
    if (message) message->setText(LanguageManager::text("leaderboard.empty", "No scores yet.\nBe the first!"));
    show(true, false);
}

// The button's active flag is the only record of a failure: the empty board shows the message
// without it.
bool BoardStatus::showsFailure() const { return retryButton && retryButton->gameObject().activeSelf(); }

void BoardStatus::show(bool shown, bool withRetry) {
    if (message) message->gameObject().setActive(shown);
    if (retryButton) retryButton->gameObject().setActive(shown && withRetry);
}

} // namespace updraft
