#pragma once

namespace updraft {

// The objects that live for the whole process, made in one fixed order before the first scene
// of the game is built, whichever scene that is ("Boot" for a player, "Game3" for --autoplay or
// --scene, any scene a test loads). Each may use the ones made before it:
//   1. VeloraGame ("Game"), the app singleton: every change of the player data asks it for a
//      progress backup;
//   2. ServerComponent, the backend transport, which the app singleton's backups go through;
//   3. CurrencyManager, the gem balance over the player data file;
//   4. SoundManager, the game's sounds and the global sound switch;
//   5. PopUpManager, the one modal pop-up over any scene;
//   6. AnalyticsManager, the event-analytics and attribution reports, which the ads send through;
//   7. AdNetworkManager, the doorway to interstitials and rewarded videos;
//   8. SocialAuth, the game-services sign-in, which the splash starts and the first entry uses;
//   9. PushNotificationsInit, which starts the push service at the first "Game.Ready";
//  10. TarvoCrossPromo, the promotion of the maker's other games with the menu's banner, which
//      starts its downloads at once, with the promotion's handlers (CrossPromoHandlers), which
//      report through the analytics adapter.
// The outside services are the engine's (Services), made before any of these; the notification
// centre is a process-wide object of its own, made on first use.
class PersistentObjects {
public:
    // Makes whatever of the list does not exist yet, in order; the existing ones stay. Safe to
    // call before every scene build: once all exist it only checks them.
    static void ensure();
};

} // namespace updraft
