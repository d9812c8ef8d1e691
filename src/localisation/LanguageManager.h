#pragma once

#include "LanguagePack.h"

#include "platform/core/Singleton.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// The language of the scene's texts. It publishes itself when it is created and chooses its
// pack when it starts: the language the player chose in the menu's settings (the preference
// "language"), else the device's language; French takes the "French" pack, every other language
// "English". Every scene a player sees holds one, made before the scene's labels.
//
// A tag the chosen pack lacks shows the English text, and the tag is logged once; a tag no pack
// has leaves the caller's own text.
class LanguageManager : public SceneSingleton<LanguageManager> {
public:
    static constexpr const char* fallbackPack = "English";

    std::shared_ptr<const LanguagePack> currentLanguage; // none when no pack could be loaded

    void start() override;

    void setLanguage();
    // The text of `tag` in the current pack, or in English when the current pack lacks it.
    std::optional<std::string> getText(std::string_view tag);

    // The menu's language choice: kept in the preferences, loaded now and shown on every label
    // of the scene.
    void chooseLanguage(const std::string& packName);

    // The packs the game has, in the order the menu's language button goes through them.
    static const std::vector<std::string>& packNames();
    // The pack the game uses: the kept choice when it names a pack, else by the device language.
    static std::string chosenLanguage();
    // A text set by code rather than a tagged label: the scene's language, else `english`.
    static std::string text(std::string_view tag, std::string_view english);

private:
    bool chosen = false;
    // Logs a tag once for the process, however many labels and scene loads ask for it.
    static void reportMissing(std::string_view tag, const char* where);
};

} // namespace updraft
