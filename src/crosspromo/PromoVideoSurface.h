#pragma once

#include "platform/ui/Graphic.h"

#include <memory>

namespace updraft {

class Material;

// The banner's picture: the material's "_Preview" picture, with the clip (the material's
// texture) over it as opaque as its "_Blend" says. Without a preview it shows its colour.
class PromoVideoSurface : public Graphic {
public:
    std::shared_ptr<Material> material;

    void draw(UiPainter& painter, float alpha) override;
};

} // namespace updraft
