/*
 * Fills the card, reward and inventory records from parsed JSON, one key per field. Nested records
 * are reached by reading a field whose type has its own overload here, from the inventory answer
 * down through families and cards to quality and prices. For the plain text, number and flag
 * fields, a missing or null key leaves the default in place.
 */
#include "CardRecords.h"

#include "backend/RecordReader.h"

namespace updraft {

using records::read;

void fromJson(const nlohmann::json& json, Quality& record) {
    read(json, "id", record.id);
    read(json, "name", record.name);
}

void fromJson(const nlohmann::json& json, RewardBalance& record) {
    read(json, "reward_id", record.reward_id);
    read(json, "required_card_id", record.required_card_id);
    read(json, "value", record.value);
}

void fromJson(const nlohmann::json& json, Reward& record) {
    read(json, "id", record.id);
    read(json, "category_id", record.category_id);
    read(json, "title", record.title);
    read(json, "desc", record.desc);
    // The field is text, so a numeric 3 in the JSON is stored as "3".
    read(json, "quality_id", record.quality_id);
    read(json, "custom_id", record.custom_id);
    // Accepts a JSON boolean or an integer, where 0 is false and other integers are true.
    read(json, "hasReward", record.hasReward);
}

void fromJson(const nlohmann::json& json, Card& record) {
    read(json, "id", record.id);
    read(json, "category_id", record.category_id);
    read(json, "title", record.title);
    read(json, "desc", record.desc);
    read(json, "quality", record.quality);
    read(json, "reward_balance", record.reward_balance);
    read(json, "prices", record.prices);
    read(json, "custom_id", record.custom_id);
}

void fromJson(const nlohmann::json& json, Family& record) {
    read(json, "name", record.name);
    read(json, "cards", record.cards);
    read(json, "reward", record.reward);
}

void fromJson(const nlohmann::json& json, UserCards& record) {
    read(json, "card_id", record.card_id);
    read(json, "value", record.value);
    read(json, "hasReward", record.hasReward);
}

void fromJson(const nlohmann::json& json, InventoryContainer& record) {
    read(json, "families", record.families);
    read(json, "userCards", record.userCards);
}

void fromJson(const nlohmann::json& json, InventoryResponse& record) {
    // The cast selects the ServerResponse overload for the inherited fields; without it the call
    // would resolve to this same function and recurse without end.
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "response", record.response);
}

void fromJson(const nlohmann::json& json, UnlockedFamilyRewardResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    read(json, "rewards", record.rewards);
}

void fromJson(const nlohmann::json& json, RewardPurshaseResponse& record) {
    fromJson(json, static_cast<ServerResponse&>(record));
    // Read independently of the reward, so either can be present without the other.
    read(json, "gotReward", record.gotReward);
    read(json, "reward", record.reward);
}

} // namespace updraft
