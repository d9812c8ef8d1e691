/*
 * Gives a device without a stored player token an anonymous account, then lets the player confirm
 * a name and moves on to the tutorial. The login's answer decides what the save button does: with
 * a signed-in identity it ties that identity to the account, otherwise it only sends the name.
 * Requests run behind a loading pop-up that their success and failure handlers both take down
 * first. A failure ends in a prompt that retries or returns to the name field, in a new login, or
 * in the question which progress to keep.
 */
#include "FirstEntryManager.h"

#include "analytics/AnalyticsManager.h"
#include "backend/GameService.h"
#include "boot/IdentityRequests.h"
#include "boot/PlayerName.h"
#include "boot/PopUpManager.h"
#include "boot/SocialAuth.h"
#include "boot/VeloraGame.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

namespace updraft {

namespace {

constexpr const char* connectionPrompt =
    "An internet connection is required.\n Please check your connection and retry.";
constexpr const char* question = "You have another progress on the server.\nDo you want to use the progress saved "
                                 "on the server or your local progress?";

// Null while no pop-up manager exists, so callers test the result before using it.
PopUpManager* popUps() { return PopUpManager::Instance; }

void hidePopUp() {
    if (popUps()) popUps()->hide();
}

void showLoading() {
    if (popUps()) popUps()->show(LanguageManager::text("popup.loading", "LOADING"), false, "YES", "NO", {}, {});
}

// The prompt's fixed texts follow the scene's language; the button's tag is "popup." + its lower-case text.
// With `backCloses`, back (Escape) closes the prompt and leaves the player where they were.
void showPrompt(const std::string& text, const char* button, PopUpManager::Action action, bool backCloses = false) {
    // Any label but "OK" gets the retry tag: "RETRY" looks up "popup.retry", and a third label
    // would need its own case here.
    std::string tag = std::string("popup.") + (std::string_view(button) == "OK" ? "ok" : "retry");
    if (popUps())
        popUps()->showPrompt(text, LanguageManager::text(tag, button), std::move(action),
                             backCloses ? PopUpManager::Action([] { hidePopUp(); }) : nullptr);
}

std::string connectionText() { return LanguageManager::text("popup.connection", connectionPrompt); }

} // namespace

// A callback of this component that does nothing once the component is gone.
template <class Method>
auto FirstEntryManager::bound(Method method) {
    // Requests outlive the scene that sent them, so an answer can arrive after this component was
    // destroyed. The weak pointer expires with `lifetime`, and `this` is touched only after that
    // check. The generic parameter lets one wrapper serve both answer records and failure texts.
    return [this, alive = std::weak_ptr<int>(lifetime), method](const auto& answer) {
        if (!alive.expired()) (this->*method)(answer);
    };
}

void FirstEntryManager::start() {
    ready = false;
    // With a token already stored no login is sent, and `ready` stays false.
    if (Preferences::device().hasKey(SocialAuth::tokenKey)) return;
    showLoading();
    login();
}

void FirstEntryManager::login() {
    GameService::anonymousLogin(bound(&FirstEntryManager::anonymousLoginSuccess),
                                bound(&FirstEntryManager::anonymousLoginFailure));
}

void FirstEntryManager::anonymousLoginSuccess(const LoginResponse& response) {
    hidePopUp();
    // The transport reports any JSON object as a success, so an answer without a user record has
    // to be turned into a failure here.
    if (!response.data || !response.data->user) {
        anonymousLoginFailure("error");
        return;
    }
    Preferences& prefs = Preferences::device();
    SocialAuth::storeAccount(*response.data);
    ready = true;
    if (inputName) inputName->setText(PlayerName::fitted(response.data->user->name));
    // Read back from the field, so the stored name is the fitted one on display; without a field
    // the account's name is stored as it came.
    prefs.setString(SocialAuth::nameKey, inputName ? inputName->text() : response.data->user->name);
    prefs.save();
    VeloraGame::instance().setReady(false);

    GameIdentity& identity = Services::current().identity();
    if (!saveButton) return;
    // Login can succeed more than once in a scene, for instance after a 401 during association.
    // Without clearing, one click would run the listeners of each login.
    saveButton->onClick.removeAllListeners();
    if (identity.isSignedIn()) {
        if (inputName) inputName->setText(PlayerName::fitted(identity.displayName()));
        saveButton->onClick.addListener([this] { tryAssociate(); });
    } else {
        saveButton->onClick.addListener([this] { saveName(); });
    }
}

void FirstEntryManager::anonymousLoginFailure(const std::string& /*response*/) {
    hidePopUp();
    // No back action here, unlike the later prompts: without an account there is nothing to return
    // to.
    showPrompt(connectionText(), "RETRY", [this] { retryAnonymousLogin(); });
}

void FirstEntryManager::retryAnonymousLogin() {
    hidePopUp();
    showLoading();
    login();
}

// Returns true when the name was refused and the prompt is already up; the caller must then send
// nothing.
bool FirstEntryManager::refuseName(const std::string& name) {
    std::string fault = PlayerName::fault(name);
    if (fault.empty()) return false;
    hidePopUp();
    showPrompt(
        PlayerName::shown(fault), "OK", [] { hidePopUp(); }, true);
    return true;
}

void FirstEntryManager::saveName() {
    // `ready` holds the name back until the login has stored an account to attach it to.
    if (!inputName || inputName->text().empty() || !ready) return;
    if (refuseName(inputName->text())) return;
    hidePopUp();
    showLoading();
    sendName();
}

void FirstEntryManager::sendName() {
    // The field is read anew on each attempt, so a retry sends what it holds at that moment.
    GameService::setPlayerName(inputName ? PlayerName::normal(inputName->text()) : std::string(),
                               bound(&FirstEntryManager::changeNameSuccess),
                               bound(&FirstEntryManager::changeNameFailure));
}

void FirstEntryManager::changeNameSuccess(const PlayerInfo& response) {
    hidePopUp();
    // The device keeps the name as the server has taken it (in NFC), and only once it has.
    Preferences& prefs = Preferences::device();
    prefs.setString(SocialAuth::nameKey, response.data && !response.data->name.empty()
                                             ? response.data->name
                                             : PlayerName::normal(inputName ? inputName->text() : std::string()));
    prefs.save();
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->sendEventAnalytics(CustomAnalyticsEvent::ftue_entered_name);
    SceneManager::loadScene("Tutorial");
}

void FirstEntryManager::changeNameFailure(const std::string& response) {
    hidePopUp();
    // The server refused the name itself: retrying the same name cannot help.
    if (PlayerName::isRefusal(response)) {
        showPrompt(
            PlayerName::shown(response), "OK", [] { hidePopUp(); }, true);
        return;
    }
    // Back may close this prompt because the account exists and the save button still works.
    showPrompt(
        connectionText(), "RETRY", [this] { retryChangeNameFailure(); }, true);
}

void FirstEntryManager::retryChangeNameFailure() {
    hidePopUp();
    showLoading();
    sendName();
}

void FirstEntryManager::tryAssociate() {
    std::string name = inputName ? inputName->text() : std::string();
    // An empty name skips the check and goes on, whereas saveName stops at one.
    if (!name.empty() && refuseName(name)) return;
    Preferences::device().setString(SocialAuth::nameKey, name);
    Preferences::device().save();
    showLoading();
    // Clears a SERVER choice left from an earlier attempt that failed, which would otherwise
    // trigger a progress download after this one.
    choseServer = false;
    // Saving the name is not a choice of progress: a conflict asks the question first.
    associate("from_backend", AssociationOrigin::Automatic);
}

void FirstEntryManager::associate(const std::string& replace, AssociationOrigin origin) {
    std::string platform = SocialAuth::Instance ? SocialAuth::Instance->currentPlatform : "google";
    IdentityRequests::associateAccount(platform, Services::current().identity().playerId(),
                                       inputName ? inputName->text() : std::string(), replace, origin,
                                       bound(&FirstEntryManager::onAssociateAccountSuccess),
                                       bound(&FirstEntryManager::onAssociateAccountFailure), true);
}

void FirstEntryManager::onAssociateAccountSuccess(const LoginResponse& response) {
    hidePopUp();
    // `result` is tested here because an answer other than "success" also arrives through the
    // success callback.
    if (response.result != "success" || !response.data || !response.data->user) {
        logLine("could not associate account");
        onAssociateAccountFailure("error");
        return;
    }
    // The return value is kept because it decides, together with `choseServer`, whether the
    // server's progress is fetched. After LOCAL `choseServer` is false, so this value alone
    // decides.
    bool moved = SocialAuth::storeAccount(*response.data);
    Preferences::device().setString(SocialAuth::platformIdKey, Services::current().identity().playerId());
    Preferences::device().save();
    logLine("associate succeeded");
    // The device plays the identity's account from now on: the server's progress replaces the
    // local file before any backup could overwrite it.
    if (moved || choseServer) SocialAuth::restoreServerProgress();
    if (SocialAuth::Instance)
        SocialAuth::Instance->loadTutorial();
    else
        SceneManager::loadScene("Tutorial");
}

void FirstEntryManager::onAssociateAccountFailure(const std::string& response) {
    hidePopUp();
    logLine("associate failed");
    logLine("response:" + response);
    // Compared as a whole text, so a 401 worded differently does not match. The new login sets up
    // the save button again; the association itself is not resent until the player presses it.
    if (response == "401 Unauthorized") {
        showLoading();
        login();
        return;
    }
    if (PlayerName::isRefusal(response)) {
        showPrompt(
            PlayerName::shown(response), "OK", [] { hidePopUp(); }, true);
        return;
    }
    // Either answer sends the association again, now as the player's own choice, which the server
    // takes at once.
    if (popUps())
        popUps()->show(
            LanguageManager::text("popup.progressQuestion", question), true,
            LanguageManager::text("popup.server", "SERVER"), LanguageManager::text("popup.local", "LOCAL"),
            [this] { useServer(); }, [this] { useLocal(); });
}

void FirstEntryManager::useServer() {
    hidePopUp();
    showLoading();
    // Set before the request, since the success handler reads it when the answer arrives.
    choseServer = true;
    associate("from_backend", AssociationOrigin::Player);
}

void FirstEntryManager::useLocal() {
    hidePopUp();
    showLoading();
    // Matters when SERVER was chosen first, failed, and the question came back: a leftover true
    // would replace the local progress the player has just decided to keep.
    choseServer = false;
    associate("from_local", AssociationOrigin::Player);
}

} // namespace updraft
