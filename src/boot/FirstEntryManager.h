#pragma once

#include "backend/AccountRecords.h"
#include "backend/GameService.h"
#include "platform/core/Component.h"

#include <memory>
#include <string>

namespace updraft {

class Button;
class InputField;

// The first entry of a player without an account: makes an anonymous account, takes a display
// name (tied to the game-services identity at once when one is signed in) and moves on to the
// tutorial. Every wait shows "LOADING"; every failure a prompt or question that leads back to
// a wait. Answers that arrive after the scene is gone are dropped.
class FirstEntryManager : public Component {
public:
    // Scene values.
    InputField* inputName = nullptr;
    Button* saveButton = nullptr;

    bool ready = false; // an anonymous login has succeeded

    void start() override;

    void anonymousLoginSuccess(const LoginResponse& response);
    void anonymousLoginFailure(const std::string& response);
    void retryAnonymousLogin();
    void tryAssociate();
    void onAssociateAccountSuccess(const LoginResponse& response);
    void onAssociateAccountFailure(const std::string& response);
    void useServer();
    void useLocal();
    void saveName();
    void changeNameSuccess(const PlayerInfo& response);
    void changeNameFailure(const std::string& response);
    void retryChangeNameFailure();

private:
    void login();
    void sendName();
    void associate(const std::string& replace, AssociationOrigin origin);
    // Shows why the backend would refuse the name; false when the name is fine.
    bool refuseName(const std::string& name);
    template <class Method>
    auto bound(Method method);

    bool choseServer = false; // the association in flight answers "SERVER"
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace updraft
