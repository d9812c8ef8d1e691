#pragma once

#include "platform/core/Component.h"

#include <vector>

namespace updraft {

class SectionLook;

// On the main camera of the game scene, for windows whose shape changes while the game runs:
// the sections' sky stays wider than the view (a window widened from 9:16 to a 3:4 column
// would show the clear colour in strips beside the sky), and the bars beside the play area
// lean on the sky the camera looks at, the section's own (a dark night sky too), not only on
// the clear colour that the sections cover.
class SkyCover : public Component {
public:
    std::vector<SectionLook*> sections;
    float margin = 0.8f; // world units of sky beyond the view, shared by both sides

    void lateUpdate() override;

private:
    float width = 0;
};

} // namespace updraft
