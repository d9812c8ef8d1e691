#include "ScreenAwake.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, updraft_keep_screen_awake, (int on), {
    Module.updraftAwake = on !== 0;
    const take = () => {
        if (!Module.updraftAwake || !navigator.wakeLock || document.visibilityState !== 'visible') return;
        if (Module.updraftWakeLock) return;
        navigator.wakeLock.request('screen').then((lock) => {
            Module.updraftWakeLock = lock;
            lock.addEventListener('release', () => { Module.updraftWakeLock = null; });
            if (!Module.updraftAwake) lock.release();
        }).catch(() => {}); // refused (battery saver, no permission): the screen may dim
    };
    if (!Module.updraftWakeFollowsPage) {
        Module.updraftWakeFollowsPage = true;
        document.addEventListener('visibilitychange', take); // the browser lets go of it when hidden
    }
    if (Module.updraftAwake) take();
    else if (Module.updraftWakeLock) Module.updraftWakeLock.release();
});
// clang-format on

} // namespace
#endif

namespace updraft {

void ScreenAwake::keep(bool on) {
    if (wanted == on) return;
    wanted = on;
#ifdef __EMSCRIPTEN__
    updraft_keep_screen_awake(on ? 1 : 0);
#endif
}

} // namespace updraft
