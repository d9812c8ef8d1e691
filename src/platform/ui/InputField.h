#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

#include <string>
#include <string_view>

namespace updraft {

class Text;

// A one-line text entry. A click focuses it and opens the platform's text input (the
// on-screen keyboard on a phone); typing appends up to characterLimit characters (0: no
// limit), Backspace removes the last one, Return submits, Escape or a press elsewhere ends
// the edit. onValueChanged runs for every real change, onSubmit and onEndEdit with the text.
class InputField : public Selectable {
public:
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    int characterLimit = 0;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onSubmit;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return value; }
    void setText(std::string_view text);
    bool isFocused() const { return focused; }
    void activateInputField();
    void deactivateInputField();

    void pointerUp(Vec2 position, bool overThis) override;
    void update() override;
    void onDisable() override;

    // Characters (not bytes) of UTF-8 text.
    static size_t characterCount(std::string_view text);

private:
    void refreshLabels();
    std::string limited(std::string_view text) const;

    std::string value;
    bool focused = false;
    double caretStart = 0;
};

} // namespace updraft
