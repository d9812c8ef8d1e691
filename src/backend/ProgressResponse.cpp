/*
 * Fills the progress answer, taking the inherited fields first through the base overload.
 */
#include "ProgressResponse.h"

#include "backend/RecordReader.h"

namespace updraft {

void fromJson(const nlohmann::json& json, ProgressResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    records::read(json, "progress", record.progress);
}

} // namespace updraft
