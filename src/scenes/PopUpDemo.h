#pragma once

namespace updraft {

class Scene;

// "PopUpDemo": the game scene's menu with the three kinds of pop-up over it in turn, a second
// each: a waiting message (frames 1 to 60), a prompt (61 to 120), then a question. For
// screenshots and for checking the look by eye:
// `updraft --headless --scene PopUpDemo --size 1080x1920 --frames 100 --screenshot prompt.png`.
void buildPopUpDemo(Scene& scene);

} // namespace updraft
