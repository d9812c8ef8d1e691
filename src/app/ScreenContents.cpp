#include "ScreenContents.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichTextParser.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <optional>

namespace updraft::screen {

namespace {

constexpr float invisibleAlpha = 0.01f;
constexpr size_t describedTexts = 40;
constexpr size_t describedLength = 60;

// The text as read: markup gone, line breaks as spaces, no blanks at the ends.
std::string plain(std::string_view markup) {
    std::string text = stripRichText(markup);
    std::replace(text.begin(), text.end(), '\n', ' ');
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The centre of an interface element in screen pixels, if its canvases are on and it is shown
// inside every mask above it and on the screen.
std::optional<Vec2> shownCentre(const RectTransform& element) {
    std::array<Vec2, 4> corners = element.worldCorners();
    Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    const Canvas* root = nullptr;
    for (const Transform* t = &element.transform(); t; t = t->parent()) {
        const GameObject& object = t->gameObject();
        if (auto* mask = object.getComponent<RectMask>(); mask && mask->enabled())
            if (auto* area = object.getComponent<RectTransform>(); area && !area->containsWorldPoint(centre))
                return std::nullopt;
        if (auto* canvas = object.getComponent<Canvas>()) {
            if (!canvas->isActiveAndEnabled()) return std::nullopt;
            root = canvas;
        }
    }
    if (!root) return std::nullopt;
    auto toScreen = UiSystem::canvasToScreen(*root);
    if (!toScreen) return std::nullopt;
    Vec2 at = toScreen->apply({centre.x, centre.y, 0}).xy();
    Vec2 size = Input::screenSize();
    if (at.x < 0 || at.y < 0 || at.x > size.x || at.y > size.y) return std::nullopt;
    return at;
}

bool isShown(const Text& text) {
    if (text.color.a * groupStateOf(text).alpha < invisibleAlpha) return false;
    return shownCentre(text.rectTransform()).has_value();
}

} // namespace

std::vector<std::string> visibleTexts() {
    std::vector<std::string> texts;
    Engine& engine = Engine::current();
    for (Text* text : engine.findObjectsOfType<Text>())
        if (std::string read = plain(text->text()); !read.empty() && isShown(*text)) texts.push_back(std::move(read));
    for (WorldText* text : engine.findObjectsOfType<WorldText>())
        if (std::string read = plain(text->text());
            !read.empty() && text->isVisible() && text->color().a >= invisibleAlpha)
            texts.push_back(std::move(read));
    return texts;
}

bool showsText(std::string_view part) {
    std::vector<std::string> texts = visibleTexts();
    return std::any_of(texts.begin(), texts.end(),
                       [part](const std::string& text) { return text.find(part) != std::string::npos; });
}

namespace {

// The first control that `wanted` picks and a press at its centre reaches, or why none is.
template <class Wanted>
LabelledControl findControl(Wanted wanted) {
    LabelledControl found;
    for (Selectable* control : Engine::current().findObjectsOfType<Selectable>()) {
        auto* area = control->gameObject().getComponent<RectTransform>();
        if (!area || !wanted(*control)) continue;
        std::optional<Vec2> centre = shownCentre(*area);
        if (!centre) continue;
        if (!control->isInteractableNow()) {
            found.problem = "one is shown but takes no press";
            continue;
        }
        if (UiSystem::instance().selectableAt(*centre) != control) {
            Graphic* over = UiSystem::instance().raycast(*centre);
            found.problem = "one is shown but a press at its centre reaches " +
                            (over ? "\"" + over->gameObject().name() + "\"" : std::string("nothing"));
            continue;
        }
        return {control, *centre, {}};
    }
    if (found.problem.empty()) found.problem = "none is shown";
    return found;
}

bool isLabelled(const Selectable& control, std::string_view label) {
    std::vector<const Transform*> open{&control.transform()};
    while (!open.empty()) {
        const Transform* node = open.back();
        open.pop_back();
        if (!node->gameObject().activeInHierarchy()) continue;
        if (auto* text = node->gameObject().getComponent<Text>();
            text && text->enabled() && plain(text->text()) == label && isShown(*text))
            return true;
        for (const Transform* child : node->children()) open.push_back(child);
    }
    return false;
}

// Is this object `path`: its name, or "Parent/Name" (as many parents as given)?
bool isNamed(const Transform& object, std::string_view path) {
    const Transform* node = &object;
    while (node) {
        size_t slash = path.rfind('/');
        std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (node->gameObject().name() != name) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        node = node->parent();
    }
    return false;
}

} // namespace

LabelledControl findLabelledControl(std::string_view label) {
    return findControl([label](const Selectable& control) { return isLabelled(control, label); });
}

LabelledControl findNamedControl(std::string_view objectName) {
    return findControl([objectName](const Selectable& control) { return isNamed(control.transform(), objectName); });
}

std::string describe() {
    std::string line = "scene " + Engine::current().activeScene().name() + "; texts";
    std::vector<std::string> texts = visibleTexts();
    if (texts.empty()) line += " none";
    for (size_t i = 0; i < texts.size() && i < describedTexts; ++i) {
        std::string text = texts[i].size() > describedLength ? texts[i].substr(0, describedLength) + "…" : texts[i];
        line += (i ? ", \"" : " \"") + text + "\"";
    }
    if (texts.size() > describedTexts) line += " and " + std::to_string(texts.size() - describedTexts) + " more";
    return line;
}

} // namespace updraft::screen
