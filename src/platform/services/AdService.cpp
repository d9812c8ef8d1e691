#include "AdService.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

namespace updraft {

std::string_view adTypeText(AdFormat format) { return format == AdFormat::Interstitial ? "INTERSTITIAL" : "REWARD_AD"; }

// The callbacks a service has posted and the listeners they go to. Shared by the service and the
// engine's dispatcher, so that either may go first.
class AdCallbackQueue {
public:
    // The service that posts here, while it exists.
    AdService* service = nullptr;

    struct Callback {
        const char* name;
        std::function<void(AdServiceListener&)> call;
    };

    void advanceService(double realSeconds) {
        if (service) service->advance(realSeconds);
    }

    void add(AdServiceListener& listener) {
        if (std::find(listeners.begin(), listeners.end(), &listener) == listeners.end()) listeners.push_back(&listener);
    }
    void remove(AdServiceListener& listener) { std::erase(listeners, &listener); }
    // Any thread may post (a phone's ad library answers on its own threads); delivery is the main thread's.
    void post(const char* name, std::function<void(AdServiceListener&)> call) {
        std::lock_guard lock(mutex);
        pending.push_back({name, std::move(call)});
    }

    // Delivers what was posted before this call; callbacks posted meanwhile wait for the next one.
    void deliver() {
        std::vector<Callback> now;
        {
            std::lock_guard lock(mutex);
            now = std::move(pending);
            pending.clear();
        }
        for (const Callback& callback : now) {
            auto receivers = listeners;
            for (AdServiceListener* listener : receivers) {
                // A listener removed by an earlier receiver may be gone already.
                if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) continue;
                try {
                    callback.call(*listener);
                } catch (const std::exception& e) {
                    logLine(std::string("ads: a listener's ") + callback.name + " failed: " + e.what());
                } catch (...) {
                    logLine(std::string("ads: a listener's ") + callback.name + " failed");
                }
            }
        }
    }

private:
    std::vector<AdServiceListener*> listeners;
    std::mutex mutex;
    std::vector<Callback> pending;
};

namespace {

// Delivers every ad service's callbacks at the start of each frame, after input.
class AdCallbackDispatcher : public EngineSystem {
public:
    void watch(const std::shared_ptr<AdCallbackQueue>& queue) { queues.push_back(queue); }

    void beginFrame() override {
        std::erase_if(queues, [](const auto& q) { return q.expired(); });
        // A copy, since a delivery may make or drop a service; kept between frames so a steady
        // frame allocates nothing.
        live.assign(queues.begin(), queues.end());
        for (auto& weak : live)
            if (auto queue = weak.lock()) {
                queue->advanceService(Time::unscaledDeltaTime());
                queue->deliver();
            }
        live.clear();
    }

private:
    std::vector<std::weak_ptr<AdCallbackQueue>> queues;
    std::vector<std::weak_ptr<AdCallbackQueue>> live;
};

} // namespace

AdService::AdService(Engine& engine) : queue(std::make_shared<AdCallbackQueue>()) {
    queue->service = this;
    engine.ownedSystem<AdCallbackDispatcher>().watch(queue);
}

AdService::~AdService() { queue->service = nullptr; }

void AdService::addListener(AdServiceListener& listener) { queue->add(listener); }
void AdService::removeListener(AdServiceListener& listener) { queue->remove(listener); }

void AdService::postConfigurationLoaded() {
    queue->post("onConfigurationLoaded", [](AdServiceListener& l) { l.onConfigurationLoaded(); });
}

void AdService::postConfigurationFailed(std::string error) {
    queue->post("onConfigurationFailed",
                [error = std::move(error)](AdServiceListener& l) { l.onConfigurationFailed(error); });
}

void AdService::postLoaded(AdFormat format, std::string placement) {
    queue->post("onAdLoaded",
                [format, placement = std::move(placement)](AdServiceListener& l) { l.onAdLoaded(format, placement); });
}

void AdService::postFailedToLoad(AdFormat format, std::string placement, std::string error) {
    queue->post("onAdFailedToLoad", [format, placement = std::move(placement), error = std::move(error)](
                                        AdServiceListener& l) { l.onAdFailedToLoad(format, placement, error); });
}

void AdService::postShown(AdFormat format, std::string placement) {
    queue->post("onAdShown",
                [format, placement = std::move(placement)](AdServiceListener& l) { l.onAdShown(format, placement); });
}

void AdService::postFailedToShow(AdFormat format, std::string placement, std::string error) {
    queue->post("onAdFailedToShow", [format, placement = std::move(placement), error = std::move(error)](
                                        AdServiceListener& l) { l.onAdFailedToShow(format, placement, error); });
}

void AdService::postClicked(AdFormat format, std::string placement) {
    queue->post("onAdClicked",
                [format, placement = std::move(placement)](AdServiceListener& l) { l.onAdClicked(format, placement); });
}

void AdService::postRewardValidated(std::string placement, AdReward reward) {
    queue->post("onRewardValidated", [placement = std::move(placement), reward = std::move(reward)](
                                         AdServiceListener& l) { l.onRewardValidated(placement, reward); });
}

void AdService::postClosed(AdFormat format, std::string placement) {
    queue->post("onAdClosed", [format, placement = std::move(placement)](AdServiceListener& l) {
        l.onAdClosed(format, placement, std::string(adTypeText(format)));
    });
}

} // namespace updraft
