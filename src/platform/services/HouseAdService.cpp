/*
 * Runs house ads through the steps of an ad service: configure, load, show, close. Starts and
 * loads wait as timed requests that advance() counts down and finish() turns into a result. A
 * successful load puts its format and placement in ready, and show() takes that slot out again and
 * opens a HouseAdScreen. The screen's callbacks come back here and are posted for the slot in
 * shownSlot. Loads are refused until the configuration has succeeded, and one ad can be up at a
 * time.
 */
#include "HouseAdService.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/services/HouseAdScreen.h"

#include <algorithm>
#include <sstream>

namespace updraft {

// Sets the availability and the failure switches; times and reward keep their defaults. For
// example "config, show" sets failConfiguration and failShow, since the blanks around each step
// are trimmed.
HouseAdSettings HouseAdSettings::fromSettings(const Settings& settings) {
    HouseAdSettings made;
    made.available = settings.getBool("ads_available");
    std::stringstream steps(settings.get("ads_fail"));
    std::string step;
    while (std::getline(steps, step, ',')) {
        // For a step of blanks alone the search finds nothing and this erases the whole string.
        // The next line then has nothing to cut, and the empty step is skipped without a log line.
        step.erase(0, step.find_first_not_of(" \t"));
        step.erase(step.find_last_not_of(" \t") + 1);
        if (step == "config")
            made.failConfiguration = true;
        else if (step == "load")
            made.failLoad = true;
        else if (step == "show")
            made.failShow = true;
        else if (!step.empty())
            logLine("ads: unknown step \"" + step + "\" in ads_fail ignored (steps: config, load, show)");
    }
    return made;
}

HouseAdService::HouseAdService(Engine& engine, HouseAdSettings settings)
    : AdService(engine), options(std::move(settings)) {}

HouseAdService::~HouseAdService() {
    if (HouseAdScreen* screen = shown.get()) {
        // The screen may outlive this frame; it must not call back into a service that is gone.
        screen->onClicked = nullptr;
        screen->onRewardEarned = nullptr;
        screen->onClosed = nullptr;
        // With the callbacks cleared, screenClosed() will not run for this ad, so the pointer is
        // given back here.
        Input::setPointerTaken(false);
    }
    // The ad's object was created under the holder, so it goes with it.
    if (GameObject* object = holderObject.get()) destroy(*object);
}

void HouseAdService::initialise() {
    // A second start while one is on its way is answered by the first.
    for (const Request& r : requests)
        if (r.kind == Request::Kind::Configuration) return;
    requests.push_back({Request::Kind::Configuration, AdFormat::Interstitial, "", options.configurationSeconds});
}

void HouseAdService::loadInterstitial(const std::string& placement) { load(AdFormat::Interstitial, placement); }

void HouseAdService::loadRewardedVideo(const std::string& placement) { load(AdFormat::RewardedVideo, placement); }

bool HouseAdService::isInterstitialReady(const std::string& placement) const {
    return isReady(AdFormat::Interstitial, placement);
}

bool HouseAdService::isRewardedVideoReady(const std::string& placement) const {
    return isReady(AdFormat::RewardedVideo, placement);
}

void HouseAdService::showInterstitial(const std::string& placement) { show(AdFormat::Interstitial, placement); }

void HouseAdService::showRewardedVideo(const std::string& placement) { show(AdFormat::RewardedVideo, placement); }

void HouseAdService::setPaused(bool value) {
    // Kept here as well as on the screen, because it also holds back the requests in advance() and
    // is handed to a screen opened during the pause.
    paused = value;
    if (HouseAdScreen* screen = shown.get()) screen->setPaused(value);
}

bool HouseAdService::isShowing() const { return showing; }

HouseAdScreen* HouseAdService::screen() const { return shown.get(); }

bool HouseAdService::isReady(AdFormat format, const std::string& placement) const {
    return std::find(ready.begin(), ready.end(), Slot{format, placement}) != ready.end();
}

// Failures are reported through a post, not a return value. A slot that is already ready may be
// loaded again: it goes through the same wait and reports success, but finish() does not store it
// twice.
void HouseAdService::load(AdFormat format, const std::string& placement) {
    if (!configured) {
        postFailedToLoad(format, placement, "the ad service is not configured yet");
        return;
    }
    // A load already on its way answers for both.
    for (const Request& r : requests)
        if (r.kind == Request::Kind::Load && r.format == format && r.placement == placement) return;
    requests.push_back({Request::Kind::Load, format, placement, options.loadSeconds});
}

void HouseAdService::advance(double realSeconds) {
    // An ad whose screen went without its close (its object destroyed from outside) still ends:
    // the game gets its close and its pointer back.
    if (showing && !shown) screenClosed();
    // Loads wait while the application is in the background, as a phone's do.
    if (paused || requests.empty()) return;
    // Due requests are copied out and erased before the first finish(), so requests may change
    // while results are reported. Both tests use the same limit, so exactly the copied ones are
    // erased.
    std::vector<Request> due;
    for (Request& r : requests) {
        r.secondsLeft -= realSeconds;
        // The small margin absorbs rounding: 0.5 seconds less five steps of 0.1 leaves a remainder
        // just above 0, which would otherwise cost one more frame.
        if (r.secondsLeft <= 1e-9) due.push_back(r);
    }
    std::erase_if(requests, [](const Request& r) { return r.secondsLeft <= 1e-9; });
    for (const Request& r : due) finish(r);
}

void HouseAdService::finish(const Request& request) {
    if (request.kind == Request::Kind::Configuration) {
        if (options.failConfiguration) {
            postConfigurationFailed("the house ads were told to fail (ads_fail: config)");
            return;
        }
        configured = true;
        postConfigurationLoaded();
        return;
    }
    if (options.failLoad) {
        postFailedToLoad(request.format, request.placement, "the house ads were told to fail (ads_fail: load)");
    } else if (!options.available) {
        postFailedToLoad(request.format, request.placement, "no house ad is available (ads_available: 0)");
    } else {
        if (!isReady(request.format, request.placement)) ready.push_back({request.format, request.placement});
        postLoaded(request.format, request.placement);
    }
}

GameObject& HouseAdService::holder() {
    // Made on first use and reused by later ads; if it has been destroyed in between, a new one
    // takes its place.
    if (GameObject* object = holderObject.get()) return *object;
    GameObject& object = GameObject::create("HouseAds");
    dontDestroyOnLoad(object);
    holderObject = object;
    return object;
}

void HouseAdService::show(AdFormat format, const std::string& placement) {
    // This test comes before the slot is taken, so an ad refused because another is up stays ready
    // for a later show.
    if (showing) {
        postFailedToShow(format, placement, "another ad is on screen");
        return;
    }
    if (!isReady(format, placement)) {
        postFailedToShow(format, placement, "no ad is loaded for \"" + placement + "\"");
        return;
    }
    std::erase(ready, Slot{format, placement}); // used up, whatever the show's outcome
    if (options.failShow) {
        postFailedToShow(format, placement, "the house ads were told to fail (ads_fail: show)");
        return;
    }
    HouseAdScreen& screen = HouseAdScreen::open(holder(), format, options, HouseAdTexts::from(textSource()));
    screen.setPaused(paused);
    // The callbacks read shownSlot when they run, not now, so it may be filled in below. They hold
    // a plain pointer to this service, which is why the destructor clears them.
    screen.onClicked = [this] { postClicked(shownSlot.format, shownSlot.placement); };
    screen.onRewardEarned = [this] { postRewardValidated(shownSlot.placement, options.reward); };
    screen.onClosed = [this](bool) { screenClosed(); };
    shown = screen;
    showing = true;
    shownSlot = {format, placement};
    Input::setPointerTaken(true);
    postShown(format, placement);
}

void HouseAdService::screenClosed() {
    // The state is reset before the close is posted, so a listener that reacts to it finds no ad
    // showing and can show the next one. shownSlot keeps its value until the next show, so it
    // still names the ad that ended.
    shown = nullptr;
    showing = false;
    Input::setPointerTaken(false);
    postClosed(shownSlot.format, shownSlot.placement);
}

std::unique_ptr<AdService> makeHouseAdService(Engine& engine) {
    // The settings are read once, here; the service keeps its own copy, so later changes to them
    // do not reach it.
    return makeHouseAdService(engine, HouseAdSettings::fromSettings(Settings::instance()));
}

std::unique_ptr<AdService> makeHouseAdService(Engine& engine, HouseAdSettings settings) {
    return std::make_unique<HouseAdService>(engine, std::move(settings));
}

} // namespace updraft
