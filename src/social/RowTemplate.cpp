/*
 * Writes a leaderboard row's three texts, skipping a label that is null; rank 3 becomes "# 3".
 */
#include "RowTemplate.h"

#include "platform/ui/Text.h"

#include <string>

namespace updraft {

void RowTemplate::setInfo(int32_t rankNumber, std::string_view name, std::string_view scoreText) {
    if (rank) rank->setText("# " + std::to_string(rankNumber));
    if (userName) userName->setText(name);
    if (score) score->setText(scoreText);
}

} // namespace updraft
