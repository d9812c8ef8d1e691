#pragma once

#include "Field.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// The texts of one language, as an ordered list of fields. Packs are resources of the game named
// after their language ("English", "French"), each the file data/<name>.json:
//   {"fields": [{"tag": "menu.settings", "text": "SETTINGS"}, ...]}
class LanguagePack {
public:
    std::string name;
    std::vector<Field> fields;

    // The text of the first field whose tag is `id` (exact, case-sensitive), searched from the
    // start; null when no field has it.
    const std::string* getField(std::string_view id) const;

    // Reads a pack's text; a fault throws ContentError naming the field.
    static LanguagePack parse(std::string_view text, const std::string& source, std::string name);
    // The resource `name`, read once and kept; null (and a log line) when there is none of that
    // name or it is not a language pack.
    static std::shared_ptr<const LanguagePack> load(const std::string& name);
    // The asset that holds the pack `name`.
    static std::string resourceFile(const std::string& name);
};

} // namespace updraft
