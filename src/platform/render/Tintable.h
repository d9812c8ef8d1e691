#pragma once

#include "platform/core/Math.h"

namespace updraft {

// Something drawn with a colour of its own that animations may drive: sprite renderers,
// world text, UI images and texts. The colour multiplies the art (and the material's tint).
class Tintable {
public:
    virtual ~Tintable() = default;
    virtual Color color() const = 0;
    virtual void setColor(Color value) = 0;
};

} // namespace updraft
