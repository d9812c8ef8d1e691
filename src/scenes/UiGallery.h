#pragma once

namespace updraft {

class Scene;

// Every interface widget on one screen, for screenshots and for checking the look by eye:
// `updraft --scene UiGallery`.
void buildUiGallery(Scene& scene);

} // namespace updraft
