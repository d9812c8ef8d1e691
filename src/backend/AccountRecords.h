#pragma once

#include "backend/ServerResponse.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updraft {

struct Currency {
    std::string currencyName;
    int value = 0;
};

struct UserData {
    std::string id;
    std::string name;
    std::string email;
    std::string onesignal_id;
    std::string timezone;
    std::string continent;
    std::string country;
    std::optional<std::vector<Currency>> currencies;
    std::optional<int32_t> changedName; // 1 once the account has used its one rename
};

struct LoginData {
    std::string token; // the player token to store
    std::optional<UserData> user;
};

// Answer of the logins and of the association: a token and the account.
struct LoginResponse : ServerResponse {
    std::optional<LoginData> data;
};

// Answer of the name change and the profile.
struct PlayerInfo : ServerResponse {
    std::optional<UserData> data;
};

struct UserCurrencies : ServerResponse {
    std::optional<std::vector<Currency>> currencies;
};

void fromJson(const nlohmann::json& json, Currency& record);
void fromJson(const nlohmann::json& json, UserData& record);
void fromJson(const nlohmann::json& json, LoginData& record);
void fromJson(const nlohmann::json& json, LoginResponse& record);
void fromJson(const nlohmann::json& json, PlayerInfo& record);
void fromJson(const nlohmann::json& json, UserCurrencies& record);

} // namespace updraft
