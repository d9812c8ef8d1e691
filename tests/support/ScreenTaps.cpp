/*
 * Finds interface elements by path and taps them through the engine's scripted input. Positions
 * come from the elements' laid-out corners, so the tap and the hit test both run the layout before
 * they ask for a centre.
 */
#include "support/ScreenTaps.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <stdexcept>

namespace updraft::test {

Vec2 centreOf(const GameObject& element) {
    auto* rect = element.getComponent<RectTransform>();
    if (!rect) throw std::logic_error("\"" + element.name() + "\" is no interface element");
    // Corners 0 and 2 are diagonally opposite: (10, 20) and (30, 60) give (20, 40).
    auto corners = rect->worldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}

Vec2 centreOf(const Component& element) { return centreOf(element.gameObject()); }

Selectable* controlAt(const GameObject& element) {
    UiSystem::instance().layoutNow();
    return UiSystem::instance().selectableAt(centreOf(element));
}

void tapOn(EngineHarness& h, const GameObject& element) {
    UiSystem::instance().layoutNow();
    h.input().tap(h.frame(), centreOf(element));
    h.step(4);
}

void tapOn(EngineHarness& h, const Component& element) { tapOn(h, element.gameObject()); }

GameObject& childAt(const GameObject& root, const std::string& path) {
    const Transform* at = &root.transform();
    // For "Panel/Card", start goes 0, 6, 11 and passes the size, 10, which ends the walk. A
    // missing name makes `at` null and ends it early.
    for (size_t start = 0; at && start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        at = at->find(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    if (!at) throw std::logic_error("\"" + root.name() + "\" has no \"" + path + "\"");
    return at->gameObject();
}

} // namespace updraft::test
