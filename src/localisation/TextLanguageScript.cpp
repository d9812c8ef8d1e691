#include "TextLanguageScript.h"

#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace updraft {

namespace {
std::vector<TextLanguageScript*>& liveScripts() {
    static std::vector<TextLanguageScript*> scripts;
    return scripts;
}
} // namespace

void TextLanguageScript::attached() {
    liveScripts().push_back(this);
    // The builders set the label's text before they tag it; that text is the last resort.
    if (Text* text = label()) built = text->text();
}

TextLanguageScript::~TextLanguageScript() {
    auto& scripts = liveScripts();
    scripts.erase(std::remove(scripts.begin(), scripts.end(), this), scripts.end());
}

void TextLanguageScript::start() { setText(); }

Text* TextLanguageScript::label() const { return gameObject().getComponent<Text>(); }

void TextLanguageScript::setText() {
    Text* text = label();
    if (!text) return;
    std::optional<std::string> found =
        LanguageManager::Instance ? LanguageManager::Instance->getText(textTag) : std::nullopt;
    text->setText(found ? *found : built);
}

const std::vector<TextLanguageScript*>& TextLanguageScript::live() { return liveScripts(); }

void TextLanguageScript::refreshAll() {
    // A copy: a label's change of text never adds or removes scripts, but stay safe anyway.
    std::vector<TextLanguageScript*> scripts = liveScripts();
    for (TextLanguageScript* script : scripts) script->setText();
}

} // namespace updraft
