/*
 * An answer without a usable `result` keeps the field's earlier text.
 */
#include "ServerResponse.h"

#include "backend/RecordReader.h"

namespace updraft {

void fromJson(const nlohmann::json& json, ServerResponse& record) { records::read(json, "result", record.result); }

} // namespace updraft
