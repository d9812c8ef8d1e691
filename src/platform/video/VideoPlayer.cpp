/*
 * Passes pictures from a decoding thread to the thread that calls update(), through a short queue.
 * Worker::run opens the file, fills `ready` and starts over at the end, stamping pictures on a
 * clock that keeps growing across loops. update() moves the player's own clock, uploads the newest
 * picture due and hands used buffers back through `spare`. play() and prepare() can start a
 * worker; stop() and the destructor end it and wait for its thread.
 */
#include "VideoPlayer.h"

#include "platform/render/Texture.h"
#include "platform/video/VideoDecoder.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace updraft {

namespace {

// "file:///a/b" and "file:////a/b" both name /a/b; anything else is taken as a path.
std::filesystem::path pathOfUrl(const std::string& url) {
    std::string_view rest = url;
    if (rest.starts_with("file://")) {
        rest.remove_prefix(7);
        while (rest.size() > 1 && rest[0] == '/' && rest[1] == '/') rest.remove_prefix(1);
    }
    return std::filesystem::path(std::string(rest));
}

// A picture late by more than this is not caught up with: the clock restarts from it.
constexpr double longestCatchUpSeconds = 0.25;

} // namespace

struct VideoPlayer::Worker {
    // Set before the thread starts and not changed afterwards, so it is read without the lock.
    std::filesystem::path file;
    std::thread thread;
    // Guards the queue, the spare buffers, the three flags and the error text.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<VideoFrame> ready;  // decoded ahead; `seconds` on the playback's own clock
    std::vector<VideoFrame> spare; // buffers handed back by the main thread
    bool quit = false;
    bool prepared = false;
    bool failed = false;
    std::string error;

    void fail(std::string text) {
        std::lock_guard guard(lock);
        failed = true;
        error = std::move(text);
    }

    void run() {
        std::string openError;
        auto decoder = VideoDecoder::open(file, openError);
        if (!decoder) return fail(std::move(openError));
        // The playback's clock runs on across loops: each round starts one picture after the
        // last one of the round before.
        double roundStart = 0, roundFirst = 0, last = 0;
        int inRound = 0;
        while (true) {
            VideoFrame frame;
            {
                std::unique_lock guard(lock);
                // Sleeps while the queue is full. The condition is tested before sleeping, so a
                // quit set earlier is not missed.
                wake.wait(guard, [this] { return quit || ready.size() < framesAhead; });
                if (quit) return;
                if (!spare.empty()) {
                    frame = std::move(spare.back());
                    spare.pop_back();
                }
            }
            // Decoding runs without the lock, so update() can take pictures meanwhile.
            if (!decoder->next(frame)) {
                if (!decoder->error().empty()) return fail(decoder->error());
                // A round without a single picture would otherwise rewind and repeat for good.
                if (inRound == 0) return fail("the video holds no picture");
                if (!decoder->rewind()) return fail(decoder->error());
                // With pictures at 0, 0.04 and 0.08 and an interval of 0.04, the second round
                // starts at 0.12.
                roundStart = last + decoder->frameSeconds();
                inRound = 0;
                continue;
            }
            if (inRound++ == 0) roundFirst = frame.seconds;
            // Subtracting the round's first time makes a stream that begins at 0.5 start at
            // roundStart all the same.
            frame.seconds = roundStart + (frame.seconds - roundFirst);
            last = frame.seconds;
            std::lock_guard guard(lock);
            ready.push_back(std::move(frame));
            prepared = true;
        }
    }
};

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { endWorker(); }

void VideoPlayer::setSource(std::string source) { url = std::move(source); }

void VideoPlayer::startWorker() {
    endWorker();
    worker = std::make_unique<Worker>();
    worker->file = pathOfUrl(url);
    // The raw pointer stays valid because endWorker() joins the thread before it destroys the
    // Worker.
    worker->thread = std::thread([w = worker.get()] { w->run(); });
}

void VideoPlayer::endWorker() {
    if (!worker) return;
    {
        std::lock_guard guard(worker->lock);
        // Set under the lock so that it cannot fall between the worker's test and its sleep, where
        // the notification would be lost.
        worker->quit = true;
    }
    worker->wake.notify_all();
    worker->thread.join();
    worker.reset();
}

void VideoPlayer::prepare() {
    playing = false;
    // The new worker's times start again from 0, so update() must take its clock from the first
    // picture again.
    shown = false;
    startWorker();
}

bool VideoPlayer::isPrepared() const {
    if (!worker) return false;
    std::lock_guard guard(worker->lock);
    return worker->prepared;
}

bool VideoPlayer::hasFailed() const {
    if (!worker) return false;
    std::lock_guard guard(worker->lock);
    return worker->failed;
}

std::string VideoPlayer::error() const {
    if (!worker) return "";
    std::lock_guard guard(worker->lock);
    return worker->error;
}

void VideoPlayer::play() {
    if (!worker || hasFailed()) prepare();
    playing = true;
}

void VideoPlayer::stop() {
    endWorker();
    playing = false;
    shown = false;
}

bool VideoPlayer::isPlaying() const { return playing && shown; }

void VideoPlayer::update(double realSeconds) {
    if (!playing || !worker) return;
    // The clock stands still until a picture has been shown, so the time spent opening the file is
    // not counted.
    if (shown) clock += realSeconds;
    VideoFrame due;
    bool haveDue = false;
    {
        std::lock_guard guard(worker->lock);
        auto& ready = worker->ready;
        // The first picture shows at once and sets the clock.
        if (!shown && !ready.empty()) clock = ready.front().seconds;
        // With the clock at 0.10 and pictures at 0.04, 0.08 and 0.12, the first goes to the spares
        // unseen, the second is shown and the third waits.
        while (!ready.empty() && ready.front().seconds <= clock) {
            if (haveDue) worker->spare.push_back(std::move(due));
            due = std::move(ready.front());
            ready.pop_front();
            haveDue = true;
        }
    }
    if (!haveDue) return;
    worker->wake.notify_one();
    // A picture 0.4 s late sets the clock back to its own time; one 0.1 s late leaves it, and
    // later pictures are skipped to catch up.
    if (clock - due.seconds > longestCatchUpSeconds) clock = due.seconds;
    // A picture of the same size keeps the Texture object; another size makes a new one, so
    // texture() then returns a different pointer.
    if (picture && picture->width() == due.width && picture->height() == due.height)
        picture->replacePixels(due.rgba.data());
    else
        picture = Texture::fromPixels(due.width, due.height, due.rgba.data(), pathOfUrl(url).filename().string());
    ++uploads;
    shown = true;
    std::lock_guard guard(worker->lock);
    // Handed back only after the upload, which reads the pixels from this buffer.
    worker->spare.push_back(std::move(due));
}

} // namespace updraft
