#include "Workload.h"
#include "crosspromo/TarvoCrossPromo.h"
#include "crosspromo/TarvoCrossPromo_Single.h"

#include "menu/UiManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Settings.h"
#include "platform/render/Assets.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

// The `banner` workload: what the menu's promotion banner with its clip playing costs the main
// thread. The real game scene's menu in an offscreen 1080 x 1920 display, paced at 60 frames a
// second of the wall clock (so the decoder works at the speed a player sees), 600 frames with
// the banner shown and its clip playing, then 600 with it hidden. Each frame's engine work is
// timed (update, the clip's uploads, the drawing commands); the software rasteriser's filling
// of pixels, done at the flush, is left out as in the menu's and the store's cases.
namespace updraft::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int measuredFrames = 600;

struct Figures {
    double meanMs = 0, p99Ms = 0, maxMs = 0;
};

Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Figures f;
    for (double v : ms) f.meanMs += v;
    f.meanMs /= static_cast<double>(ms.size());
    f.p99Ms = ms[ms.size() * 99 / 100];
    f.maxMs = ms.back();
    return f;
}

int run() {
    fs::path data = fs::temp_directory_path() / "updraft-bench-banner";
    fs::remove_all(data);
    fs::create_directories(data);
    // The device as a first launch left it: the list and every game's files.
    fs::copy_file(Assets::path("promo/updraft/updraft.json"), data / "updraft.json");
    for (const char* game : {"pebblehop", "cometcourier", "lanterndrift"}) {
        std::string key = game;
        fs::copy_file(Assets::path("promo/" + key + "/video/" + key + "_clip.mp4"), data / (key + "_clip.mp4"));
        for (const char* kind : {"preview", "icon"})
            fs::copy_file(Assets::path("promo/" + key + "/image/" + key + "_" + kind + ".png"),
                          data / (key + "_" + kind + ".png"));
    }
    Settings::instance().set("data_dir", data.string());
    Settings::instance().set("promo_url", "");
    Settings::instance().set("services", "fake");
    registerGameContent();
    Display::Options options;
    options.width = 1080;
    options.height = 1920;
    options.offscreen = true;
    auto display = std::make_unique<Display>(options);
    auto engine = std::make_unique<Engine>();
    engine->ownedSystem<RenderSystem>();
    engine->loadFirstScene("Game3");
    Input::setScreenSize({1080, 1920});

    auto next = Clock::now();
    auto frame = [&](std::vector<double>* timed) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        auto start = Clock::now();
        engine->frame(1.0 / 60.0);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        SDL_RenderFlush(display->renderer());
        if (timed) timed->push_back(ms);
    };
    for (int i = 0; i < 5; ++i) frame(nullptr);
    // The first menu of the day holds the wheel; the banner's menu does not.
    if (UiManager::Instance && UiManager::Instance->wheelOfFortune)
        UiManager::Instance->wheelOfFortune->setActive(false);
    if (GameManager::Instance) GameManager::Instance->showBalloon();
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    for (int i = 0; i < 600 && promo && !promo->GetPromoGame(); ++i) frame(nullptr);
    if (!promo || !promo->ShowSingleGame(0.1f, {-450, -100}, 10)) {
        std::fprintf(stderr, "banner: no promoted game could be shown\n");
        return 1;
    }
    for (int i = 0; i < 60; ++i) frame(nullptr);

    std::vector<double> playing;
    uint64_t uploadsBefore = promo->singleScreen->videoPlayer.uploadedFrames();
    for (int i = 0; i < measuredFrames; ++i) frame(&playing);
    uint64_t uploads = promo->singleScreen->videoPlayer.uploadedFrames() - uploadsBefore;
    bool stillPlaying = promo->singleScreen->videoPlayer.isPlaying();

    promo->HideSingleGame(0);
    for (int i = 0; i < 30; ++i) frame(nullptr);
    std::vector<double> hidden;
    for (int i = 0; i < measuredFrames; ++i) frame(&hidden);

    Figures with = figuresOf(playing), without = figuresOf(hidden);
    std::printf("banner: %d frames at 60 Hz, 1080x1920, clip %s, %llu pictures uploaded (%.1f a second)\n",
                measuredFrames, stillPlaying ? "playing" : "NOT playing", static_cast<unsigned long long>(uploads),
                static_cast<double>(uploads) * 60.0 / measuredFrames);
    std::printf("banner: menu frame with the banner playing: mean %.3f ms, p99 %.3f ms, max %.3f ms\n", with.meanMs,
                with.p99Ms, with.maxMs);
    std::printf("banner: menu frame with the banner hidden:  mean %.3f ms, p99 %.3f ms, max %.3f ms\n", without.meanMs,
                without.p99Ms, without.maxMs);
    std::printf("banner: the banner and its clip cost the main thread %.3f ms a frame (goal: under 1 ms)\n",
                with.meanMs - without.meanMs);
    engine.reset();
    display.reset();
    fs::remove_all(data);
    return stillPlaying ? 0 : 1;
}

RegisterWorkload banner("banner", "the main thread's cost of the menu's promotion banner with its clip playing", run);

} // namespace
} // namespace updraft::bench
