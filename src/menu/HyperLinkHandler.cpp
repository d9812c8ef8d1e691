/*
 * Opens the page behind a link when the pointer is released over it. awake looks up the label
 * once, and update passes each release to pointerClick, which turns the position into a link id.
 */
#include "HyperLinkHandler.h"

#include "boot/SDKIds.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace updraft {

void HyperLinkHandler::awake() {
    linkText = gameObject().getComponent<Text>();
    canvas = nullptr;
    // The walk starts at the object itself and goes up, so the nearest canvas wins.
    for (Transform* at = &transform(); at && !canvas; at = at->parent())
        canvas = at->gameObject().getComponent<Canvas>();
    camera = canvas && canvas->renderMode == Canvas::RenderMode::WorldSpace ? Camera::main() : nullptr;
}

void HyperLinkHandler::update() {
    if (Input::pointerUp()) pointerClick(Input::pointerPosition());
}

void HyperLinkHandler::pointerClick(Vec2 screenPosition) {
    if (!linkText) return;
    int index = linkText->findIntersectingLink(screenPosition);
    // A negative index means the release was not over a link.
    if (index < 0) return;
    std::string id = linkText->linkId(index);
    const SDKIds* ids = SDKIds::Instance();
    // Without an SDKIds instance nothing is opened, but the line is still logged.
    if (id == "id_1") {
        if (ids) Services::current().links().openLink(ids->terms);
        logLine("1");
    } else if (id == "id_2") {
        if (ids) Services::current().links().openLink(ids->policy);
        logLine("2");
    }
}

} // namespace updraft
