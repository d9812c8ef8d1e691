/*
 * Fills the account records from the server's JSON, with one fromJson overload per record that
 * reads its members by key. The answer types first fill the ServerResponse part they inherit, then
 * their own payload.
 */
#include "AccountRecords.h"

#include "backend/RecordReader.h"

namespace updraft {

using records::read;

void fromJson(const nlohmann::json& json, Currency& record) {
    read(json, "currencyName", record.currencyName);
    read(json, "value", record.value);
}

void fromJson(const nlohmann::json& json, UserData& record) {
    read(json, "id", record.id);
    read(json, "name", record.name);
    read(json, "email", record.email);
    read(json, "onesignal_id", record.onesignal_id);
    read(json, "timezone", record.timezone);
    read(json, "continent", record.continent);
    read(json, "country", record.country);
    read(json, "currencies", record.currencies);
    // Only a JSON integer is taken: when the member is absent, null, a string or 1.0, the optional
    // stays as it was.
    if (const nlohmann::json* changed = records::member(json, "changedName"); changed && changed->is_number_integer())
        record.changedName = changed->get<int32_t>();
}

void fromJson(const nlohmann::json& json, LoginData& record) {
    read(json, "token", record.token);
    read(json, "user", record.user);
}

void fromJson(const nlohmann::json& json, LoginResponse& record) {
    // The cast picks the base record's overload; without it this function would call itself
    // without end.
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "data", record.data);
}

void fromJson(const nlohmann::json& json, PlayerInfo& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "data", record.data);
}

void fromJson(const nlohmann::json& json, UserCurrencies& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "currencies", record.currencies);
}

} // namespace updraft
