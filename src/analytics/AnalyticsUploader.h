#pragma once

#include "analytics/AnalyticsBatches.h"
#include "platform/core/Singleton.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace updraft {

// Sends the analytics file of the data folder to the backend in batches, at most one a minute
// of real time, while the player holds a token and the setting "analytics" is on. The file and
// the cursor beside it are read and written on a worker thread and the request goes through
// the backend's HTTP client, so no frame waits for either. A batch counts as sent only once
// the server has answered that it holds it; until then the same batch goes again a minute
// later, whether the server was away or its answer was lost. Survives scene loads.
class AnalyticsUploader : public PersistentSingleton<AnalyticsUploader> {
public:
    static constexpr double intervalSeconds = 60;

    // Made with the other persistent objects at boot.
    static AnalyticsUploader& create();
    ~AnalyticsUploader() override;

    void update() override;

    // Batches the server has acknowledged in this app run (stored, or held from an earlier send).
    int acknowledged() const { return acknowledgedBatches; }
    // Batches sent in this app run, answered or not.
    int sent() const { return sentBatches; }
    // True while a batch is being cut, sent or recorded.
    bool busy() const { return step != Step::Idle; }

private:
    enum class Step { Idle, Cutting, Sending, Recording };

    // Runs `job` on the worker; update() picks up its end.
    void startJob(std::function<void()> job, Step next);
    void cutBatch();  // worker
    void recordAck(); // worker
    void send();
    void answered(bool stored);

    Step step = Step::Idle;
    double lastAttempt = 0;
    bool attempted = false;
    int acknowledgedBatches = 0;
    int sentBatches = 0;

    std::filesystem::path logFile, cursorFile;
    std::optional<AnalyticsUploadCursor> cursor; // touched by one side at a time: the worker during a job
    std::optional<AnalyticsBatch> batch;
    std::string note; // a line for the log, left by the worker

    std::thread worker;
    std::atomic<bool> jobDone{false};
    // The answer's callbacks hold this: an answer that comes after the uploader is gone finds it empty.
    std::shared_ptr<AnalyticsUploader*> self = std::make_shared<AnalyticsUploader*>(this);
};

} // namespace updraft
