/*
 * Fills objectives and the row check answer from JSON, inherited answer fields first.
 */
#include "ObjectiveRecords.h"

#include "backend/RecordReader.h"

namespace updraft {

using records::read;

void fromJson(const nlohmann::json& json, ObjectiveData& record) {
    read(json, "name", record.name);
    read(json, "custom_id", record.custom_id);
    read(json, "type", record.type);
    // Numbers written as JSON strings are ignored by the int reader, so "3" would leave the
    // default 0.
    read(json, "star1", record.star1);
    read(json, "star2", record.star2);
    read(json, "star3", record.star3);
    read(json, "priority", record.priority);
    read(json, "desc", record.desc);
    read(json, "stars", record.stars);
}

void fromJson(const nlohmann::json& json, ObjectiveResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "objectives", record.objectives);
}

void fromJson(const nlohmann::json& json, CheckRowsResponse& record) {
    // Without the cast this overload would call itself endlessly.
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "message", record.message);
}

} // namespace updraft
