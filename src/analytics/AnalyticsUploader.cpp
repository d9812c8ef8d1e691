/*
 * Drives one analytics batch at a time from the log file to the backend. update() starts a worker
 * job that cuts the batch, picks up its end and sends the request; a good answer starts a second
 * job that records the acknowledgement. The step says who may touch the cursor, batch and note:
 * the worker while cutting or recording, the caller's side otherwise. A failure at any stage leads
 * back to idle, and a later attempt starts from the cursor.
 */
#include "AnalyticsUploader.h"

#include "backend/GameService.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Preferences.h"
#include "platform/services/AnalyticsLog.h"

namespace updraft {

AnalyticsUploader& AnalyticsUploader::create() { return ensure("AnalyticsUploader"); }

AnalyticsUploader::~AnalyticsUploader() {
    *self = nullptr;
    // The job uses this object's members, and destroying a thread that is still joinable ends the
    // process.
    if (worker.joinable()) worker.join();
}

void AnalyticsUploader::update() {
    if (step == Step::Cutting || step == Step::Recording) {
        if (!jobDone.load(std::memory_order_acquire)) return;
        // The job has finished, so this hardly waits. It is still required, since assigning a new
        // thread to a joinable one ends the process.
        worker.join();
        if (!note.empty()) {
            logLine(note);
            note.clear();
        }
        if (step == Step::Cutting && batch) {
            send();
        } else {
            // Counts the server's yes, even when saving the cursor failed.
            if (step == Step::Recording) ++acknowledgedBatches;
            step = Step::Idle;
        }
        return;
    }
    if (step != Step::Idle) return;

    double now = Time::realtimeSinceStartup();
    // The first attempt goes at once; after one at 100 s the next may start at 160 s.
    if (attempted && now - lastAttempt < intervalSeconds) return;
    if (!Settings::instance().getBool("analytics")) return;
    if (Preferences::device().getString("playerToken").empty() || GameService::path().empty()) return;
    // Set only once every condition holds, so waiting for a token or for the setting does not use
    // up the minute.
    attempted = true;
    lastAttempt = now;
    if (logFile.empty()) {
        std::filesystem::path folder = DataFolder::path();
        logFile = folder / AnalyticsLog::fileName;
        cursorFile = folder / AnalyticsUploadCursor::fileName;
    }
    startJob([this] { cutBatch(); }, Step::Cutting);
}

void AnalyticsUploader::startJob(std::function<void()> job, Step next) {
    // Cleared before the thread exists; otherwise a leftover true would make update() take the new
    // job for finished.
    jobDone.store(false, std::memory_order_relaxed);
    step = next;
    try {
        worker = std::thread([this, job = std::move(job)] {
            try {
                job();
            } catch (const std::exception& e) {
                // An exception leaving the thread would end the process. Without a batch, update()
                // returns to idle instead of sending.
                batch.reset();
                note = std::string("analytics: upload step failed: ") + e.what();
            }
            jobDone.store(true, std::memory_order_release);
        });
    } catch (const std::system_error& e) {
        logLine(std::string("analytics: cannot start the upload worker: ") + e.what());
        // If recording could not start, the cursor has not moved, so the same batch is cut and
        // sent again.
        step = Step::Idle;
    }
}

void AnalyticsUploader::cutBatch() {
    if (!cursor) cursor = AnalyticsUploadCursor::load(cursorFile, note);
    AnalyticsUploadCursor before = *cursor;
    batch = cutAnalyticsBatch(logFile, *cursor, {}, note);
    // A repeat, or a log with nothing new, leaves the cursor as it was and needs no write.
    if (before.offset == cursor->offset && before.batchEnd == cursor->batchEnd) return;
    // The cut's end must be on disk before the batch leaves: a batch sent again after a restart
    // must be the same batch.
    if (std::string error = cursor->save(cursorFile); !error.empty()) {
        note = "analytics: cannot save " + cursorFile.string() + ": " + error + "; nothing uploaded";
        // Goes back to the earlier cursor, so memory does not claim a cut that the disk lacks.
        cursor = before;
        batch.reset();
    }
}

void AnalyticsUploader::recordAck() {
    acknowledgeAnalyticsBatch(*cursor, *batch);
    batch.reset();
    // A failed save only means the batch goes again; the server acknowledges it without storing it twice.
    if (std::string error = cursor->save(cursorFile); !error.empty())
        note = "analytics: cannot save " + cursorFile.string() + ": " + error;
}

void AnalyticsUploader::send() {
    // Set before the request is made, because answered() ignores an answer in any other step.
    step = Step::Sending;
    ++sentBatches;
    std::weak_ptr<AnalyticsUploader*> owner = self;
    auto reach = [owner](bool stored) {
        if (auto alive = owner.lock(); alive && *alive) (*alive)->answered(stored);
    };
    LoadingItemPtr item = GameService::uploadAnalytics(
        cursor->device, std::to_string(batch->number), batch->events,
        [reach](const ServerResponse& answer) { reach(answer.result == "success"); },
        [reach](const std::string&) { reach(false); });
    // A scene that stops every request must not leave the uploader waiting for an answer.
    if (item) item->stoppable = false;
}

void AnalyticsUploader::answered(bool stored) {
    if (step != Step::Sending) return;
    if (!stored) {
        // The batch stays cut: the same bytes go again under the same number a minute later.
        logDebug("analytics: batch " + std::to_string(batch->number) + " not uploaded; trying again in a minute");
        batch.reset();
        step = Step::Idle;
        return;
    }
    logDebug("analytics: uploaded batch " + std::to_string(batch->number) + " (" + std::to_string(batch->count) +
             " events)");
    // The batch is kept until recordAck() has read its number and end.
    startJob([this] { recordAck(); }, Step::Recording);
}

} // namespace updraft
