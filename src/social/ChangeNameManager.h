#pragma once

#include "NameChange.h"

#include "platform/core/Component.h"

namespace updraft {

class InputField;

// The stand-alone rename screen: back to the game after the rename, or to "Profile".
class ChangeNameManager : public Component {
public:
    InputField* inputName = nullptr;

    void start() override;
    void saveName();
    void goToProfile();

    NameChange& nameChange() { return rename; }

private:
    NameChange rename{{[this] { return fieldText(); }, [] { loadGame(); }, [this] { start(); }}};
    std::string fieldText() const;
    static void loadGame();
};

} // namespace updraft
