#pragma once

#include "LanguagePack.h"

#include "platform/core/Component.h"

#include <memory>

namespace updraft {

// Holds a language pack for a component that reads texts from one directly; the scene sets
// database, or the English pack is loaded when the component is created without one.
class UseLanguagePack : public Component {
public:
    std::shared_ptr<const LanguagePack> database;

    void awake() override;
};

} // namespace updraft
