/*
 * Wraps a JSON tree in small cursors that carry the file's name and their own path, so that a
 * failed read can say where it happened. parse and the file readers bring the content in, member
 * and at step down and extend the path, and the typed reads check the JSON type before converting.
 * A cursor holds a plain pointer into the tree, so the parsed JSON must outlive the nodes made
 * from it.
 */
#include "ContentReader.h"

#include "platform/io/FileSystem.h"
#include "platform/render/Assets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace updraft {

nlohmann::json ContentNode::parse(std::string_view text, const std::string& source) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(source + ": " + e.what());
    }
}

std::string ContentNode::readFile(const std::filesystem::path& file, const std::string& source) {
    std::string error;
    std::optional<std::string> text = readWholeFile(file, &error);
    if (!text) throw ContentError(source + ": cannot be read (" + error + ")");
    // The explicit move is needed because the string sits inside the optional; without it the
    // whole text would be copied.
    return std::move(*text);
}

std::string ContentNode::readAsset(std::string_view assetName) {
    std::filesystem::path file;
    // A failed lookup is rethrown as ContentError, so callers handle one type for a bad name and a
    // bad read.
    try {
        file = Assets::path(assetName);
    } catch (const std::runtime_error& e) {
        throw ContentError(e.what());
    }
    return readFile(file, std::string(assetName));
}

// Asks without throwing: a value that is not an object simply has no members. A member whose value
// is null counts as present.
bool ContentNode::has(std::string_view key) const { return node->is_object() && node->contains(key); }

ContentNode ContentNode::member(std::string_view key) const {
    if (!node->is_object()) fail("expected an object");
    auto it = node->find(key);
    // No dot at the top level, so paths read "colors" and then "colors[0].color".
    std::string childPath = fieldPath.empty() ? std::string(key) : fieldPath + "." + std::string(key);
    // This node exists only for its path: it borrows the parent's value so that the message names
    // the absent member and not the parent.
    if (it == node->end()) ContentNode(*node, sourceName, childPath).fail("missing");
    return {*it, sourceName, childPath};
}

ContentNode ContentNode::at(size_t index) const {
    if (!node->is_array()) fail("expected a list");
    std::string childPath = fieldPath + "[" + std::to_string(index) + "]";
    if (index >= node->size()) ContentNode(*node, sourceName, childPath).fail("missing");
    return {(*node)[index], sourceName, childPath};
}

size_t ContentNode::size() const {
    if (!node->is_array()) fail("expected a list");
    return node->size();
}

void ContentNode::allowOnly(std::initializer_list<std::string_view> keys) const {
    if (!node->is_object()) fail("expected an object");
    for (auto& [key, value] : node->items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) fail("unknown field \"" + key + "\"");
}

float ContentNode::number() const {
    if (!node->is_number()) fail("expected a number");
    // Read as a double first so that a value too large for a float, such as 1e39, is rejected
    // before it is narrowed.
    double value = node->get<double>();
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max()) fail("number out of range");
    return static_cast<float>(value);
}

int32_t ContentNode::wholeNumber() const {
    // Goes by how the number is written: 3 passes, 3.0 is stored as floating point and fails.
    if (!node->is_number_integer()) fail("expected a whole number");
    int64_t value = node->get<int64_t>();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        fail("whole number out of range");
    return static_cast<int32_t>(value);
}

bool ContentNode::boolean() const {
    if (!node->is_boolean()) fail("expected true or false");
    return node->get<bool>();
}

std::string ContentNode::text() const {
    if (!node->is_string()) fail("expected a text");
    return node->get<std::string>();
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

Color ContentNode::color() const {
    if (node->is_string()) {
        const std::string value = node->get<std::string>();
        // The length check also guards the loop below: it leaves three or four full digit pairs,
        // so neither value[i + 1] nor channels[c] can run past the end.
        if ((value.size() != 7 && value.size() != 9) || value[0] != '#') fail("expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 1, c = 0; i < value.size(); i += 2, ++c) {
            int high = hexDigit(value[i]), low = hexDigit(value[i + 1]);
            if (high < 0 || low < 0) fail("\"" + value + "\" is not a hexadecimal colour");
            // For "#2E4A7D" the first pair gives 2 * 16 + 14 = 46, so red is 46 / 255, about 0.18;
            // with no fourth pair, alpha keeps its initial 1.
            channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }
    if (node->is_array()) {
        if (node->size() != 3 && node->size() != 4) fail("expected 3 or 4 colour channels");
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < node->size(); ++i) {
            // Read through at(i) so that an error names the channel, for example
            // "backgroundColor[1]".
            float v = at(i).number();
            if (v < 0 || v > 1) at(i).fail("colour channels run from 0 to 1");
            channels[i] = v;
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }
    // fail never returns, so this path needs no colour to give back.
    fail("expected a colour");
}

void ContentNode::fail(std::string_view problem) const {
    throw ContentError(sourceName + ": " + (fieldPath.empty() ? std::string("top level") : fieldPath) + ": " +
                       std::string(problem));
}

} // namespace updraft
