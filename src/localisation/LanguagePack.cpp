/*
 * Turns JSON assets into lists of tagged texts and keeps each loaded pack by name for the life of
 * the process. load checks the name, reads the asset and passes its text to parse, which builds
 * the pack that getField later searches. A failed load is logged and returns null without being
 * kept, so the next call for that name tries again.
 */
#include "LanguagePack.h"

#include "course/ContentReader.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace updraft {

namespace {

// Pack names become file names: letters only, so a stored choice can never name another file.
bool isPackName(const std::string& name) {
    return !name.empty() && name.size() <= 64 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

} // namespace

// The pointer reaches into the pack's own field, so it is good only while the pack lives and its
// fields stay unchanged.
const std::string* LanguagePack::getField(std::string_view id) const {
    for (const Field& field : fields)
        if (field.tag == id) return &field.text;
    return nullptr;
}

LanguagePack LanguagePack::parse(std::string_view text, const std::string& source, std::string name) {
    const nlohmann::json json = ContentNode::parse(text, source);
    ContentNode root(json, source);
    root.allowOnly({"fields"});
    ContentNode list = root.member("fields");
    LanguagePack pack;
    pack.name = std::move(name);
    for (size_t i = 0; i < list.size(); ++i) {
        ContentNode entry = list.at(i);
        entry.allowOnly({"tag", "text"});
        Field field{entry.member("tag").text(), entry.member("text").text()};
        // Only the tag must be filled: an entry with an empty text is kept and shows as empty.
        if (field.tag.empty()) entry.member("tag").fail("must not be empty");
        pack.fields.push_back(std::move(field));
    }
    return pack;
}

std::string LanguagePack::resourceFile(const std::string& name) { return "data/" + name + ".json"; }

std::shared_ptr<const LanguagePack> LanguagePack::load(const std::string& name) {
    // Loaded packs are kept for the process: every scene load asks for its pack again.
    static std::map<std::string, std::shared_ptr<const LanguagePack>> loaded;
    // The lookup can come before the name check because only names that passed the check are
    // stored.
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    if (!isPackName(name)) {
        logLine("language: \"" + name + "\" is not a language pack's name");
        return nullptr;
    }
    const std::string file = resourceFile(name);
    try {
        auto pack = std::make_shared<const LanguagePack>(parse(ContentNode::readAsset(file), file, name));
        loaded[name] = pack;
        return pack;
    } catch (const ContentError& error) {
        logLine(std::string("language: no language pack \"") + name + "\": " + error.what());
        return nullptr;
    }
}

} // namespace updraft
