/*
 * Signs the player in to the platform's game services and, from the stored token and the answers,
 * decides whether the boot goes on to the game or to the first entry. With a token the identity is
 * associated with the account; without one the account is retrieved by identity. The answers come
 * back later through callbacks and rely on identityId, choseServer and associationOrigin, which
 * are set before the request goes out. An association that fails or names another account becomes
 * a question, which update() keeps asking until the player answers.
 */
#include "SocialAuth.h"

#include "boot/ApplicationUtil.h"
#include "boot/IdentityRequests.h"
#include "boot/Platform.h"
#include "boot/PlayerName.h"
#include "boot/PopUpManager.h"
#include "boot/VeloraGame.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "platform/services/Services.h"

namespace updraft {

namespace {

constexpr const char* question = "You have another progress on the server.\nDo you want to use the progress saved "
                                 "on the server or your local progress?";

bool inSequence() { return VeloraGame::instance().performInitializationInSequence; }

} // namespace

SocialAuth& SocialAuth::create() { return ensure("SocialAuth"); }

void SocialAuth::awake() {
    // A second instance leaves here with its platform unset; only the claimed one is used.
    if (!claimInstance()) return;
    currentPlatform = ApplicationUtil::platform == PlatformId::IPhone ? Platform::Apple : Platform::Google;
}

bool SocialAuth::hasToken() { return Preferences::device().hasKey(tokenKey); }

void SocialAuth::InitSocialLogin() {
    // Sequence mode stays on the current scene while requests run, so a pop-up covers the wait;
    // its handlers are empty because there is nothing to answer.
    if (inSequence() && PopUpManager::Instance)
        PopUpManager::Instance->show(LanguageManager::text("popup.loadingUser", "Loading User Information"), false,
                                     "YES", "NO", {}, {});
    GameIdentity& identity = Services::current().identity();
    if (!isInitialized) {
        identity.activate();
        isInitialized = true;
    }
    // A returning player enters the game before the sign-in is even asked for, so a slow or
    // refused identity does not hold up the boot.
    if (!inSequence() && hasToken()) loadMenu();
    if (identity.isSignedIn()) {
        logLine("previously authenticated");
        handleAuthenticated();
    } else {
        identity.signIn([this](bool success) { result(success); });
    }
}

void SocialAuth::result(bool success) {
    if (success) {
        logLine("Authenticated");
        handleAuthenticated();
        return;
    }
    logLine("Not Authenticated");
    if (hasToken()) {
        loadMenu();
        // loadMenu() does nothing in sequence mode, so readiness is reported here. Outside it, the
        // loadMenu() above repeats the one in InitSocialLogin, and setReady's isGameLoading check
        // keeps the scene from loading twice.
        if (inSequence()) VeloraGame::instance().setReady(true);
    } else {
        loadFirstEntry();
    }
}

void SocialAuth::handleAuthenticated() {
    Preferences& prefs = Preferences::device();
    identityId = Services::current().identity().playerId();
    if (hasToken()) {
        // This identity was tied to the account on an earlier run, so no request is needed. A
        // different identity, or none stored, goes on to an association.
        if (prefs.hasKey(platformIdKey) && prefs.getString(platformIdKey) == identityId) {
            if (inSequence()) VeloraGame::instance().setReady(true);
            return;
        }
        logLine("trying to associate: " + identityId);
        tryAssociatingSocialAccount(nameForIdentity());
        return;
    }
    logLine("no player token");
    logLine("Retrieveing account: " + identityId);
    IdentityRequests::retrieveAccount(
        currentPlatform, identityId, [this](const LoginResponse& r) { onRetrieveSuccess(r); },
        [this](const std::string& text) { onRetrieveFailure(text); }, false);
}

void SocialAuth::tryAssociatingSocialAccount(const std::string& nameToSend) {
    // Cleared so that an earlier "Use Server" answer cannot make this automatic try restore the
    // server's progress.
    choseServer = false;
    associate(nameToSend, "from_backend", AssociationOrigin::Automatic, false);
}

void SocialAuth::associate(const std::string& name, const std::string& replace, AssociationOrigin origin,
                           bool stoppable) {
    associationOrigin = origin;
    IdentityRequests::associateAccount(
        currentPlatform, identityId, name, replace, origin,
        [this](const LoginResponse& r) { onAssociateAccountSuccess(r); },
        [this](const std::string& text) { onAssociateAccountFailure(text); }, stoppable);
}

void SocialAuth::onAssociateAccountSuccess(const LoginResponse& response) {
    logLine("Associate result: " + response.result);
    // Success without a user record counts as a failure, because the account id stored below comes
    // from it.
    if (response.result != "success" || !response.data || !response.data->user) {
        logLine("could not associate account");
        onAssociateAccountFailure("error");
        return;
    }
    // Only the player's answer may put another account's progress on the device. A server that
    // moves the device on the game's own try (one that takes a repeated try as the answer) is
    // not followed: the device keeps its account and the player is asked.
    if (associationOrigin == AssociationOrigin::Automatic && isAnotherAccount(*response.data)) {
        logLine("the background association answered with another account; the player chooses first");
        onAssociateAccountFailure("another account holds this identity");
        return;
    }
    // The account comparison above has to come before this call, which overwrites the stored
    // account id. With "A" stored and "B" answered, moved is true here, and a second comparison
    // would find "B" on both sides.
    bool moved = storeAccount(*response.data);
    Preferences::device().setString(platformIdKey, identityId);
    Preferences::device().save();
    // The device now plays the identity's account: its progress is the server's, and the next
    // backup must not overwrite it with the local file.
    if (moved || choseServer) restoreServerProgress();
    // Comes after the restore was started: that start marks the restore as pending at once, so a
    // backup requested by whoever hears Ready is held back.
    if (inSequence()) VeloraGame::instance().setReady(true);
}

// Reached by automatic tries and by the player's own choice alike, so a choice that fails brings
// the question back. The direct update() asks in this same frame if nothing stands in the way.
void SocialAuth::onAssociateAccountFailure(const std::string& response) {
    logLine("associate failed");
    logLine("response:" + response);
    questionWaiting = true;
    update();
}

void SocialAuth::update() {
    // The question stays until the player answers it: one that went with its scene (every load
    // removes the pop-up) is asked again over the next one.
    if (questionAsked && (!questionPopUp || questionPopUp->isBeingDestroyed())) {
        questionAsked = false;
        questionWaiting = true;
    }
    if (!questionWaiting) return;
    // A question shown while the game scene is still loading would vanish with the old scene.
    VeloraGame& game = VeloraGame::instance();
    if (game.isGameLoading && SceneManager::activeScene().name() != "Game3") return;
    // Another pop-up first: the question waits for it to close rather than being dropped.
    PopUpManager* popUps = PopUpManager::Instance;
    if (!popUps || popUps->isShowing()) return;
    popUps->show(
        LanguageManager::text("popup.progressQuestion", question), true,
        LanguageManager::text("popup.useServer", "Use Server"), LanguageManager::text("popup.useLocal", "Use Local"),
        [this] { useServer(); }, [this] { useLocal(); });
    if (!popUps->isShowing()) return; // the pop-up could not be built (logged); tried again next frame
    questionWaiting = false;
    questionAsked = true;
    // Kept so that update() can notice when this pop-up is destroyed without an answer.
    questionPopUp = popUps->currentPopup;
    logLine("asking the player which progress to keep");
}

void SocialAuth::answerQuestion() {
    // The flag is cleared before the pop-up is hidden; otherwise update() would take the closed
    // pop-up for an unanswered question and ask again.
    questionAsked = false;
    questionPopUp = nullptr;
    if (PopUpManager::Instance) PopUpManager::Instance->hide();
}

void SocialAuth::useServer() {
    answerQuestion();
    // Set before the request because the answer reads it: the progress is then restored even when
    // the device never stored an account id and no move can be detected.
    choseServer = true;
    associate(nameForIdentity(), "from_backend", AssociationOrigin::Player, true);
}

void SocialAuth::useLocal() {
    answerQuestion();
    choseServer = false;
    associate(nameForIdentity(), "from_local", AssociationOrigin::Player, true);
}

void SocialAuth::onRetrieveSuccess(const LoginResponse& response) {
    logLine("onRetrieveSuccess result: " + response.result);
    if (response.result != "success" || !response.data || !response.data->user) {
        logLine("could not retrieve account");
        onRetrieveFailure("error");
        return;
    }
    logLine("retrieving account succeeded");
    storeAccount(*response.data);
    // Remembering the identity next to the token lets the next launch skip the association in
    // handleAuthenticated.
    Preferences::device().setString(platformIdKey, identityId);
    Preferences::device().save();
    LoadingItemPtr item =
        VeloraGame::instance().loadProgressFromServer([this](bool success) { gotPlayerProgress(success); });
    if (item) item->stoppable = false;
}

// Every failed retrieval ends at the first entry, whether the identity is unknown or the request
// itself failed.
void SocialAuth::onRetrieveFailure(const std::string& response) {
    logLine("retrieving account failed");
    loadFirstEntry();
    logLine(response);
}

// The boot goes on even when the progress did not arrive. The restore then stays marked as
// pending, and VeloraGame holds its backups until a later try is answered.
void SocialAuth::gotPlayerProgress(bool /*success*/) {
    if (inSequence())
        VeloraGame::instance().setReady(true);
    else
        loadMenu();
}

void SocialAuth::loadTutorial() { SceneManager::loadScene(tutorialScene); }

void SocialAuth::loadFirstEntry() {
    // Takes down the loading pop-up that sequence mode may have opened.
    if (PopUpManager::Instance) PopUpManager::Instance->hide();
    SceneManager::loadScene(firstEntryScene);
}

void SocialAuth::loadMenu() {
    if (inSequence()) return;
    VeloraGame::instance().setReady(true);
}

// A device with no stored id passes as the same account; storeAccount then records the id, and
// later answers are compared with it.
bool SocialAuth::isAnotherAccount(const LoginData& data) {
    Preferences& prefs = Preferences::device();
    return data.user && prefs.hasKey(accountIdKey) && prefs.getString(accountIdKey) != data.user->id;
}

bool SocialAuth::storeAccount(const LoginData& data) {
    Preferences& prefs = Preferences::device();
    // Compared before the writes below replace the stored id.
    bool moved = isAnotherAccount(data);
    prefs.setString(tokenKey, data.token);
    if (data.user) {
        prefs.setString(nameKey, data.user->name);
        prefs.setString(accountIdKey, data.user->id);
    }
    prefs.save();
    return moved;
}

void SocialAuth::restoreServerProgress() {
    logLine("restoring the progress of the account from the server");
    LoadingItemPtr item = VeloraGame::instance().loadProgressFromServer([](bool success) {
        logLine(success ? "the server's progress is on the device" : "the server's progress could not be restored");
    });
    // The restore has to outlive the current screen, since leaving one stops the stoppable
    // requests.
    if (item) item->stoppable = false;
}

std::string SocialAuth::nameForIdentity() {
    Preferences& prefs = Preferences::device();
    // A stored name wins whenever its key exists; the display name serves only a device that has
    // none.
    std::string name = prefs.hasKey(nameKey) ? prefs.getString(nameKey) : Services::current().identity().displayName();
    return PlayerName::fitted(name);
}

} // namespace updraft
