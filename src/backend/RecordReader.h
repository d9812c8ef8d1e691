#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace updraft::records {

// Lenient readers for answer records: a member is matched by its exact name; a member that
// is absent, null or of another kind leaves the field as it was (its default). A number
// where a text is declared is taken as its decimal text. Nested records are read with the
// record's own fromJson, found by argument-dependent lookup.
void read(const nlohmann::json& object, const char* key, std::string& field);
void read(const nlohmann::json& object, const char* key, int& field);
void read(const nlohmann::json& object, const char* key, double& field);
void read(const nlohmann::json& object, const char* key, bool& field);

// The member's value if `object` is an object that has it (and it is not null), else null.
const nlohmann::json* member(const nlohmann::json& object, const char* key);

template <class Record>
void read(const nlohmann::json& object, const char* key, std::optional<Record>& field) {
    const nlohmann::json* value = member(object, key);
    if (!value || !value->is_object()) return;
    Record record;
    fromJson(*value, record);
    field = std::move(record);
}

template <class Record>
void read(const nlohmann::json& object, const char* key, std::optional<std::vector<Record>>& field) {
    const nlohmann::json* value = member(object, key);
    if (!value || !value->is_array()) return;
    std::vector<Record> list;
    list.reserve(value->size());
    for (const nlohmann::json& element : *value) {
        Record record;
        if (element.is_object()) fromJson(element, record);
        list.push_back(std::move(record));
    }
    field = std::move(list);
}

} // namespace updraft::records
