/*
 * Fills configuration entries and the two answers that carry them, a list or a single entry.
 */
#include "ConfigRecords.h"

#include "backend/RecordReader.h"

namespace updraft {

using records::read;

void fromJson(const nlohmann::json& json, ConfigData& record) {
    read(json, "key", record.key);
    // Kept as text whatever the setting means: 5 becomes "5" and true becomes "true".
    read(json, "value", record.value);
}

void fromJson(const nlohmann::json& json, ConfigResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "data", record.data);
}

void fromJson(const nlohmann::json& json, ConfigKeyResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "data", record.data);
}

} // namespace updraft
