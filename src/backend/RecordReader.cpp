/*
 * Reads single JSON members into typed fields without failing on unexpected input: a value that is
 * missing, null or of an unsuitable type leaves the field as it was, so the defaults set in the
 * records survive.
 */
#include "RecordReader.h"

#include <cmath>
#include <limits>

namespace updraft::records {

// The result points into object, so it must not outlive it.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

void read(const nlohmann::json& object, const char* key, std::string& field) {
    const nlohmann::json* value = member(object, key);
    if (!value) return;
    if (value->is_string())
        field = value->get<std::string>();
    else if (value->is_number() || value->is_boolean())
        field = value->dump();
}

// Out-of-range numbers leave the field unchanged: 3000000000 is ignored. Fractions are cut toward
// zero, so 3.9 gives 3 and -3.9 gives -3.
void read(const nlohmann::json& object, const char* key, int& field) {
    const nlohmann::json* value = member(object, key);
    if (!value || !value->is_number()) return;
    double number = value->get<double>();
    if (value->is_number_integer()) {
        auto whole = value->is_number_unsigned() ? static_cast<long double>(value->get<uint64_t>())
                                                 : static_cast<long double>(value->get<int64_t>());
        if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
            field = static_cast<int>(whole);
    } else if (std::isfinite(number) && number >= std::numeric_limits<int>::min() &&
               number <= std::numeric_limits<int>::max()) {
        field = static_cast<int>(number);
    }
}

void read(const nlohmann::json& object, const char* key, double& field) {
    const nlohmann::json* value = member(object, key);
    if (value && value->is_number()) field = value->get<double>();
}

void read(const nlohmann::json& object, const char* key, bool& field) {
    const nlohmann::json* value = member(object, key);
    if (!value) return;
    // Integers count as flags, but 1.0 and "true" are ignored.
    if (value->is_boolean())
        field = value->get<bool>();
    else if (value->is_number_integer())
        field = value->get<int64_t>() != 0;
}

} // namespace updraft::records
