#pragma once

#include "platform/core/Component.h"

namespace updraft {

class RectTransform;
class Text;

// Keeps a pill as wide as its one-line label needs: the label's width plus `padding` on each
// side, never narrower than `minWidth` (canvas units). A longer number (a best score of four
// digits, a large balance) widens the pill about its pivot instead of running into its ends.
class FitWidthToText : public Component {
public:
    Text* text = nullptr;
    float padding = 0;
    float minWidth = 0;

    void awake() override;
    void start() override;
    void update() override;

private:
    void fit();
    RectTransform* rect = nullptr;
};

} // namespace updraft
