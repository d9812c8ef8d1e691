/*
 * Writes ready-made texts into the labels of a leaderboard row; a label that is not set is
 * skipped.
 */
#include "LeaderBoardRow.h"

#include "platform/ui/Text.h"

namespace updraft {

void LeaderBoardRow::init(std::string_view rankText, std::string_view name, std::string_view scoreText) {
    if (rank) rank->setText(rankText);
    if (playerName) playerName->setText(name);
    if (score) score->setText(scoreText);
}

} // namespace updraft
