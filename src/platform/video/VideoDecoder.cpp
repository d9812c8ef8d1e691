/*
 * Turns the video stream of a local file into RGBA pictures, each with a time in seconds. open()
 * builds a State step by step: container, stream, size check, codec, then the packet and picture
 * buffers. next() has State::receive pull one decoded picture and State::convert change its pixel
 * format and settle its time. After an error is recorded, next() and rewind() return false at
 * once, so the first failure stays the one reported. check() is the same path, run for a single
 * picture.
 */
#include "VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <mutex>

namespace updraft {

namespace {

// The containers a promotion video or a house ad comes in; playlists and every other demuxer
// that could open further files or URLs are left out.
constexpr const char* readableFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";

std::string ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror writes a generic text even for a code it does not know, so its result needs no
    // check.
    av_strerror(code, text, sizeof text);
    return text;
}

void quietLibraries() {
    // The decoder's own complaints would go to standard error; the caller logs what matters.
    static std::once_flag once;
    // The log level belongs to the whole process, so setting it once serves decoders opened later
    // on other threads too.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace

// Owns the FFmpeg objects. Every pointer starts null because open() may return early with only
// some of them made, and the destructor then runs on what is there; the free functions it calls
// accept null.
struct VideoDecoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    int stream = -1;
    // Seconds per unit of the stream's timestamps.
    double timeBase = 0;
    double frameSeconds = 1.0 / 30.0;
    // Time given to the last picture; negative until one is converted after open() or rewind().
    double lastSeconds = -1;
    bool draining = false; // the file has ended: the decoder gives up the pictures it holds
    std::string error;

    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Returns false so that a caller can record the text and leave in one statement.
    bool fail(std::string text) {
        error = std::move(text);
        return false;
    }

    // The next picture from the decoder into `picture`; false at the end or on an error.
    bool receive() {
        // One packet may yield no picture or several, so the decoder is emptied first and gets
        // another packet only when it answers EAGAIN.
        while (true) {
            int got = avcodec_receive_frame(codec, picture);
            if (got == 0) return true;
            if (got == AVERROR_EOF) return false;
            if (got != AVERROR(EAGAIN)) return fail("cannot decode the video: " + ffmpegError(got));
            if (draining) return false;
            int read = av_read_frame(format, packet);
            if (read == AVERROR_EOF) {
                draining = true;
                // A null packet starts the drain: pictures held back for reordering come out one
                // by one, then AVERROR_EOF ends the loop above.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (read < 0) return fail("cannot read the video: " + ffmpegError(read));
            if (packet->stream_index == stream) {
                int sent = avcodec_send_packet(codec, packet);
                // av_read_frame hands over a reference to the packet's data; it is released on
                // both branches before the next read, or the data would leak.
                av_packet_unref(packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) return fail("cannot decode the video: " + ffmpegError(sent));
            } else {
                av_packet_unref(packet);
            }
        }
    }

    bool convert(VideoFrame& frame) {
        int w = codec->width, h = codec->height;
        if (picture->width != w || picture->height != h)
            return fail("the video changes its size from " + std::to_string(w) + "x" + std::to_string(h));
        // The cached context is kept while size and pixel format stay the same and replaced when
        // they differ, so the returned pointer must take the old one's place. Input and output
        // sizes are equal: only the pixel format changes.
        scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(picture->format), w, h, AV_PIX_FMT_RGBA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return fail("cannot convert the video's pictures");
        frame.width = w;
        frame.height = h;
        // A 640x360 picture takes 640 * 360 * 4 = 921600 bytes. A reused frame of the same size
        // needs no new allocation.
        frame.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // RGBA is packed into a single plane, so the other three stay null; a row is w * 4 bytes
        // with no padding, 2560 for a width of 640.
        uint8_t* planes[4] = {frame.rgba.data(), nullptr, nullptr, nullptr};
        int pitches[4] = {w * 4, 0, 0, 0};
        sws_scale(scaler, picture->data, picture->linesize, 0, h, planes, pitches);
        int64_t stamp = picture->best_effort_timestamp;
        // With a time base of 1/12800 a stamp of 512 means 0.04 s. A picture without a stamp is
        // placed one interval after the last.
        double seconds = stamp == AV_NOPTS_VALUE ? lastSeconds + frameSeconds : static_cast<double>(stamp) * timeBase;
        // Keeps the times rising: with the last picture at 1.00 and an interval of 0.04, a stamp
        // that gives 0.98 becomes 1.04.
        if (lastSeconds >= 0 && seconds <= lastSeconds) seconds = lastSeconds + frameSeconds;
        frame.seconds = seconds;
        lastSeconds = seconds;
        av_frame_unref(picture);
        return true;
    }
};

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::filesystem::path& file, std::string& error) {
    quietLibraries();
    auto state = std::make_unique<State>();
    AVDictionary* options = nullptr;
    // Both limits are passed in with the open itself, because that call already chooses the
    // demuxer and reads from the file.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", readableFormats, 0);
    // "file:" keeps a name with a colon from being taken for another protocol.
    std::string url = "file:" + file.string();
    // On failure this call frees the context and sets the pointer to null. It leaves the options
    // it did not use in the dictionary, which is therefore freed on either outcome.
    int opened = avformat_open_input(&state->format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        error = "cannot open the video: " + ffmpegError(opened);
        return nullptr;
    }
    // Some containers do not state everything in their header; this reads ahead to fill in the
    // missing parameters.
    int found = avformat_find_stream_info(state->format, nullptr);
    if (found < 0) {
        error = "cannot read the video: " + ffmpegError(found);
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    state->stream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (state->stream < 0 || !decoder) {
        error = "the file holds no video this game can decode";
        return nullptr;
    }
    AVStream* stream = state->format->streams[state->stream];
    // Every other stream (sound) is skipped by the demuxer itself.
    for (unsigned i = 0; i < state->format->nb_streams; ++i)
        if (static_cast<int>(i) != state->stream) state->format->streams[i]->discard = AVDISCARD_ALL;
    int w = stream->codecpar->width, h = stream->codecpar->height;
    // Checked before the codec is opened: a side of 2048 passes, 2049 is refused.
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = "the video's size " + std::to_string(w) + "x" + std::to_string(h) + " is not between 1 and " +
                std::to_string(maxSide) + " a side";
        return nullptr;
    }
    state->codec = avcodec_alloc_context3(decoder);
    // Formats such as MP4 can keep the decoder's setup data outside the packets, so it has to be
    // copied over before avcodec_open2.
    if (!state->codec || avcodec_parameters_to_context(state->codec, stream->codecpar) < 0) {
        error = "cannot set up the video decoder";
        return nullptr;
    }
    // The caller decodes on a thread of its own; one more helps a large picture along.
#ifdef __EMSCRIPTEN__
    state->codec->thread_count = 1; // the page's threads are few: a clip decodes on its caller's
#else
    state->codec->thread_count = 2;
#endif
    int ready = avcodec_open2(state->codec, decoder, nullptr);
    if (ready < 0) {
        error = "cannot start the video decoder: " + ffmpegError(ready);
        return nullptr;
    }
    state->packet = av_packet_alloc();
    state->picture = av_frame_alloc();
    if (!state->packet || !state->picture) {
        error = "out of memory for the video";
        return nullptr;
    }
    state->timeBase = av_q2d(stream->time_base);
    AVRational rate = av_guess_frame_rate(state->format, stream, nullptr);
    // A rate of 25/1 is inverted to 1/25, or 0.04 s. An unknown rate has a zero in it and leaves
    // the default interval.
    if (rate.num > 0 && rate.den > 0) state->frameSeconds = av_q2d(av_inv_q(rate));
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

std::string VideoDecoder::check(const std::filesystem::path& file) {
    std::string error;
    auto decoder = open(file, error);
    if (!decoder) return error;
    VideoFrame first;
    // next() returning false without an error means the stream ended before its first picture.
    if (!decoder->next(first)) return decoder->error().empty() ? "the video holds no picture" : decoder->error();
    return "";
}

VideoDecoder::VideoDecoder(std::unique_ptr<State> s) : state(std::move(s)) {}

// Defined here, where State is complete, as the unique_ptr needs it to be for deletion.
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::width() const { return state->codec->width; }
int VideoDecoder::height() const { return state->codec->height; }
double VideoDecoder::frameSeconds() const { return state->frameSeconds; }
const std::string& VideoDecoder::error() const { return state->error; }

bool VideoDecoder::next(VideoFrame& frame) {
    if (!state->error.empty()) return false;
    if (!state->receive()) return false;
    return state->convert(frame);
}

bool VideoDecoder::rewind() {
    if (!state->error.empty()) return false;
    int sought = av_seek_frame(state->format, state->stream, 0, AVSEEK_FLAG_BACKWARD);
    if (sought < 0) return state->fail("cannot go back to the video's start: " + ffmpegError(sought));
    // Drops the pictures decoded before the seek and ends the drain; without it a decoder that has
    // reached its end would take no more packets.
    avcodec_flush_buffers(state->codec);
    state->draining = false;
    // Otherwise the first pictures of the new pass would count as late and be pushed past the old
    // last time.
    state->lastSeconds = -1;
    return true;
}

} // namespace updraft
