/*
 * Data holders for the card collection: cards grouped into families, the rewards tied to them, and
 * what the player owns. An InventoryResponse is the root of the largest tree, and reaching a card
 * in it means testing response, families and cards in turn. Types appear before the types that
 * hold them, because std::optional needs a complete type.
 */
#pragma once

#include "backend/AccountRecords.h"
#include "backend/ServerResponse.h"

#include <optional>
#include <string>
#include <vector>

namespace updraft {

struct Quality {
    int id = 0;
    std::string name;
};

// A 0 in these fields is also what an unfilled record holds, so it can't be told from a value that
// was left out.
struct RewardBalance {
    int reward_id = 0;
    int required_card_id = 0;
    int value = 0;
};

struct Reward {
    int id = 0;
    int category_id = 0;
    std::string title;
    std::string desc;
    // Text here but an int in Quality::id, so comparing the two needs a conversion: "2" against 2.
    std::string quality_id;
    std::string custom_id;
    bool hasReward = false;
};

struct Card {
    int id = 0;
    int category_id = 0;
    std::string title;
    std::string desc;
    std::optional<Quality> quality;
    std::optional<RewardBalance> reward_balance;
    std::optional<std::vector<Currency>> prices;
    std::string custom_id;
};

struct Family {
    std::string name;
    std::optional<std::vector<Card>> cards;
    std::optional<Reward> reward;
};

struct UserCards {
    int card_id = 0;
    int value = 0;
    bool hasReward = false;
};

struct InventoryContainer {
    std::optional<std::vector<Family>> families;
    std::optional<std::vector<UserCards>> userCards;
};

struct InventoryResponse : ServerResponse {
    std::optional<InventoryContainer> response;
};

struct UnlockedFamilyRewardResponse : ServerResponse {
    std::optional<std::vector<Reward>> rewards;
};

struct RewardPurshaseResponse : ServerResponse {
    // False by default, so an answer that omits it reads as no reward given.
    bool gotReward = false;
    std::optional<Reward> reward;
};

void fromJson(const nlohmann::json& json, Quality& record);
void fromJson(const nlohmann::json& json, RewardBalance& record);
void fromJson(const nlohmann::json& json, Reward& record);
void fromJson(const nlohmann::json& json, Card& record);
void fromJson(const nlohmann::json& json, Family& record);
void fromJson(const nlohmann::json& json, UserCards& record);
void fromJson(const nlohmann::json& json, InventoryContainer& record);
void fromJson(const nlohmann::json& json, InventoryResponse& record);
void fromJson(const nlohmann::json& json, UnlockedFamilyRewardResponse& record);
void fromJson(const nlohmann::json& json, RewardPurshaseResponse& record);

} // namespace updraft
