/*
 * Copies one theme colour onto an image and a label, once at start and again on each theme change.
 * start registers apply as a listener and onDestroy removes it, because the callback holds a bare
 * pointer to this component.
 */
#include "TarvoCrossPromo_GetColor.h"

#include "crosspromo/TarvoCrossPromo.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace updraft {

void TarvoCrossPromo_GetColor::setUp(ColorType type, Image* tintedImage, Text* tintedLabel) {
    colorType = type;
    image = tintedImage;
    label = tintedLabel;
}

void TarvoCrossPromo_GetColor::start() {
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance)
        listener = promo->addColorsChangedListener([this] { apply(); });
    apply();
}

void TarvoCrossPromo_GetColor::onDestroy() {
    // Listener ids begin at 1, so 0 means nothing was registered, as when the promotion did not
    // exist at start.
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance; promo && listener)
        promo->removeColorsChangedListener(listener);
    listener = 0;
}

void TarvoCrossPromo_GetColor::apply() {
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    if (!promo) return;
    // Types past the logo take the text colour.
    ColorType type = colorType == ColorType::primary || colorType == ColorType::secondary ? colorType
                     : colorType == ColorType::logo                                       ? ColorType::logo
                                                                                          : ColorType::text;
    Color color = promo->GetColor(type);
    if (image) image->color = color;
    if (label) label->color = color;
}

} // namespace updraft
