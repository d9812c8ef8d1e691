#pragma once

#include "crosspromo/PromoRecords.h"

#include "platform/core/Math.h"
#include "platform/core/Singleton.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace updraft {

class HttpClient;
class RectTransform;
class Texture;
class TarvoCrossPromo_FullScreenPromo;
class TarvoCrossPromo_Main;
class TarvoCrossPromo_MoreGames;
class TarvoCrossPromo_Single;

// The promotion of the maker's other games. At start it sets up the promoted games from the
// device's copy of the list, then downloads the list and the global promotion from the
// promotion server (serverUrl) and every game's clip and pictures that the device lacks into
// the data folder, each download retried twice, 30 s of real time apart. The clips and
// pictures wait while the boot scene (the splash) is up, and firstScreenSeconds more, so that
// they never compete with the loading of the first screen the player can use. A game can be shown
// once its clip is on the device and decodes. The game uses the single-game banner; the
// drawer, the more-games list and the full-screen promotion are offered too. What happens is
// reported through the events, which the host sets; unset events are skipped.
//
// Files of the data folder: gameId + ".json" (the last list read), "global.json" and every
// asset under its own name. Names from the server are used only when they are plain file
// names of an asset's kind (promo::isAssetFileName); downloads are written whole or not at
// all (writeFileAtomically), so a cut transfer never becomes a file that counts as there.
class TarvoCrossPromo : public PersistentSingleton<TarvoCrossPromo> {
public:
    static constexpr double retryDelaySeconds = 30;
    static constexpr int maxRetries = 2;
    static constexpr std::chrono::seconds downloadTimeout{120};
    static constexpr double firstScreenSeconds = 1;

    // The promotion server's base URL, ending in "/" (the "promo_url" setting); empty: no
    // downloads, only what the device holds.
    static inline std::string serverUrl;

    // Scene values.
    std::string gameId = "updraft"; // lower-cased without blanks when the component wakes
    bool showLog = true;
    bool testCrossPromo = false;
    TarvoCrossPromo_Main* mainScreen = nullptr;
    TarvoCrossPromo_Single* singleScreen = nullptr;
    TarvoCrossPromo_MoreGames* moreGamesScreen = nullptr;
    TarvoCrossPromo_FullScreenPromo* fullscreenPromo = nullptr;

    // The promoted games in the list's order; empty before a list has been read.
    std::vector<PromoGame> promoGames;
    std::optional<GlobalGameData> globalPromoGame;

    // Events; the id is the promoted game's androidBundleId.
    std::function<void()> crosspromo_single_requested;
    std::function<void(const std::string& id)> crosspromo_single_shown;
    std::function<void(const std::string& id)> crosspromo_single_clicked;
    std::function<void()> crosspromo_single_closed;
    std::function<void()> crosspromo_drawer_requested;
    std::function<void(int games)> crosspromo_drawer_Shown;
    std::function<void(const std::string& id)> crosspromo_drawer_clicked;
    std::function<void()> crosspromo_drawer_moregamesclicked;
    std::function<void()> crosspromo_drawer_closed;
    std::function<void()> crosspromo_moregames_requested;
    std::function<void()> crosspromo_moregames_shown;
    std::function<void(const std::string& id)> crosspromo_moregames_clicked;
    std::function<void()> crosspromo_moregames_closed;
    std::function<void(const std::string& id)> crosspromo_interstitial_available;
    std::function<void()> crosspromo_interstitial_shown;
    std::function<void()> crosspromo_interstitial_clicked;
    std::function<void()> crosspromo_interstitial_closed;
    // colorsChanged has many listeners (every TarvoCrossPromo_GetColor): an id to remove each.
    int addColorsChangedListener(std::function<void()> listener);
    void removeColorsChangedListener(int id);

    // The theme.
    Color primary{0.724f, 0.922f, 0.99f, 1};
    Color secondary{0.819f, 0.957f, 1, 1};
    Color logo{0.307f, 0.387f, 0.415f, 1};
    Color text = Color::white();

    // Makes the component with its views (once; later calls return it) on an object that
    // survives scene loads, reading serverUrl from the settings. Its downloads start at once.
    static TarvoCrossPromo& create();

