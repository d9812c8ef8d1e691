#pragma once

#include "backend/AccountRecords.h"
#include "backend/GameService.h"
#include "platform/core/Object.h"
#include "platform/core/Singleton.h"

#include <string>

namespace updraft {

class GameObject;

// Ties the backend account to the platform's game-services identity once the splash's
// configuration step is over. A returning player (a stored token) goes to the game scene at
// once while the identity is tied to the account in the background; a new install whose
// identity the backend knows gets that account and its progress back first; anybody else
// goes to the first entry. Lives for the whole process, so its answers may arrive over any
// scene; runs on the main thread only.
class SocialAuth : public PersistentSingleton<SocialAuth> {
public:
    static constexpr const char* tokenKey = "playerToken";
    static constexpr const char* nameKey = "name";
    static constexpr const char* platformIdKey = "Platform_id";
    // The backend id of the account the stored token belongs to; tells an association that
    // moved the device to another account from one that tied the identity to this account.
    static constexpr const char* accountIdKey = "playerAccountId";

    std::string currentPlatform;                // "google", or "apple" on an iPhone; sent as "platform"
    std::string firstEntryScene = "FirstEntry"; // for players without an account
    std::string tutorialScene = "Tutorial";     // after a first entry
    bool isInitialized = false;                 // the game-services platform was activated

    // The one instance on its persistent object.
    static SocialAuth& create();

    void awake() override;
    // Shows the server-or-local question once the game scene it belongs over has loaded.
    void update() override;

    // Starts the sign-in (the splash, after its configuration step).
    void InitSocialLogin();
    void loadTutorial();
    void loadFirstEntry();
    // Completes the boot into the game scene (nothing in sequence mode).
    void loadMenu();

    void result(bool success);
    void onRetrieveSuccess(const LoginResponse& response);
    void onRetrieveFailure(const std::string& response);
    void onAssociateAccountSuccess(const LoginResponse& response);
    void onAssociateAccountFailure(const std::string& response);
    void useServer();
    void useLocal();
    void gotPlayerProgress(bool success);

    // Stores the token, name and account id of a login or association answer and saves the
    // preferences; true when the answer's account is another one than the device held before
    // (its progress is then the server's, not the local file's).
    static bool storeAccount(const LoginData& data);
    // The answer's account is another one than the device holds (false when the device has not
    // kept which account it holds).
    static bool isAnotherAccount(const LoginData& data);
    // Replaces the local player data file with the server's backup; backups wait until it is done.
    static void restoreServerProgress();
    // The name to send for the identity: the stored name, else the identity's display name,
    // fitted to the backend's name rule.
    static std::string nameForIdentity();

private:
    static bool hasToken();
    void handleAuthenticated();
    void tryAssociatingSocialAccount(const std::string& nameToSend);
    void associate(const std::string& name, const std::string& replace, AssociationOrigin origin, bool stoppable);
    void answerQuestion();

    std::string identityId;        // the identity the sign-in works for
    bool questionWaiting = false;  // a refused association waits to ask the player
    bool questionAsked = false;    // the question is shown and not answered yet
    Ref<GameObject> questionPopUp; // the question's pop-up while it is shown
    bool choseServer = false;      // the association in flight answers the player's "Use Server"
    AssociationOrigin associationOrigin = AssociationOrigin::Automatic; // of the association in flight
};

} // namespace updraft
