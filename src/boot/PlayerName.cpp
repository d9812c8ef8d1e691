/*
 * Judges, normalises and repairs display names, and turns refusals into readable text.
 * DisplayName::check gives the first verdict, and fault() adds the font test only to names that
 * pass it. fitted() ends by putting its own result through fault(). shown() and isRefusal() work
 * from one table, matching the exact refusal text.
 */
#include "PlayerName.h"

#include "unicode/Properties.h"
#include "unicode/Utf8.h"

#include "localisation/LanguageManager.h"
#include "platform/render/Font.h"

#include <utility>

namespace updraft {
namespace {

// A refusal without a row here is shown untranslated, and isRefusal() answers false for it.
const std::pair<const char*, const char*> refusalTags[] = {
    {DisplayName::notUtf8, "name.notUtf8"},        {DisplayName::hasControl, "name.control"},
    {DisplayName::hasInvisible, "name.invisible"}, {DisplayName::hasUnassigned, "name.unassigned"},
    {DisplayName::tooManyMarks, "name.marks"},     {DisplayName::isEmpty, "name.empty"},
    {DisplayName::tooLong, "name.tooLong"},        {PlayerName::cannotDraw, "name.cannotDraw"},
};

} // namespace

std::string PlayerName::fault(std::string_view name) {
    DisplayName::Checked checked = DisplayName::check(name);
    if (!checked.fault.empty()) return checked.fault;
    // The font test reads the checked name, not the raw input, so it covers the characters that
    // are sent.
    const std::u32string points = unicode::decode(checked.name).value_or(std::u32string());
    for (char32_t c : points)
        if (!Font::canDraw(c)) return cannotDraw;
    return {};
}

std::string PlayerName::normal(std::string_view name) {
    DisplayName::Checked checked = DisplayName::check(name);
    // A refused name comes back unchanged.
    return checked.fault.empty() ? checked.name : std::string(name);
}

std::string PlayerName::shown(std::string_view text) {
    for (const auto& [refusal, tag] : refusalTags)
        if (text == refusal) return LanguageManager::text(tag, text);
    return std::string(text);
}

bool PlayerName::isRefusal(std::string_view text) {
    for (const auto& [refusal, tag] : refusalTags)
        if (text == refusal) return true;
    return false;
}

std::string PlayerName::fitted(std::string_view name, std::string_view fallback) {
    using unicode::CharClass;
    std::u32string kept;
    // The step depends on the input: one byte past a bad byte, the decoded length otherwise. The
    // bytes 41 FF 42 give "AB".
    for (size_t i = 0; i < name.size();) {
        std::optional<unicode::Decoded> one = unicode::decodeAt(name, i);
        if (!one) {
            ++i;
            continue;
        }
        CharClass kind = unicode::classOf(one->point);
        if (kind != CharClass::Control && kind != CharClass::Invisible && kind != CharClass::Unassigned)
            kept += one->point;
        i += one->length;
    }
    // Composed before the cut, so the limit counts composed characters: e followed by U+0301
    // becomes one.
    kept = unicode::nfc(kept);
    size_t first = 0, last = kept.size();
    while (first < last && DisplayName::isBlank(kept[first])) ++first;
    while (last > first && DisplayName::isBlank(kept[last - 1])) --last;
    // For a name of blanks alone first equals last, so nothing is kept.
    kept = kept.substr(first, std::min(last - first, maxCharacters));
    while (!kept.empty() && DisplayName::isBlank(kept.back())) kept.pop_back(); // a cut may end on a blank
    std::string text = unicode::encode(kept);
    // Dropping characters does not cure every refusal, such as one the font cannot draw. The
    // fallback is returned unchecked.
    if (!fault(text).empty()) return std::string(fallback);
    return text;
}

} // namespace updraft
