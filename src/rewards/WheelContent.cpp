/*
 * Turns the wheel's JSON into a WheelContent, checking ranges as it reads; load sends the game's
 * asset through the same checks in parse.
 */
#include "WheelContent.h"

#include "course/ContentReader.h"

namespace updraft {

WheelContent WheelContent::parse(std::string_view text, const std::string& source) {
    const nlohmann::json json = ContentNode::parse(text, source);
    ContentNode root(json, source);
    root.allowOnly({"baseSpeed", "rounds", "prizes"});
    WheelContent wheel;
    wheel.baseSpeed = root.member("baseSpeed").number();
    // WheelManager::select recomputes the speed only while it is at least 1, so a base speed of 0
    // would never turn the wheel.
    if (wheel.baseSpeed < 1) root.member("baseSpeed").fail("must be at least 1 degree a frame");
    wheel.rounds = root.member("rounds").wholeNumber();
    // Zero is allowed and stops the wheel within its first turn; negative rounds could put the
    // target angle behind the start, out of reach.
    if (wheel.rounds < 0) root.member("rounds").fail("must not be negative");
    ContentNode prizes = root.member("prizes");
    if (prizes.size() == 0 || prizes.size() > maxPrizes)
        prizes.fail("must hold from 1 to " + std::to_string(maxPrizes) + " prizes");
    for (size_t i = 0; i < prizes.size(); ++i) {
        ContentNode prize = prizes.at(i);
        prize.allowOnly({"bonusCoins", "multiplier"});
        PrizeContent entry{prize.member("bonusCoins").wholeNumber(), prize.member("multiplier").number()};
        if (entry.bonusCoins < 0) prize.member("bonusCoins").fail("must not be negative");
        // A multiplier below 1 would take gems away from every later run.
        if (entry.multiplier < 1) prize.member("multiplier").fail("must be at least 1");
        wheel.prizes.push_back(entry);
    }
    return wheel;
}

WheelContent WheelContent::load() { return parse(ContentNode::readAsset("data/wheel.json"), "data/wheel.json"); }

} // namespace updraft
