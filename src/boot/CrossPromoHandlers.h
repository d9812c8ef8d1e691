#pragma once

namespace updraft {

class TarvoCrossPromo;

// The promotion's events as the game reports them: each sends its event through the analytics
// adapter (the promoted game's id as "game_id" where there is one), and the drawer's shown and
// closed also make room for it in the game scene's menu (GameManager::expendView, shrinkView).
// Subscribed once, with the persistent objects, for the whole process; they never depend on a
// scene.
void subscribeCrossPromoHandlers(TarvoCrossPromo& promo);

} // namespace updraft
