/*
 * Waits a frame, notes the rectangle's height in size, then gives it the child's width as its
 * height and keeps its own width. Without a rectangle or a child, size stays 0.
 */
#include "MenuResize.h"

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/ui/RectTransform.h"

namespace updraft {

void MenuResize::start() {
    startRoutine([](MenuResize& self) -> Routine {
        co_await nextFrame();
        auto* own = self.gameObject().getComponent<RectTransform>();
        if (!own || !self.child) co_return;
        self.size = own->size().y;
        own->setSize({own->size().x, self.child->size().x});
    }(*this));
}

} // namespace updraft
