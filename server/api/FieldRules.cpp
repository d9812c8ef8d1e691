#include "FieldRules.h"

#include <nlohmann/json.hpp>

namespace updraft::server {

std::optional<int64_t> parseDigits(std::string_view text, int64_t maxValue) {
    // Eighteen digits always fit in int64_t, so the loop cannot overflow before `maxValue` is
    // compared. Leading zeros count towards the eighteen.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > maxValue) return std::nullopt;
    return value;
}

bool isWord(std::string_view text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool isPrintableId(std::string_view text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

std::string checkProgress(std::string_view json) {
    if (json.size() > maxProgressBytes) return "the progress is larger than 128 KiB";
    bool tooDeep = false;
    // Once the limit is passed each later event is refused too; the flag, tested first, tells
    // depth apart from bad syntax.
    auto depthCheck = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maxProgressDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json parsed = nlohmann::json::parse(json, depthCheck, false);
    if (tooDeep) return "the progress is nested too deeply";
    if (parsed.is_discarded()) return "the progress is not valid JSON";
    if (!parsed.is_object()) return "the progress is not a JSON object";
    return {};
}

} // namespace updraft::server
