/*
 * Turns the analytics enums into the text sent to the services, and numbers into report text. Each
 * enum value is the index into its table, so tables and enums must keep the same order.
 */
#include "AnalyticsVocabulary.h"

#include <array>
#include <cstdio>

namespace updraft {

namespace {

constexpr std::array eventNames = {
    "ad_on_screen",
    "ad_requested",
    "ad_reward_granted",
    "app_launch",
    "tutorial_start",
    "tutorial_complete",
    "offerwall_open",
    "offerwall_close",
    "more_games_open",
    "social_facebook",
    "social_twitter",
    "social_youtube",
    "crosspromo_interstitial_available",
    "crosspromo_interstitial_shown",
    "crosspromo_interstitial_clicked",
    "crosspromo_interstitial_closed",
    "crosspromo_single_requested",
    "crosspromo_single_shown",
    "crosspromo_single_clicked",
    "crosspromo_single_closed",
    "crosspromo_drawer_requested",
    "crosspromo_drawer_shown",
    "crosspromo_drawer_clicked",
    "crosspromo_drawer_moregamesclicked",
    "crosspromo_drawer_closed",
    "crosspromo_moregames_requested",
    "crosspromo_moregames_shown",
    "crosspromo_moregames_clicked",
    "crosspromo_moregames_closed",
    "ftue_entered_name",
    "end_level",
};
// Catches an entry added on one side only, as long as end_level stays last. Swapped entries still
// compile and would log under the wrong name.
static_assert(eventNames.size() == static_cast<size_t>(CustomAnalyticsEvent::end_level) + 1);

constexpr std::array parameterNames = {
    "none",       "ad_type", "ad_placement", "app_version", "navigation_source", "game_id",
    "press_time", "pattern", "obstacle",     "score",       "game_time",
};
static_assert(parameterNames.size() == static_cast<size_t>(CustomAnalyticsParameter::game_time) + 1);

// No assertion guards this table, so a new attribution event must be added here by hand.
constexpr std::array attributionNames = {"install", "launch", "tutorialCompleted"};

} // namespace

// The checked access throws std::out_of_range for a value beyond the table.
std::string_view name(CustomAnalyticsEvent event) { return eventNames.at(static_cast<size_t>(event)); }
std::string_view name(CustomAnalyticsParameter parameter) { return parameterNames.at(static_cast<size_t>(parameter)); }
std::string_view name(CustomAttributionEvent event) { return attributionNames.at(static_cast<size_t>(event)); }

std::string analyticsNumber(float value) {
    char text[32];
    // Seven digits hide the float's rounding noise: 0.1f gives 0.1. From ten million up the text
    // turns to exponent form: 12345678 gives 1.234568e+07.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return text;
}

} // namespace updraft
