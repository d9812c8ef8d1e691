#pragma once

#include "platform/core/Component.h"

namespace updraft {

// Opens the store of the game scene on one tab, and optionally the confirmation panel of its
// first item for sale, so that a scene can show the store alone (screenshots, benchmarks).
class StoreShowcase : public Component {
public:
    enum class Tab { Skins, Trails, Colors, Shapes };
    Tab tab = Tab::Skins;
    bool confirmFirstForSale = false;

    void start() override;
};

// Starts a run at once and holds the burner, so the chosen trail (laid while the burner is held
// long) shows behind the balloon in the chosen world.
class HeldRunShowcase : public Component {
public:
    void start() override;
};

// Registers "Store", "StoreTrails", "StoreColors", "StoreShapes" and "StoreConfirm": the game
// scene with its store open on that tab (the confirmation over the skins tab); and "HeldRun",
// a run with the burner held.
void registerStoreShowcases();

} // namespace updraft