    bool disablePlugin() const { return pluginDisabled; }
    void setDisablePlugin(bool disabled) { pluginDisabled = disabled; }

    ~TarvoCrossPromo() override;
    void awake() override;
    // The views' transitions and the banner's clip, in real time.
    void update() override;

    // The banner: true when a game was shown on it / when a shown banner starts hiding.
    bool ShowSingleGame(float transitionTime, Vec2 offsetFromScreenCenter, float rotation);
    bool HideSingleGame(float transitionTime);
    bool ShowDrawer(float transitionTime);
    bool HideDrawer(float transitionTime);
    void ShowMoreGames(float transitionDuration);
    void ShowFullscreenPromo();
    void SetDrawerOverrideRect(RectTransform* overrideRect);
    void SetColorConfiguration(Color primaryColor, Color secondaryColor, Color logoColor, Color textColor);
    Color GetColor(ColorType colorType) const;

    // A game whose clip is on the device, drawn at random (10 draws at most); none when no
    // draw found one.
    std::optional<PromoGameData> GetPromoGame() const;
    // At most `amount` of the games whose clip is on the device, in list order.
    std::vector<PromoGameData> GetPromoGames(int amount) const;

    // The store page of a game for this platform; opened only when it is a web link.
    bool openStorePage(const PromoGameData& game);
    bool openStorePage(const GlobalGameData& game);
    // A picture of the data folder, decoded off the main thread and kept for later calls;
    // `done` gets null (and the error is logged) when it cannot be read.
    void loadPicture(const std::string& name, std::function<void(std::shared_ptr<Texture>)> done);
    std::filesystem::path dataFolder() const;

    // Sets up the games / the global promotion from a list or global text (the device's copy
    // or a download). A text that cannot be decoded is logged and changes nothing.
    bool setUpGames(const std::string& text);
    bool setUpGlobal(const std::string& text);

    // A clip that stopped decoding while shown: its game is not shown again this run.
    void clipFailed(const std::string& name, const std::string& error);

    // Downloads in flight, for tests and tools that wait for the component to settle.
    size_t downloadsInFlight() const { return downloading.size() + (listPending ? 1 : 0) + (globalPending ? 1 : 0); }
    size_t clipChecksInFlight() const { return checking.size(); }
    HttpClient& client();

private:
    struct DownloadTexts {
        const char* error;
        const char* retrying;
    };

    void log(const std::string& line) const;
    std::string listFileName() const { return gameId + ".json"; }
    std::string globalFileName() const { return testCrossPromo ? "testglobal.json" : "global.json"; }
    // Starts a download of `url`, retried as the list's is; `done` gets the body on success.
    // `done` gets the body, or null once the last retry failed.
    Routine download(std::string url, DownloadTexts texts, std::function<void(const std::string*)> done,
                     bool afterFirstScreen = false);
    void startListDownload();
    void startGlobalDownload();
    void ensureAsset(const std::string& folder, const std::string& name, AssetType type, bool global);
    // Sets the flags of every game (and the global promotion) that names this file.
    void markAsset(const std::string& name, bool available);
    void assetArrived(const std::string& name, AssetType type, const std::string& body);
    void checkClip(const std::string& name);
    Routine clipCheck(std::string name);
    Routine pictureLoad(std::string name);
    void announceGlobalIfReady();

    bool pluginDisabled = false;
    bool listPending = false;
    bool globalPending = false;
    bool globalAnnounced = false;
    bool pictureLoaderBusy = false;
    std::unique_ptr<HttpClient> http;
    std::set<std::string> downloading;        // asset file names being fetched
    std::set<std::string> checking;           // clips being decoded for their first picture
    std::map<std::string, bool> checkedClips; // clips decoded this run: true when they play
    std::map<std::string, std::shared_ptr<Texture>> pictures;
    std::map<std::string, std::vector<std::function<void(std::shared_ptr<Texture>)>>> pictureWaiters;
    std::map<int, std::function<void()>> colorsChanged;
    int nextListener = 1;
};

} // namespace updraft
