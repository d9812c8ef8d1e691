/*
 * Plain data holders for the loot box part of the backend: the boxes themselves, a player's copies
 * of them, the cards and currencies they give, and the answers that wrap these. The answer types
 * add their payload to the fields inherited from ServerResponse. Payloads are optional, so a
 * caller tests at each level; reaching a box in a RowResponse means checking rows, then boxes,
 * then box.
 */
#pragma once

#include "backend/AccountRecords.h"
#include "backend/ServerResponse.h"

#include <optional>
#include <string>
#include <vector>

namespace updraft {

struct Box {
    int id = 0;
    std::string title;
    std::string desc;
    double timeToOpen = 0;
    std::string custom_id;
};

// Refers to its box by box_id and may also embed the full Box, so code that needs the title must
// test box first.
struct UserBox {
    int id = 0;
    int box_id = 0;
    std::string startedAt;
    int canOpen = 0;
    // Starts at -1 so that an unfilled value can be told from a real 0.
    int timeLeft = -1;
    std::optional<Box> box;
};

struct Row {
    int id = 0;
    std::string created_at;
    std::string updated_at;
    std::optional<std::vector<UserBox>> boxes;
};

struct BoxCard {
    std::string custom_id;
    std::string name;
    std::string quality;
    bool replace = false;
    // Text, unlike the numeric ids, so it needs converting before arithmetic.
    std::string amount;
};

struct BoxCardBalance {
    std::string quality;
    std::string value;
};

struct CardDetails {
    int id = 0;
    std::string title;
    std::string custom_id;
    int time = 0;
    std::optional<std::vector<Currency>> awarededCurrency;
    std::optional<std::vector<BoxCardBalance>> balance;
};

struct UserBoxResponse : ServerResponse {
    std::optional<UserBox> box;
};

struct RowResponse : ServerResponse {
    std::optional<std::vector<Row>> rows;
};

struct OpenBoxResponse : ServerResponse {
    std::optional<std::vector<Currency>> currencies;
    std::optional<std::vector<BoxCard>> cards;
};

struct BoxResponse : ServerResponse {
    std::optional<Box> box;
};

struct UserBoxDetailsResponse : ServerResponse {
    std::optional<CardDetails> details;
};

void fromJson(const nlohmann::json& json, Box& record);
void fromJson(const nlohmann::json& json, UserBox& record);
void fromJson(const nlohmann::json& json, Row& record);
void fromJson(const nlohmann::json& json, BoxCard& record);
void fromJson(const nlohmann::json& json, BoxCardBalance& record);
void fromJson(const nlohmann::json& json, CardDetails& record);
// An answer type without its own overload would bind to the ServerResponse one and silently lose
// its payload.
void fromJson(const nlohmann::json& json, UserBoxResponse& record);
void fromJson(const nlohmann::json& json, RowResponse& record);
void fromJson(const nlohmann::json& json, OpenBoxResponse& record);
void fromJson(const nlohmann::json& json, BoxResponse& record);
void fromJson(const nlohmann::json& json, UserBoxDetailsResponse& record);

} // namespace updraft
