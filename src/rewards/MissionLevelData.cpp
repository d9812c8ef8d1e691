#include "MissionLevelData.h"

#include "course/ContentReader.h"

namespace updraft {

std::vector<MissionLevelData> MissionLevelData::parse(std::string_view text, const std::string& source) {
    const nlohmann::json json = ContentNode::parse(text, source);
    ContentNode root(json, source);
    root.allowOnly({"steps"});
    ContentNode steps = root.member("steps");
    if (steps.size() == 0) steps.fail("must hold at least one step");
    std::vector<MissionLevelData> ladder;
    for (size_t i = 0; i < steps.size(); ++i) {
        ContentNode step = steps.at(i);
        step.allowOnly({"numberOfRows", "multiplier"});
        MissionLevelData entry{step.member("numberOfRows").wholeNumber(), step.member("multiplier").number()};
        if (entry.numberOfRows < 1) step.member("numberOfRows").fail("must be at least 1");
        // The ladder is climbed from the first step up: a step that needs fewer rows than the one
        // before it could never be the highest reached.
        if (!ladder.empty() && entry.numberOfRows <= ladder.back().numberOfRows)
            step.member("numberOfRows").fail("must be more than the step before");
        if (entry.multiplier < 1) step.member("multiplier").fail("must be at least 1");
        ladder.push_back(entry);
    }
    return ladder;
}

std::vector<MissionLevelData> MissionLevelData::load() {
    return parse(ContentNode::readAsset("data/missions.json"), "data/missions.json");
}

} // namespace updraft
