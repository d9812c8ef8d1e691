#pragma once

#include "crosspromo/PromoRecords.h"

#include "platform/core/Component.h"

namespace updraft {

class Image;
class Text;

// Tints a picture and a label (each when set) with one colour of the promotion's theme, and
// again whenever the theme changes (TarvoCrossPromo::SetColorConfiguration).
class TarvoCrossPromo_GetColor : public Component {
public:
    // Scene values.
    ColorType colorType = ColorType::primary;
    Image* image = nullptr;
    Text* label = nullptr;

    // Sets the scene values in one call (builders).
    void setUp(ColorType type, Image* tintedImage, Text* tintedLabel);

    void start() override;
    void onDestroy() override;
    void apply();

private:
    int listener = 0;
};

} // namespace updraft
