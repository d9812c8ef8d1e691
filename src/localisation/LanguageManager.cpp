/*
 * Picks the language, loads its pack and looks up texts by tag. A lookup tries the current pack,
 * then the fallback pack, and ends with no value, for which text puts in the English wording its
 * caller passed. The language is set by start, by a lookup that comes before it, and by
 * chooseLanguage.
 */
#include "LanguageManager.h"

#include "localisation/TextLanguageScript.h"
#include "platform/core/Log.h"
#include "platform/io/Preferences.h"
#include "platform/services/Services.h"

#include <algorithm>

namespace updraft {

namespace {
constexpr const char* choiceKey = "language";
} // namespace

const std::vector<std::string>& LanguageManager::packNames() {
    static const std::vector<std::string> names{"English", "French"};
    return names;
}

std::string LanguageManager::chosenLanguage() {
    const std::string kept = Preferences::device().getString(choiceKey);
    const auto& names = packNames();
    // A stored name counts only if it is one of the packs; otherwise the device's language
    // decides, and anything but French gives English.
    if (std::find(names.begin(), names.end(), kept) != names.end()) return kept;
    return Services::current().language().systemLanguage() == "French" ? "French" : "English";
}

void LanguageManager::start() { setLanguage(); }

void LanguageManager::setLanguage() {
    const std::string name = chosenLanguage();
    // Worked out before the load replaces currentLanguage. Setting the same language again reloads
    // its pack but logs nothing.
    const bool unchanged = chosen && currentLanguage && currentLanguage->name == name;
    currentLanguage = LanguagePack::load(name);
    chosen = true;
    if (!unchanged) logLine("language: " + name + (currentLanguage ? "" : " (no pack; the built texts stay)"));
}

std::optional<std::string> LanguageManager::getText(std::string_view tag) {
    // A builder that fills a text before the scene starts gets the language it will start with.
    if (!chosen) setLanguage();
    if (currentLanguage)
        if (const std::string* text = currentLanguage->getField(tag)) return *text;
    // When the current pack is the fallback itself, it has just been searched, so the second look
    // is skipped.
    const bool english = currentLanguage && currentLanguage->name == fallbackPack;
    if (!english) {
        if (auto pack = LanguagePack::load(fallbackPack))
            if (const std::string* text = pack->getField(tag)) {
                if (currentLanguage) reportMissing(tag, currentLanguage->name.c_str());
                return *text;
            }
    }
    reportMissing(tag, "any pack");
    return std::nullopt;
}

void LanguageManager::reportMissing(std::string_view tag, const char* where) {
    static std::vector<std::string> reported;
    // Each pair of place and tag is logged once per run; the line break keeps the two parts of the
    // key apart.
    std::string key = std::string(where) + "\n" + std::string(tag);
    if (std::find(reported.begin(), reported.end(), key) != reported.end()) return;
    reported.push_back(std::move(key));
    logLine("language: no text for \"" + std::string(tag) + "\" in " + where);
}

void LanguageManager::chooseLanguage(const std::string& packName) {
    Preferences& prefs = Preferences::device();
    prefs.setString(choiceKey, packName);
    prefs.save();
    setLanguage();
    // The refresh comes after setLanguage, so that labels find the new pack in place.
    TextLanguageScript::refreshAll();
}

std::string LanguageManager::text(std::string_view tag, std::string_view english) {
    if (Instance)
        if (auto found = Instance->getText(tag)) return *found;
    return std::string(english);
}

} // namespace updraft
