/*
 * Turns the trail JSON into checked TrailLook records and builds scene objects from them.
 * trailLooksFromJson fills each record over its defaults and stops at the first bad entry, so a
 * caller gets the whole list or an exception. sharedTrailLooks keeps one parsed list for the rest
 * of the run. buildTrail then puts a ribbon or a particle system on a new child object, adds sway
 * when asked, and hands it back switched off.
 */
#include "TrailLooks.h"

#include "course/ContentReader.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "player/Cosmetics.h"
#include "run/TrailSway.h"

namespace updraft {

namespace {

// A missing key gives the fallback; a present one is read with no range check, so a gravity of
// -0.2 passes.
float optionalNumber(const ContentNode& node, std::string_view key, float fallback) {
    return node.has(key) ? node.member(key).number() : fallback;
}

// The test is !(value > 0) so that NaN fails as well as zero and negatives. The failure is
// reported on the member itself, which needs the key to be present: callers pass defaults above
// zero, so a fallback never gets that far.
float positive(const ContentNode& node, std::string_view key, float fallback) {
    float value = optionalNumber(node, key, fallback);
    if (!(value > 0)) node.member(key).fail("must be more than 0");
    return value;
}

} // namespace

std::vector<TrailLook> trailLooksFromJson(std::string_view text, const std::string& source) {
    nlohmann::json json = ContentNode::parse(text, source);
    ContentNode root(json, source);
    root.allowOnly({"trails"});
    ContentNode list = root.member("trails");
    std::vector<TrailLook> looks;
    for (size_t i = 0; i < list.size(); ++i) {
        ContentNode entry = list.at(i);
        entry.allowOnly({"trail", "kind", "art", "startColor", "endColor", "seconds", "startWidth", "endWidth", "rate",
                         "lifetime", "speed", "angle", "size", "endSize", "gravity", "radius", "swayWidth",
                         "swayPerSecond", "swayZigzag"});
        TrailLook look;
        ContentNode name = entry.member("trail");
        look.trail = name.text();
        if (!memberFromName<Trails>(look.trail)) name.fail("\"" + look.trail + "\" is not one of the trails");
        // The look joins the list only at the end of the loop, so it is compared with earlier
        // entries and not with itself.
        for (const TrailLook& earlier : looks)
            if (earlier.trail == look.trail) name.fail("\"" + look.trail + "\" is listed twice");
        ContentNode kind = entry.member("kind");
        std::string kindName = kind.text();
        if (kindName != "line" && kindName != "particles") kind.fail("expected \"line\" or \"particles\"");
        look.isLine = kindName == "line";
        if (entry.has("art")) look.art = entry.member("art").text();
        if (!look.isLine && look.art.empty()) entry.fail("a particle trail needs its \"art\"");
        if (entry.has("startColor")) look.startColor = entry.member("startColor").color();
        if (entry.has("endColor")) look.endColor = entry.member("endColor").color();
        look.seconds = positive(entry, "seconds", look.seconds);
        look.startWidth = optionalNumber(entry, "startWidth", look.startWidth);
        look.endWidth = optionalNumber(entry, "endWidth", look.endWidth);
        look.rate = positive(entry, "rate", look.rate);
        look.lifetime = positive(entry, "lifetime", look.lifetime);
        look.speed = optionalNumber(entry, "speed", look.speed);
        look.angle = optionalNumber(entry, "angle", look.angle);
        look.size = positive(entry, "size", look.size);
        look.endSize = optionalNumber(entry, "endSize", look.endSize);
        look.gravity = optionalNumber(entry, "gravity", look.gravity);
        look.radius = optionalNumber(entry, "radius", look.radius);
        look.swayWidth = optionalNumber(entry, "swayWidth", look.swayWidth);
        look.swayPerSecond = optionalNumber(entry, "swayPerSecond", look.swayPerSecond);
        if (entry.has("swayZigzag")) look.swayZigzag = entry.member("swayZigzag").boolean();
        looks.push_back(std::move(look));
    }
    return looks;
}

// Read and parsed on the first call. If that throws, the static stays unset and the next call
// tries again.
const std::vector<TrailLook>& sharedTrailLooks() {
    static const std::vector<TrailLook> looks =
        trailLooksFromJson(ContentNode::readAsset("data/trails.json"), "data/trails.json");
    return looks;
}

TrailData buildTrail(Transform& parent, const TrailLook& look, int sortingOrder) {
    GameObject& object = GameObject::create("Trail_" + look.trail, &parent);
    std::shared_ptr<Material> material;
    if (!look.art.empty()) {
        // The material is named after the trail, and the parser refuses repeated names, so two
        // trails of one list do not overwrite each other's texture.
        material = Material::shared("Trail_" + look.trail);
        material->setTexture(TextureCache::get(look.art));
    }
    if (look.isLine) {
        auto& ribbon = object.addComponent<TrailRenderer>();
        ribbon.time = look.seconds;
        ribbon.startWidth = look.startWidth;
        ribbon.endWidth = look.endWidth;
        ribbon.startColor = look.startColor;
        ribbon.endColor = look.endColor;
        if (material) ribbon.setMaterial(material);
        ribbon.setSortingOrder(sortingOrder);
        ribbon.setEnabled(false);
    } else {
        // The cone points down, behind the rising balloon.
        object.transform().setLocalRotation(180);
        auto& particles = object.addComponent<ParticleSystem>();
        particles.main.playOnAwake = false;
        // World space leaves particles where they were born while the balloon moves on; in local
        // space they would travel with it.
        particles.main.simulationSpace = ParticleSystem::Space::World;
        particles.main.startLifetime = look.lifetime;
        particles.main.startSpeed = look.speed;
        particles.main.startSize = look.size;
        particles.main.startColor = look.startColor;
        particles.main.gravityModifier = look.gravity;
        particles.shape.angle = look.angle;
        particles.shape.radius = look.radius;
        particles.rateOverTime = look.rate;
        particles.endSizeFactor = look.endSize;
        // The factor multiplies the birth alpha, so a start of 0.8 and an end of 0.2 give 0.25. A
        // start alpha of 0 would divide by zero, so it gives 0. Particles take nothing else from
        // endColor.
        particles.endAlphaFactor = look.startColor.a > 0 ? look.endColor.a / look.startColor.a : 0;
        particles.setMaterial(material);
        particles.setSortingOrder(sortingOrder);
    }
    // Both values must be above zero, or the trail runs straight. TrailSway rewrites this object's
    // local x, so the parent keeps its own position.
    if (look.swayWidth > 0 && look.swayPerSecond > 0) {
        auto& sway = object.addComponent<TrailSway>();
        sway.width = look.swayWidth;
        sway.perSecond = look.swayPerSecond;
        sway.zigzag = look.swayZigzag;
    }
    object.setActive(false);
    return {look.trail, &object, look.isLine};
}

} // namespace updraft
