#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updraft {

// The names the game's events are logged under, each exactly as written here: the dashboards
// of the event-analytics service key on them.
enum class CustomAnalyticsEvent {
    ad_on_screen,
    ad_requested,
    ad_reward_granted,
    app_launch,
    tutorial_start,
    tutorial_complete,
    offerwall_open,
    offerwall_close,
    more_games_open,
    social_facebook,
    social_twitter,
    social_youtube,
    crosspromo_interstitial_available,
    crosspromo_interstitial_shown,
    crosspromo_interstitial_clicked,
    crosspromo_interstitial_closed,
    crosspromo_single_requested,
    crosspromo_single_shown,
    crosspromo_single_clicked,
    crosspromo_single_closed,
    crosspromo_drawer_requested,
    crosspromo_drawer_shown,
    crosspromo_drawer_clicked,
    crosspromo_drawer_moregamesclicked,
    crosspromo_drawer_closed,
    crosspromo_moregames_requested,
    crosspromo_moregames_shown,
    crosspromo_moregames_clicked,
    crosspromo_moregames_closed,
    ftue_entered_name,
    end_level,
};

// The names of an event's text parameters.
enum class CustomAnalyticsParameter {
    none,
    ad_type,
    ad_placement,
    app_version,
    navigation_source,
    game_id,
    press_time,
    pattern,
    obstacle,
    score,
    game_time,
};

// The events of the attribution service, each sent with its own token.
enum class CustomAttributionEvent { install, launch, tutorialCompleted };

// An event's parameters in the order they were added; each becomes one logged event.
using CustomAnalyticsParams = std::vector<std::pair<CustomAnalyticsParameter, std::string>>;

std::string_view name(CustomAnalyticsEvent event);
std::string_view name(CustomAnalyticsParameter parameter);
std::string_view name(CustomAttributionEvent event);

// A number as the reports carry it: up to seven significant digits, no trailing zeros
// (153, 12.5, 0.3333333, 1.25).
std::string analyticsNumber(float value);

} // namespace updraft
