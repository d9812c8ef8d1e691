#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsUploader.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

using namespace updraft;

namespace {

// One event with one parameter, as the ad adapter and the game over record theirs, through the
// analytics adapter into the desktop's analytics file in a fresh data folder. This is what the
// main thread pays per event. Goal: under 5 µs.
void BM_AnalyticsEventRecorded(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "updraft-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Settings::instance().set("data_dir", pattern);
    DataFolder::refresh();
    {
        SceneManager::registerScene("BenchEmpty", [](Scene&) {});
        Engine engine;
        engine.loadFirstScene("BenchEmpty");
        AnalyticsManager& analytics = AnalyticsManager::create();
        engine.frame(1.0 / 60.0);
        // As if the dependency check had answered: a machine without a network never starts it.
        analytics.eventAnalyticsReady->store(true);
        const CustomAnalyticsParams params{{CustomAnalyticsParameter::ad_placement, "rewarded-video"}};
        for (auto _ : state) analytics.sendEventAnalytics(CustomAnalyticsEvent::ad_requested, params);
    }
    std::filesystem::remove_all(pattern);
    Settings::instance().reset();
    DataFolder::refresh();
}
BENCHMARK(BM_AnalyticsEventRecorded);

// What the upload costs a frame between its batches: the checks of the setting, the token and
// the minute (the file and the network are a worker's and the HTTP client's). Without a token it
// checks every frame, its dearest idle case.
void BM_AnalyticsUploaderFrame(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "updraft-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Settings::instance().set("data_dir", pattern);
    DataFolder::refresh();
    {
        SceneManager::registerScene("BenchEmpty", [](Scene&) {});
        Engine engine;
        engine.loadFirstScene("BenchEmpty");
        AnalyticsUploader& uploader = AnalyticsUploader::create();
        engine.frame(1.0 / 60.0);
        for (auto _ : state) uploader.update();
    }
    std::filesystem::remove_all(pattern);
    Settings::instance().reset();
    DataFolder::refresh();
}
BENCHMARK(BM_AnalyticsUploaderFrame);

} // namespace
