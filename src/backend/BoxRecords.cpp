/*
 * Fills the box, row and card records from the server's JSON, one fromJson overload per record,
 * each reading its members by key. The answer types first hand themselves to the ServerResponse
 * overload for the shared part, then read their payload.
 */
#include "BoxRecords.h"

#include "backend/RecordReader.h"

namespace updraft {

using records::read;

void fromJson(const nlohmann::json& json, Box& record) {
    read(json, "id", record.id);
    read(json, "title", record.title);
    read(json, "desc", record.desc);
    read(json, "timeToOpen", record.timeToOpen);
    read(json, "custom_id", record.custom_id);
}

void fromJson(const nlohmann::json& json, UserBox& record) {
    read(json, "id", record.id);
    read(json, "box_id", record.box_id);
    read(json, "startedAt", record.startedAt);
    read(json, "canOpen", record.canOpen);
    read(json, "timeLeft", record.timeLeft);
    read(json, "box", record.box);
}

void fromJson(const nlohmann::json& json, Row& record) {
    read(json, "id", record.id);
    read(json, "created_at", record.created_at);
    read(json, "updated_at", record.updated_at);
    read(json, "boxes", record.boxes);
}

void fromJson(const nlohmann::json& json, BoxCard& record) {
    read(json, "custom_id", record.custom_id);
    read(json, "name", record.name);
    read(json, "quality", record.quality);
    read(json, "replace", record.replace);
    read(json, "amount", record.amount);
}

void fromJson(const nlohmann::json& json, BoxCardBalance& record) {
    read(json, "quality", record.quality);
    read(json, "value", record.value);
}

void fromJson(const nlohmann::json& json, CardDetails& record) {
    read(json, "id", record.id);
    read(json, "title", record.title);
    read(json, "custom_id", record.custom_id);
    read(json, "time", record.time);
    // The key is looked up with exactly this spelling, so correcting the string alone would make
    // it read a different member.
    read(json, "awarededCurrency", record.awarededCurrency);
    read(json, "balance", record.balance);
}

void fromJson(const nlohmann::json& json, UserBoxResponse& record) {
    // The cast to the base is what selects the other overload; a plain `record` would call this
    // function again without end.
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "box", record.box);
}

void fromJson(const nlohmann::json& json, RowResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "rows", record.rows);
}

void fromJson(const nlohmann::json& json, OpenBoxResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    // Both lists sit beside the shared members at the top level of the answer, not under a common
    // payload key.
    read(json, "currencies", record.currencies);
    read(json, "cards", record.cards);
}

void fromJson(const nlohmann::json& json, BoxResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    // Same key as in UserBoxResponse, so the JSON key does not tell the two answers apart; the
    // record type the caller passes decides how it is read.
    read(json, "box", record.box);
}

void fromJson(const nlohmann::json& json, UserBoxDetailsResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "details", record.details);
}

} // namespace updraft
