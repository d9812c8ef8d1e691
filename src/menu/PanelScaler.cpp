/*
 * Copies the offsets of `padding` once at start, keeping x and negating y, so (10, 20) becomes
 * (10, -20).
 */
#include "PanelScaler.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace updraft {

void PanelScaler::start() {
    auto* own = gameObject().getComponent<RectTransform>();
    if (!own || !padding) return;
    own->setOffsetMin({padding->offsetMin().x, -padding->offsetMin().y});
    own->setOffsetMax({padding->offsetMax().x, -padding->offsetMax().y});
}

} // namespace updraft
