/*
 * Picks a language name from the "language" setting or, when that is empty or "auto", from the
 * locale environment. Both go through languageOf, which matches the text against one table, and
 * English is the answer when nothing matches.
 */
#include "DesktopDeviceLanguage.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace updraft {
namespace {

// ISO 639-1 codes of the languages a phone reports, with the names packs are named after.
constexpr std::pair<std::string_view, std::string_view> languages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},    {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"zh", "Chinese"},   {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},
    {"en", "English"},    {"et", "Estonian"},  {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},
    {"de", "German"},     {"el", "Greek"},     {"he", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
    {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},
    {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sr", "Serbian"},    {"hr", "Croatian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"}, {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"hi", "Hindi"},
};

std::string lower(std::string_view text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char beyond ASCII can have.
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

// Tries the whole text as a language name, then its leading part as a code, ignoring case: "pt-BR"
// becomes "pt-br", is cut to "pt" and gives "Portuguese".
std::optional<std::string> DesktopDeviceLanguage::languageOf(std::string_view locale) {
    std::string wanted = lower(locale);
    for (const auto& [code, name] : languages)
        if (wanted == lower(name)) return std::string(name);
    // "fr_CA.UTF-8@euro": the language code ends at the territory, the code set or the modifier.
    std::string code = wanted.substr(0, wanted.find_first_of("_.@-"));
    // The table's codes are lower case, as wanted already is, so a plain comparison is enough.
    for (const auto& [known, name] : languages)
        if (code == known) return std::string(name);
    return std::nullopt;
}

std::string DesktopDeviceLanguage::environmentLocale() {
    // An empty variable counts as unset, but one set to an unknown locale still ends the search:
    // LC_ALL "C" hides LANG "de_DE.UTF-8".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return {};
}

std::string DesktopDeviceLanguage::systemLanguage() const {
    std::string setting = Settings::instance().get("language");
    if (!setting.empty() && setting != "auto") {
        // An unknown setting gives English without falling back to the environment.
        if (auto name = languageOf(setting)) return *name;
        logLine("language: unknown language \"" + setting + "\" in the settings; English");
        return "English";
    }
    return languageOf(environmentLocale()).value_or("English");
}

} // namespace updraft
