/*
 * Keeps the typed text and its focus, and mirrors both into the labels. While focused, update()
 * replays the frame's typing events; each edit goes through setText(), which filters and limits
 * the text before it stores, shows and announces it. activateInputField() and
 * deactivateInputField() are a pair: both switch the platform's text input and the UiSystem focus
 * together with the focused flag, so neither should be changed alone.
 */
#include "InputField.h"

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserPage.h"
#endif

#include <cmath>

namespace updraft {

// Counts the bytes that do not continue a character: UTF-8 continuation bytes have the form
// 10xxxxxx, so a two-byte é counts once.
size_t InputField::characterCount(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string InputField::limited(std::string_view text) const {
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the character's length. A byte that cannot start a
        // character is taken as one byte long, so the loop still moves on.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + length > text.size()) break; // a cut character
        if (lead < 0x20 || lead == 0x7F) {   // control characters never enter a field
            i += 1;
            continue;
        }
        if (characterLimit > 0 && characters >= static_cast<size_t>(characterLimit)) break;
        out.append(text.substr(i, length));
        ++characters;
        i += length;
    }
    return out;
}

void InputField::setText(std::string_view text) {
    std::string next = limited(text);
    // The comparison is with the limited text, so typing into a full field changes nothing and
    // raises no event.
    if (next == value) return;
    value = std::move(next);
    refreshLabels();
    onValueChanged.invoke(value);
}

void InputField::activateInputField() {
    if (focused || !isInteractableNow()) return;
    focused = true;
    // Restarting the blink here makes the caret visible at the moment of focus.
    caretStart = Time::realtimeSinceStartup();
    UiSystem::instance().setFocus(this);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
#ifdef __EMSCRIPTEN__
    showBrowserKeyboard(true);
#endif
    refreshLabels();
}

void InputField::deactivateInputField() {
    if (!focused) return;
    // Cleared before the calls below, so a nested call returns at the guard and onEndEdit runs
    // once per edit.
    focused = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
    showBrowserKeyboard(false);
#endif
    if (UiSystem::exists()) UiSystem::instance().clearFocus(this);
    refreshLabels();
    onEndEdit.invoke(value);
}

void InputField::pointerUp(Vec2 position, bool overThis) {
    if (overThis) activateInputField();
}

void InputField::onDisable() { deactivateInputField(); }

void InputField::update() {
    if (!focused) return;
    // In the order they came: a deletion and the next letter can arrive in one frame.
    for (const InputEvent& typed : Input::typing()) {
        if (typed.type == InputEvent::Type::Text) {
            setText(value + typed.text);
        } else if (typed.key == Key::Backspace && !value.empty()) {
            // Steps back over continuation bytes to the last character's lead byte. For "aé",
            // three bytes, cut goes from 2 to 1 and "a" remains.
            size_t cut = value.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
            setText(value.substr(0, cut));
        } else if (typed.key == Key::Return) {
            // onSubmit runs before onEndEdit, and events after Return in the same frame are
            // dropped.
            onSubmit.invoke(value);
            deactivateInputField();
            return;
        } else if (typed.key == Key::Escape) {
            deactivateInputField();
            return;
        }
    }
    // Needed even without typing, since the caret's blink depends on the time.
    refreshLabels();
}

void InputField::refreshLabels() {
    if (placeholder) {
        bool show = value.empty() && !focused;
        if (placeholder->enabled() != show) placeholder->setEnabled(show);
    }
    if (!textComponent) return;
    textComponent->richText = false; // what the player types is shown as typed, never as markup
    // A caret that blinks twice a second while focused.
    bool caretOn = focused && std::fmod(Time::realtimeSinceStartup() - caretStart, 1.0) < 0.5;
    // The caret exists only in the label; value never contains it.
    textComponent->setText(caretOn ? value + "|" : value);
}

} // namespace updraft
