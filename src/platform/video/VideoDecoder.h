#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace updraft {

// One decoded picture: RGBA bytes, rows from the top, 4 bytes a pixel, and when it is shown,
// in seconds from the start of the stream.
struct VideoFrame {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    double seconds = 0;
};

// Reads the video stream of a local file (FFmpeg's demuxers and decoders) frame by frame and
// converts every picture to RGBA at the stream's own size. Only plain local files of the usual
// containers are read: no network protocol, no playlist, so a downloaded file cannot make the
// decoder fetch anything. Pictures larger than maxSide on a side are refused, which bounds the
// memory a hostile file can ask for. One thread uses a decoder at a time.
class VideoDecoder {
public:
    static constexpr int maxSide = 2048;

    // Opens the file; null with `error` set when it cannot be read as a video.
    static std::unique_ptr<VideoDecoder> open(const std::filesystem::path& file, std::string& error);
    // Opens the file and decodes its first picture: "" when it plays, else why not.
    static std::string check(const std::filesystem::path& file);

    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const;
    int height() const;
    // Seconds between pictures as the stream declares them (1/30 when it declares none).
    double frameSeconds() const;

    // Decodes the next picture into `frame` (its buffer is reused). False at the end of the
    // stream, or on an error, when error() is set.
    bool next(VideoFrame& frame);
    // Goes back to the first picture; false (error() set) when the file cannot seek.
    bool rewind();
    const std::string& error() const;

    struct State;

private:
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

} // namespace updraft
