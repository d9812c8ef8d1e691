/*
 * Fetches the promotion list and the global promotion, keeps them and their files in the data
 * folder, and gives the views games to show. The device's copy of the list is read first, so games
 * can show before the server answers; a readable answer then replaces it. A file passes a check of
 * its name, a look on the device, a download if it is missing and, for a clip, a trial decode,
 * before the records naming it are marked. Banner, drawer and full-screen view choose by those
 * marks. Routines do the waiting, other threads the decoding.
 */
#include "TarvoCrossPromo.h"

#include "crosspromo/CrossPromoViews.h"
#include "crosspromo/PromoNames.h"
#include "crosspromo/TarvoCrossPromo_FullScreenPromo.h"
#include "crosspromo/TarvoCrossPromo_Main.h"
#include "crosspromo/TarvoCrossPromo_MoreGames.h"
#include "crosspromo/TarvoCrossPromo_Single.h"

#include "boot/ApplicationUtil.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/io/DataFolder.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Preferences.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Texture.h"
#include "platform/services/Services.h"
#include "platform/video/VideoDecoder.h"

#include <future>
#include <system_error>

namespace updraft {

namespace {

// Holds the folder name of the last global promotion shown, so that a later launch does not show
// it again.
constexpr const char* lastShownKey = "vxp_lastShownGlobalPromo";
// The scene of the splash, which no player can use yet.
constexpr std::string_view bootScene = "Boot";

// Text from the server as a log line may show it: control characters replaced, long text cut.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 160)) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, compare below 0x20
        // and turn into '?'.
        auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    // The cut counts bytes: a text of 200 becomes its first 160 and three dots, while one of
    // exactly 160 stays whole.
    return text.size() > 160 ? out + "..." : out;
}

// The client's own error comes first; without one the status is all there is to report, as in
// "HTTP status 404".
std::string failureText(const HttpResponse& response) {
    if (!response.error.empty()) return response.error;
    return "HTTP status " + std::to_string(response.status);
}

// Asks without blocking, since a wait of zero seconds returns at once. The tasks must be started
// with std::launch::async: a deferred one would never report ready.
template <class Ready>
bool isReady(const std::future<Ready>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

// Returns the instance if there is one, without reading the setting again. Otherwise serverUrl is
// set before the component exists, because awake() already reads it.
TarvoCrossPromo& TarvoCrossPromo::create() {
    if (Instance) return *Instance;
    std::string url = Settings::instance().get("promo_url");
    // Paths are appended directly, so "promo" becomes "promo/". An empty setting stays empty,
    // which is how awake() and ensureAsset() tell that there is no server.
    if (!url.empty() && !url.ends_with('/')) url += '/';
    serverUrl = url;
    // The views and the scene values are in place before the component wakes.
    Engine& engine = Engine::current();
    engine.beginBuild();
    TarvoCrossPromo& promo = ensure("TarvoCrossPromo");
    buildCrossPromoViews(promo);
    engine.endBuild();
    return promo;
}

// client() registered the HTTP client with the engine by reference, so it is taken out before it
// is destroyed. At shutdown the engine may already be gone, hence the test.
TarvoCrossPromo::~TarvoCrossPromo() {
    if (http && Engine::exists()) Engine::current().removeSystem(*http);
}

// The client is made and registered at its first use, and later downloads share it.
HttpClient& TarvoCrossPromo::client() {
    if (!http) {
        http = std::make_unique<HttpClient>();
        Engine::current().addSystem(*http);
    }
    return *http;
}

std::filesystem::path TarvoCrossPromo::dataFolder() const { return DataFolder::path(); }

void TarvoCrossPromo::log(const std::string& line) const {
    if (showLog) logLine(line);
}

// The order matters: views are hidden, the game id is normalised, the device's copy is read, and
// only then do the downloads start. The id goes into the list's URL and is compared with the
// global promotion's folder, so it must be final by then. With the plugin disabled the views are
// still hidden, but nothing is loaded.
void TarvoCrossPromo::awake() {
    if (!claimInstance()) return;
    if (mainScreen) mainScreen->gameObject().setActive(false);
    if (singleScreen) singleScreen->gameObject().setActive(false);
    if (moreGamesScreen) moreGamesScreen->gameObject().setActive(false);
    if (fullscreenPromo) fullscreenPromo->gameObject().setActive(false);
    gameId = promo::lowerWithoutBlanks(gameId);
    if (testCrossPromo) gameId = "test";
    if (pluginDisabled) return;

    std::filesystem::path copy = dataFolder() / listFileName();
    std::error_code ignored;
    if (std::filesystem::exists(copy, ignored)) {
        log("VXP: Json exists, loading from disk");
        std::string error;
        if (auto text = readWholeFile(copy, &error))
            setUpGames(*text);
        else
            logError("VXP: the device's copy of the list cannot be read: " + error);
    }
    if (serverUrl.empty()) {
        log("VXP: no promotion server is set; only the games kept on the device are shown");
        return;
    }
    startListDownload();
    startGlobalDownload();
}

// Unscaled time keeps the transitions running while the game's own time is slowed or stopped. A
// view that asks for no frames costs only the question.
void TarvoCrossPromo::update() {
    double real = Time::unscaledDeltaTime();
    if (singleScreen && singleScreen->needsFrames()) singleScreen->advance(real);
    if (mainScreen && mainScreen->needsFrames()) mainScreen->advance(real);
    if (moreGamesScreen && moreGamesScreen->needsFrames()) moreGamesScreen->advance(real);
    if (fullscreenPromo && fullscreenPromo->needsFrames()) fullscreenPromo->advance(real);
}

// Fetches one URL and calls `done` once at the end, with the body or, when the retries are used
// up, with nullptr. The first attempt is not a retry, so a maxRetries of 3 would allow 4 requests.
// The arguments are taken by value because the routine outlives the call that starts it. With
// `afterFirstScreen` it waits until the splash scene is gone and firstScreenSeconds have passed.
Routine TarvoCrossPromo::download(std::string url, DownloadTexts texts, std::function<void(const std::string*)> done,
                                  bool afterFirstScreen) {
    if (afterFirstScreen && SceneManager::activeScene().name() == bootScene) {
        auto splashGone = waitUntil([] { return SceneManager::activeScene().name() != bootScene; });
        co_await splashGone;
        auto settled = waitRealtime(firstScreenSeconds);
        co_await settled;
    }
    for (int retry = 0;; ++retry) {
        HttpRequest request;
        request.url = url;
        request.totalTimeout = downloadTimeout;
        request.extraCaFile = Settings::instance().get("backend_ca_file");
        std::shared_ptr<HttpTransfer> transfer = client().start(std::move(request));
        // A plain pointer in the condition and named awaiters: see ServerComponent's routine.
        const HttpTransfer* watched = transfer.get();
        auto finished = waitUntil([watched] { return watched->isDone(); });
        co_await finished;
        const HttpResponse& response = transfer->response();
        if (!response.isError) {
            // The pointer leads into the transfer's response, so it holds only during the call; a
            // callback has to copy what it wants to keep.
            done(&response.body);
            co_return;
        }
        log(texts.error + failureText(response));
        if (retry >= maxRetries) break;
        log(texts.retrying);
        auto pause = waitRealtime(retryDelaySeconds);
        co_await pause;
    }
    done(nullptr);
}

void TarvoCrossPromo::startListDownload() {
    listPending = true;
    std::string url = serverUrl + promo::escapeSegment(gameId) + "/" + promo::escapeSegment(listFileName());
    startRoutine(download(url, {"VXP: Json download error: ", "VXP: Retrying json download in 30 seconds"},
                          [this](const std::string* body) {
                              // Cleared before any return, so a failed download does not leave the
                              // list pending.
                              listPending = false;
                              if (!body || !setUpGames(*body)) return;
                              // Kept only once it reads, so a broken answer never replaces a good copy.
                              std::string failure = writeFileAtomically(dataFolder() / listFileName(), *body);
                              if (!failure.empty()) logError("VXP: the list cannot be kept on the device: " + failure);
                          }),
                 "VXP list");
}

// Works like startListDownload(), but the file lies directly under the server's URL, not in a
// folder named after the game.
void TarvoCrossPromo::startGlobalDownload() {
    globalPending = true;
    std::string url = serverUrl + promo::escapeSegment(globalFileName());
    startRoutine(download(url,
                          {"VXP: Global Json download error: ", "VXP: Retrying global json download in 30 seconds"},
                          [this](const std::string* body) {
                              globalPending = false;
                              if (!body || !setUpGlobal(*body)) return;
                              std::string failure = writeFileAtomically(dataFolder() / globalFileName(), *body);
                              if (!failure.empty())
                                  logError("VXP: the global promotion cannot be kept on the device: " + failure);
                          }),
                 "VXP global");
}

// Replaces the whole list, or leaves the current one alone when the text cannot be decoded. The
// new records start with no file available; ensureAsset() then marks what the device has and
// fetches the rest.
bool TarvoCrossPromo::setUpGames(const std::string& listText) {
    std::string error;
    auto collection = decodePromoGameList(listText, error);
    if (!collection) {
        logError("VXP: the promotion list cannot be read: " + error);
        return false;
    }
    promoGames.clear();
    for (PromoGameData& data : collection->promoGameData) promoGames.push_back(PromoGame{.gameData = std::move(data)});
    // Copies: marking an asset walks the list while this loop reads it.
    for (size_t i = 0; i < promoGames.size(); ++i) {
        PromoGameData game = promoGames[i].gameData;
        std::string folder = promo::folderKey(game.folderName);
        ensureAsset(folder, game.videoClip, AssetType::video, false);
        ensureAsset(folder, game.bannerImage, AssetType::bannerImage, false);
        ensureAsset(folder, game.iconImage, AssetType::iconImage, false);
        ensureAsset(folder, game.videoPreviewImage, AssetType::previewImage, false);
    }
    return true;
}

// Takes in the global promotion and settles whether the player has had it, by the name
// ShowFullscreenPromo() saved. If so, none of its files are requested. Resetting globalAnnounced
// allows the new record its own announcement.
bool TarvoCrossPromo::setUpGlobal(const std::string& globalText) {
    std::string error;
    auto decoded = decodeGlobalGame(globalText, error);
    if (!decoded) {
        logError("VXP: the global promotion cannot be read: " + error);
        return false;
    }
    globalPromoGame = std::move(*decoded);
    globalAnnounced = false;
    GlobalGameData& global = *globalPromoGame;
    // The default is empty, so a record without a folder name counts as shown too.
    std::string lastShown = Preferences::device().getString(lastShownKey, "");
    // A game never promotes itself.
    global.shownToPlayer = lastShown == global.folderName || promo::lowerWithoutBlanks(global.folderName) == gameId;
    if (!global.shownToPlayer) {
        std::string folder = promo::folderKey(global.folderName);
        std::string large = global.largeImage, icon = global.iconImage;
        ensureAsset(folder, large, AssetType::largeImage, true);
        ensureAsset(folder, icon, AssetType::iconImage, true);
    }
    return true;
}

// Takes one file from its name to a mark or a download. The name comes from the server and is
// checked before it is joined to the data folder. A picture already there is marked at once, while
// a clip has to pass checkClip(). An empty name means the record has no such file.
void TarvoCrossPromo::ensureAsset(const std::string& folder, const std::string& name, AssetType type, bool global) {
    const char* typeName = assetTypeName(type);
    if (name.empty()) return;
    if (!promo::isAssetFileName(name, type)) {
        logError(std::string("VXP: ") + typeName + " refused: \"" + printable(name) +
                 "\" is not a plain file name of its kind");
        return;
    }
    std::filesystem::path file = dataFolder() / name;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(file, ignored)) {
        log(std::string("VXP: ") + typeName + " already exists, " + name);
        if (type == AssetType::video)
            checkClip(name);
        else
            markAsset(name, true);
        return;
    }
    // False stands for a clip that failed in this run. clipCheck() removes such a file, so without
    // this test a newly loaded list would download it again.
    if (auto checked = checkedClips.find(name); checked != checkedClips.end() && !checked->second) {
        log(std::string("VXP: ") + typeName + " did not play this time, " + name);
        return;
    }
    log(std::string("VXP: Downloading ") + typeName + ", " + name);
    markAsset(name, false);
    // A file named by several records is fetched once, because its arrival marks them all.
    if (serverUrl.empty() || downloading.count(name)) return;
    if (!promo::isPlainFileName(folder)) {
        logError("VXP: asset download refused: the folder \"" + printable(folder) + "\" is not a plain name");
        return;
    }
    downloading.insert(name);
    // Clips and pictures lie in separate folders: "skyjump" with the clip "run.mp4" gives
    // "skyjump/video/run.mp4" after the server's URL.
    std::string kind = type == AssetType::video && !global ? "/video/" : "/image/";
    std::string url = serverUrl + promo::escapeSegment(folder) + kind + promo::escapeSegment(name);
    startRoutine(download(
        url, {"VXP: Asset download error: ", "VXP: Retrying asset download in 30 seconds"},
        [this, name, type](const std::string* body) {
            // Erased after a failure too, so that a later list can request the file again.
            downloading.erase(name);
            if (body) assetArrived(name, type, *body);
        },
        true));
}

// The file is written before it is marked, because clips are checked and pictures loaded from the
// data folder. If the writing fails, the asset stays unavailable.
void TarvoCrossPromo::assetArrived(const std::string& name, AssetType type, const std::string& body) {
    std::string failure = writeFileAtomically(dataFolder() / name, body);
    if (!failure.empty()) {
        logError("VXP: Asset download error: " + name + " cannot be kept on the device: " + failure);
        return;
    }
    if (type == AssetType::video)
        checkClip(name);
    else
        markAsset(name, true);
}

// Matches by file name alone, so one call reaches all records that share the file and each role it
// has in them. This mark may be the one the global promotion was waiting for, hence the
// announcement.
void TarvoCrossPromo::markAsset(const std::string& name, bool available) {
    for (PromoGame& game : promoGames) {
        const PromoGameData& data = game.gameData;
        if (data.videoClip == name) game.clipAvailable = available;
        if (data.videoPreviewImage == name) game.previewImageAvailable = available;
        if (data.bannerImage == name) game.bannerImageAvailable = available;
        if (data.iconImage == name) game.iconImageAvailable = available;
    }
    if (globalPromoGame) {
        if (globalPromoGame->largeImage == name) globalPromoGame->largeImageAvailable = available;
        if (globalPromoGame->iconImage == name) globalPromoGame->iconImageAvailable = available;
        announceGlobalIfReady();
    }
}

// Announces a loaded global promotion once, when its large picture is there and the player has not
// had it; the icon is not waited for. The flag is set before the callback, so a callback that
// leads back here does not announce twice.
void TarvoCrossPromo::announceGlobalIfReady() {
    if (!globalPromoGame || globalAnnounced) return;
    const GlobalGameData& global = *globalPromoGame;
    if (global.shownToPlayer || !global.largeImageAvailable) return;
    globalAnnounced = true;
    if (crosspromo_interstitial_available) crosspromo_interstitial_available(global.androidBundleId);
}

// Reuses the verdict if this run already has one. Until a check ends the clip counts as
// unavailable, and the `checking` set keeps a second routine from starting for the same name.
void TarvoCrossPromo::checkClip(const std::string& name) {
    if (auto checked = checkedClips.find(name); checked != checkedClips.end()) return markAsset(name, checked->second);
    markAsset(name, false);
    if (checking.insert(name).second) startRoutine(clipCheck(name));
}

// Decodes on another thread and polls from the routine, so frames go on meanwhile. The thread gets
// its own copy of the path and touches no member; the sets and marks change only after the wait.
// An empty error means that the clip plays.
Routine TarvoCrossPromo::clipCheck(std::string name) {
    std::filesystem::path file = dataFolder() / name;
    std::future<std::string> result = std::async(std::launch::async, [file] { return VideoDecoder::check(file); });
    const std::future<std::string>* watched = &result;
    auto decoded = waitUntil([watched] { return isReady(*watched); });
    co_await decoded;
    std::string error = result.get();
    checking.erase(name);
    bool plays = error.empty();
    checkedClips[name] = plays;
    if (!plays) {
        // Gone from the device, so the next launch fetches it again; this run shows it no more.
        logError("VXP: video cannot be played, " + name + ": " + error);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    markAsset(name, plays);
}

// Records a failure found outside the trial decode. The file stays on the device here, but the
// verdict overrides an earlier good one, and checkClip() will reuse it.
void TarvoCrossPromo::clipFailed(const std::string& name, const std::string& error) {
    logError("VXP: video cannot be played, " + name + ": " + error);
    checkedClips[name] = false;
    markAsset(name, false);
}

// Calls `done` at once if the picture is in memory or the name is not a picture's, then with
// nullptr. Otherwise the callback joins the waiters for that name, and only the first of them
// starts a load.
void TarvoCrossPromo::loadPicture(const std::string& name, std::function<void(std::shared_ptr<Texture>)> done) {
    if (auto kept = pictures.find(name); kept != pictures.end()) return done(kept->second);
    if (!promo::isAssetFileName(name, AssetType::previewImage)) return done(nullptr);
    auto& waiting = pictureWaiters[name];
    waiting.push_back(std::move(done));
    if (waiting.size() == 1) startRoutine(pictureLoad(name));
}

Routine TarvoCrossPromo::pictureLoad(std::string name) {
    std::filesystem::path file = dataFolder() / name;
    struct Loaded {
        std::shared_ptr<Texture> texture;
        std::string error;
    };
    // One picture at a time: the image loader starts itself on its first use.
    auto turn = waitUntil([this] { return !pictureLoaderBusy; });
    if (pictureLoaderBusy) co_await turn;
    pictureLoaderBusy = true;
    // Errors become text on the loading thread. If they left through get() instead,
    // pictureLoaderBusy would stay set and the next pictures would wait for ever.
    std::future<Loaded> result = std::async(std::launch::async, [file] {
        try {
            return Loaded{Texture::fromFile(file), ""};
        } catch (const std::exception& e) {
            return Loaded{nullptr, e.what()};
        }
    });
    const std::future<Loaded>* watched = &result;
    auto decoded = waitUntil([watched] { return isReady(*watched); });
    co_await decoded;
    Loaded loaded = result.get();
    pictureLoaderBusy = false;
    // Only a loaded picture is kept, so after a failure the next request tries the file again.
    if (loaded.texture)
        pictures[name] = loaded.texture;
    else
        logError("VXP: picture " + name + " cannot be loaded: " + loaded.error);
    // The waiters are taken out before they are called, so a callback may request a picture again
    // without changing the list being walked.
    auto waiters = std::move(pictureWaiters[name]);
    pictureWaiters.erase(name);
    for (auto& waiter : waiters) waiter(loaded.texture);
}

// Draws at random, up to ten times, until a game's clip is available. The draws are independent,
// so nullopt does not prove that no clip is ready: with 1 game of 4 ready, all ten miss in about 6
// cases of 100.
std::optional<PromoGameData> TarvoCrossPromo::GetPromoGame() const {
    if (promoGames.empty()) return std::nullopt;
    for (int draw = 0; draw < 10; ++draw) {
        const PromoGame& game = promoGames[static_cast<size_t>(Random::range(0, static_cast<int>(promoGames.size())))];
        if (game.clipAvailable) return game.gameData;
    }
    return std::nullopt;
}

// Collects the games with an available clip and drops random ones until `amount` are left: 5 ready
// and an amount of 3 drop 2. The rest keep the list's order, and a negative amount counts as 0.
std::vector<PromoGameData> TarvoCrossPromo::GetPromoGames(int amount) const {
    std::vector<PromoGameData> games;
    for (const PromoGame& game : promoGames)
        if (game.clipAvailable) games.push_back(game.gameData);
    while (!games.empty() && static_cast<int>(games.size()) > std::max(amount, 0))
        games.erase(games.begin() + Random::range(0, static_cast<int>(games.size())));
    return games;
}

// The request is reported before a game is looked for, the showing only after one is found. The
// object is switched on first, because awake() left it inactive.
bool TarvoCrossPromo::ShowSingleGame(float transitionTime, Vec2 offsetFromScreenCenter, float rotation) {
    if (pluginDisabled) return false;
    if (crosspromo_single_requested)
        crosspromo_single_requested();
    else
        logError("VXP: No callback for CrossPromo_Single_Requested, analytics not implemented?");
    std::optional<PromoGameData> game = GetPromoGame();
    if (!game || !singleScreen) return false;
    singleScreen->gameObject().setActive(true);
    singleScreen->ShowSingleGameElement(*game, offsetFromScreenCenter, rotation, transitionTime);
    if (crosspromo_single_shown) crosspromo_single_shown(game->androidBundleId);
    return true;
}

bool TarvoCrossPromo::HideSingleGame(float transitionTime) {
    if (pluginDisabled || !singleScreen || !singleScreen->isActive) return false;
    singleScreen->hideElement(transitionTime);
    if (crosspromo_single_closed) crosspromo_single_closed();
    return true;
}

// With no clip ready the drawer stays as it is and the answer is false, although the request has
// been reported. The view may get fewer games than it has buttons.
bool TarvoCrossPromo::ShowDrawer(float transitionTime) {
    if (pluginDisabled || !mainScreen) return false;
    if (crosspromo_drawer_requested) crosspromo_drawer_requested();
    std::vector<PromoGameData> games = GetPromoGames(TarvoCrossPromo_Main::gameButtons);
    if (games.empty()) return false;
    mainScreen->gameObject().setActive(true);
    mainScreen->show(games, transitionTime);
    if (crosspromo_drawer_Shown) crosspromo_drawer_Shown(static_cast<int>(games.size()));
    return true;
}

bool TarvoCrossPromo::HideDrawer(float transitionTime) {
    if (pluginDisabled || !mainScreen || !mainScreen->isActive) return false;
    mainScreen->hide(transitionTime);
    if (crosspromo_drawer_closed) crosspromo_drawer_closed();
    return true;
}

// Unlike the drawer, this view gets the whole list, including games whose files are not there yet,
// along with their availability flags.
void TarvoCrossPromo::ShowMoreGames(float transitionDuration) {
    if (pluginDisabled || !moreGamesScreen) return;
    if (crosspromo_moregames_requested) crosspromo_moregames_requested();
    moreGamesScreen->gameObject().setActive(true);
    moreGamesScreen->show(promoGames, transitionDuration);
    if (crosspromo_moregames_shown) crosspromo_moregames_shown();
}

void TarvoCrossPromo::ShowFullscreenPromo() {
    if (pluginDisabled || !fullscreenPromo || !globalPromoGame) return;
    GlobalGameData& global = *globalPromoGame;
    if (global.shownToPlayer || !global.largeImageAvailable) {
        log("VXP: no full-screen promotion to show");
        return;
    }
    // Marked and saved before the view opens, so the promotion counts as shown even if the game is
    // closed while the picture is up.
    global.shownToPlayer = true;
    Preferences::device().setString(lastShownKey, global.folderName);
    fullscreenPromo->gameObject().setActive(true);
    fullscreenPromo->show(global);
    if (crosspromo_interstitial_shown) crosspromo_interstitial_shown();
}

void TarvoCrossPromo::SetDrawerOverrideRect(RectTransform* overrideRect) {
    if (mainScreen) mainScreen->overrideRect = overrideRect;
}

// Ids count upwards and are not given out again after a removal, so an old id does not hit a newer
// listener.
int TarvoCrossPromo::addColorsChangedListener(std::function<void()> listener) {
    int id = nextListener++;
    colorsChanged.emplace(id, std::move(listener));
    return id;
}

void TarvoCrossPromo::removeColorsChangedListener(int id) { colorsChanged.erase(id); }

// All four colours are stored before the first listener runs, so GetColor() answers from the new
// set whichever role is asked for.
void TarvoCrossPromo::SetColorConfiguration(Color primaryColor, Color secondaryColor, Color logoColor,
                                            Color textColor) {
    primary = primaryColor;
    secondary = secondaryColor;
    logo = logoColor;
    text = textColor;
    auto listeners = colorsChanged; // a listener may remove itself
    for (auto& [id, listener] : listeners) listener();
}

Color TarvoCrossPromo::GetColor(ColorType colorType) const {
    switch (colorType) {
    case ColorType::primary: return primary;
    case ColorType::secondary: return secondary;
    case ColorType::logo: return logo;
    case ColorType::text: return text;
    }
    return text;
}

// An iPhone gets the iOS link, every other platform the Android one. The link is text from the
// server, so it has to pass isStoreLink() before the link service sees it.
bool TarvoCrossPromo::openStorePage(const PromoGameData& game) {
    const std::string& url = ApplicationUtil::platform == PlatformId::IPhone ? game.iOSUrl : game.androidUrl;
    if (!promo::isStoreLink(url)) {
        logError("VXP: the store page of " + printable(game.appName) + " is not a web link: \"" + printable(url) +
                 "\"");
        return false;
    }
    return Services::current().links().openLink(url);
}

// Copies just what the other overload reads: the name for its log line and the two links.
bool TarvoCrossPromo::openStorePage(const GlobalGameData& game) {
    PromoGameData page;
    page.appName = game.appName;
    page.iOSUrl = game.iOSUrl;
    page.androidUrl = game.androidUrl;
    return openStorePage(page);
}

} // namespace updraft
