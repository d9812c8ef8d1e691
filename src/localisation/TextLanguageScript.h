#pragma once

#include "platform/core/Component.h"

#include <string>
#include <vector>

namespace updraft {

class Text;

// Sits beside a label and shows the text of textTag in the scene's language, once, when it
// starts. The text the label was built with stays when no pack has the tag.
class TextLanguageScript : public Component {
public:
    std::string textTag;

    ~TextLanguageScript() override;
    void start() override;
    void setText();

    // The text the label was built with.
    const std::string& builtText() const { return built; }

    // Shows every live label's tag again, in the language chosen since (the menu's choice).
    static void refreshAll();
    // Every script that exists now, in every scene.
    static const std::vector<TextLanguageScript*>& live();

protected:
    void attached() override;

private:
    Text* label() const;
    std::string built;
};

} // namespace updraft
