#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace updraft {

class Texture;

// Plays a local video file into a texture, looping. A worker thread opens the file and decodes
// a few pictures ahead; the main thread, once a frame, moves the player's clock on and puts
// the picture that is due into the texture, uploading it only when it is a new one. The main
// thread never waits for the decoder: when the worker falls behind, the last picture stays.
//
//   player.setSource("file:///home/me/.local/share/updraft/clip.mp4");
//   player.prepare();                  // opens and decodes the first picture off this thread
//   if (player.isPrepared()) player.play();
//   player.update(Time::unscaledDeltaTime()); // every frame
class VideoPlayer {
public:
    // Pictures decoded ahead of the clock.
    static constexpr size_t framesAhead = 3;

    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // A file URL ("file:///path", "file:////path") or a plain path. Takes effect at prepare().
    void setSource(std::string url);
    const std::string& source() const { return url; }

    // Starts opening the source on the worker (again, when it was stopped or failed).
    void prepare();
    // The file is open and its first picture decoded.
    bool isPrepared() const;
    // The file cannot be played; error() says why.
    bool hasFailed() const;
    std::string error() const;

    // Starts the clock (preparing first when needed): pictures show as their time comes.
    void play();
    // Ends playback and the worker; the texture keeps the last picture shown.
    void stop();
    // Playing, and a picture has been shown.
    bool isPlaying() const;

    // Main thread, once a frame: the clock moves on by `realSeconds` while playing, and the
    // picture due is put into the texture if it is not the one already there.
    void update(double realSeconds);

    // The pictures, made when the first one is shown; null before that.
    const std::shared_ptr<Texture>& texture() const { return picture; }
    // Pictures put into the texture so far.
    uint64_t uploadedFrames() const { return uploads; }

    struct Worker;

private:
    void startWorker();
    void endWorker();

    std::string url;
    std::unique_ptr<Worker> worker;
    std::shared_ptr<Texture> picture;
    bool playing = false;
    bool shown = false;
    double clock = 0;
    uint64_t uploads = 0;
};

} // namespace updraft
