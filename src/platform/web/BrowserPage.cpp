/*
 * Bridges the C++ game and the script of its hosting page in both directions. Outgoing calls run
 * JavaScript in place or on the page's own thread, and many go to optional hooks on Module, so a
 * page without a hook turns the call into a no-op. Coming back, the two extern "C" functions at
 * the end turn typed text and editing keys into events on the Input queue.
 */
#include "BrowserPage.h"

#include "platform/core/Input.h"

#include <cstdlib>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/threading.h>

namespace updraft {
namespace {

// clang-format off
EM_JS(char*, updraft_page_origin, (), {
    const origin = self.location.origin;
    const bytes = lengthBytesUTF8(origin) + 1;
    const at = _malloc(bytes);
    stringToUTF8(origin, at, bytes);
    return at;
});

EM_JS(int, updraft_open_tab, (const char* url), {
    // With noopener the browser answers null even when the tab opened; only a throw is a refusal.
    try {
        window.open(UTF8ToString(url), '_blank', 'noopener');
        return 1;
    } catch (refusal) {
        return 0;
    }
});

EM_JS(void, updraft_frame_done, (double frame, double logicMs), {
    if (Module.updraftFrameDone) Module.updraftFrameDone(frame, logicMs);
});

EM_JS(int, updraft_fixed_step, (), { return Module.updraftFixedStep ? 1 : 0; });

EM_JS(void, updraft_hold_sound, (int held), {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (held) {
        // Remembers whether sound was running before the hold, so that release does not start
        // audio that was already suspended.
        Module.updraftSoundWasOn = audio.state === 'running';
        audio.suspend();
    } else if (Module.updraftSoundWasOn) {
        audio.resume();
    }
});

EM_JS(int, updraft_online, (), { return self.navigator.onLine ? 1 : 0; });

EM_JS(int, updraft_carrier_data, (), {
    const connection = self.navigator.connection;
    return connection && connection.type === 'cellular' ? 1 : 0;
});
// clang-format on

} // namespace

void persistDataFile(const std::filesystem::path& file) {
    // The blocking form keeps the path's characters alive until the script has read them, since
    // they belong to the caller's `file`.
    MAIN_THREAD_EM_ASM(
        {
            if (Module.updraftPersistFile) Module.updraftPersistFile(UTF8ToString($0));
        },
        file.c_str());
}

// On the page's own thread at once: its queue of calls from other threads is served only while
// frames run, and the last ones come after the frames have stopped.
void persistDataFolder() {
    if (emscripten_is_main_runtime_thread())
        EM_ASM({
            if (Module.updraftPersist) Module.updraftPersist();
        });
    else
        MAIN_THREAD_ASYNC_EM_ASM({
            if (Module.updraftPersist) Module.updraftPersist();
        });
}

void browserGameEnded(int status) {
    EM_ASM(
        {
            if (Module.updraftEnded) Module.updraftEnded($0);
        },
        status);
}

std::string pageOrigin() {
    char* origin = updraft_page_origin();
    // The script allocated this buffer with _malloc, so the text is copied out before the buffer
    // is freed here.
    std::string text = origin ? origin : "";
    std::free(origin);
    return text;
}

// The view may lack a terminating zero, which UTF8ToString relies on, hence the temporary string.
bool openBrowserTab(std::string_view url) { return updraft_open_tab(std::string(url).c_str()) != 0; }

// A double holds frame numbers exactly up to 2^53.
void reportFrameToPage(int64_t frame, double logicMs) { updraft_frame_done(static_cast<double>(frame), logicMs); }

void browserLoopStarting() {
    EM_ASM({ Module.updraftLoopStarted = true; });
}

void followPageVisibility(void (*onChange)(bool hidden)) {
    // The lambda must capture nothing to serve as a C callback, so the target sits in a static; a
    // later call replaces the earlier target.
    static void (*visibilityChanged)(bool hidden) = nullptr;
    visibilityChanged = onChange;
    emscripten_set_visibilitychange_callback(nullptr, false,
                                             [](int, const EmscriptenVisibilityChangeEvent* event, void*) {
                                                 visibilityChanged(event->hidden != 0);
                                                 return EM_FALSE; // the page's other listeners hear it too
                                             });
}

void holdPageSound(bool held) { updraft_hold_sound(held ? 1 : 0); }

void showBrowserKeyboard(bool visible) {
    // Nothing waits for the page here; the flag travels by value, so no caller memory has to
    // outlive the call.
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            if (Module.updraftShowKeyboard) Module.updraftShowKeyboard($0 != 0);
        },
        visible ? 1 : 0);
}

bool pageWantsFixedStep() { return updraft_fixed_step() != 0; }

bool browserOnline() { return updraft_online() != 0; }

bool browserOnCarrierData() { return updraft_carrier_data() != 0; }

} // namespace updraft

// Text typed on the phone's keyboard, and its editing keys (1 Backspace, 2 Return, 3 Escape).
extern "C" EMSCRIPTEN_KEEPALIVE void updraft_page_text(const char* text) {
    updraft::InputEvent typed{updraft::InputEvent::Type::Text};
    typed.text = text;
    updraft::Input::push(typed);
}

extern "C" EMSCRIPTEN_KEEPALIVE void updraft_page_key(int which) {
    using updraft::Key;
    updraft::InputEvent key{updraft::InputEvent::Type::KeyDown};
    // An unlisted number still produces a key press: 2 gives Return, 7 gives Other.
    key.key = which == 1 ? Key::Backspace : which == 2 ? Key::Return : which == 3 ? Key::Escape : Key::Other;
    updraft::Input::push(key);
}
