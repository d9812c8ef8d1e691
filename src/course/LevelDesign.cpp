/*
 * Turns the JSON level list into Level records and stops at the first entry that breaks the
 * format. fromJson parses the text and passes each level to readLevel, which passes each pattern
 * to readPattern; the finished list is then checked for levels without a drawable pattern, which
 * are logged but kept. load feeds it an asset's text, and shared keeps one loaded design.
 * patternProbabilities is left empty here.
 */
#include "LevelDesign.h"

#include "course/ContentReader.h"
#include "course/ObstaclePrefabs.h"
#include "course/SectionLook.h"
#include "platform/core/Log.h"

namespace updraft {

namespace {

// Both spellings give the same slots: the text "X.x" and the list [true, false, true] each become
// true, false, true. An empty text gives a pattern without slots and is not refused here.
std::vector<bool> readExist(const ContentNode& node) {
    std::vector<bool> exist;
    if (node.json().is_string()) {
        for (char c : node.text()) {
            if (c != 'X' && c != 'x' && c != '.') node.fail("slots are \"X\" (an obstacle) or \".\" (a gap)");
            exist.push_back(c != '.');
        }
        return exist;
    }
    for (size_t i = 0; i < node.size(); ++i) exist.push_back(node.at(i).boolean());
    return exist;
}

Patterns readPattern(const ContentNode& node) {
    node.allowOnly({"distanceBetweenObstacles", "probability", "exist"});
    Patterns pattern;
    pattern.distanceBetweenObstacles = node.member("distanceBetweenObstacles").number();
    pattern.probability = node.member("probability").wholeNumber();
    pattern.exist = readExist(node.member("exist"));
    return pattern;
}

Level readLevel(const ContentNode& node) {
    node.allowOnly({"name", "score", "rowCount", "balloonSpeed", "maxVelocity", "glowSpeed", "maxGlowSize", "obstacles",
                    "patterns", "look"});
    Level level;
    // The label is read only so that a value of the wrong type is refused; the text itself is
    // dropped.
    if (node.has("name")) node.member("name").text();
    if (node.has("score")) level.score = node.member("score").number();
    level.rowCount = node.member("rowCount").wholeNumber();
    level.balloonSpeed = node.member("balloonSpeed").number();
    level.maxVelocity = node.member("maxVelocity").number();
    level.glowSpeed = node.member("glowSpeed").number();
    level.maxGlowSize = node.member("maxGlowSize").number();
    ContentNode obstacles = node.member("obstacles");
    for (size_t i = 0; i < obstacles.size(); ++i) {
        std::string name = obstacles.at(i).text();
        if (!isObstacleKind(name)) obstacles.at(i).fail("\"" + name + "\" is not an obstacle prefab");
        level.obstacles.push_back(std::move(name));
    }
    ContentNode patterns = node.member("patterns");
    for (size_t i = 0; i < patterns.size(); ++i) level.patterns.push_back(readPattern(patterns.at(i)));
    // Without this field the level keeps the default "low"; a given name must be one findSkyLook
    // knows.
    if (node.has("look")) {
        level.look = node.member("look").text();
        if (!findSkyLook(level.look))
            node.member("look").fail("\"" + level.look + "\" is not a look (low, high, dusk, night, orbit, deep)");
    }
    return level;
}

// Levels that the course cannot fill are legal data (the run copes with them as the rules
// say), but they are almost always a slip, so they are worth a line in the log.
void warnAboutUnfillableLevels(const LevelDesign& design, const std::string& source) {
    for (size_t i = 0; i < design.levels.size(); ++i) {
        const Level& level = design.levels[i];
        int32_t weight = 0;
        // Negative probabilities count as 0 so that they cannot cancel a drawable pattern: -3 and
        // 2 add up to 2, not -1, and nothing is logged.
        for (const Patterns& p : level.patterns) weight += p.probability > 0 ? p.probability : 0;
        if (level.patterns.empty())
            logLine(source + ": level " + std::to_string(i) + " has no patterns");
        else if (weight <= 0)
            logLine(source + ": level " + std::to_string(i) + " has no pattern with a positive probability");
    }
}

} // namespace

LevelDesign LevelDesign::fromJson(std::string_view text, const std::string& source) {
    nlohmann::json json = ContentNode::parse(text, source);
    ContentNode root(json, source);
    root.allowOnly({"levels"});
    ContentNode levels = root.member("levels");
    LevelDesign design;
    for (size_t i = 0; i < levels.size(); ++i) design.levels.push_back(readLevel(levels.at(i)));
    // An empty list is refused, so a design returned from here has at least level 0.
    if (design.levels.empty()) levels.fail("needs at least one level");
    warnAboutUnfillableLevels(design, source);
    return design;
}

LevelDesign LevelDesign::load(std::string_view assetName) {
    return fromJson(ContentNode::readAsset(assetName), std::string(assetName));
}

const LevelDesign& LevelDesign::shared() {
    // Built by the first call and reused by later ones; if load throws, the static stays unset and
    // the next call tries again.
    static const LevelDesign design = load("data/levels.json");
    return design;
}

} // namespace updraft
