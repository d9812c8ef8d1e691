#include "platform/render/Assets.h"
#include "platform/render/Texture.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace updraft::test {
namespace {

// A clip the build made: 4 s at 30 pictures a second, 480 x 270.
std::filesystem::path clip() { return Assets::path("promo/pebblehop/video/pebblehop_clip.mp4"); }

// Updates the player once a 1/60 s frame until the condition holds (the worker runs meanwhile).
template <class Condition>
bool playUntil(VideoPlayer& player, Condition condition, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player.update(1.0 / 60.0);
    }
    return condition();
}

TEST(VideoDecoder, decodesEveryPictureOfAClipInOrderAndStartsAgainAfterARewind) {
    std::string error;
    auto decoder = VideoDecoder::open(clip(), error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->width(), 480);
    EXPECT_EQ(decoder->height(), 270);
    EXPECT_NEAR(decoder->frameSeconds(), 1.0 / 30.0, 1e-6);
    VideoFrame frame;
    int pictures = 0;
    double last = -1;
    while (decoder->next(frame)) {
        ASSERT_GT(frame.seconds, last);
        last = frame.seconds;
        ++pictures;
    }
    EXPECT_TRUE(decoder->error().empty()) << decoder->error();
    EXPECT_EQ(pictures, 120);
    EXPECT_EQ(frame.rgba.size(), 480u * 270u * 4u);
    EXPECT_EQ(frame.rgba[3], 255) << "opaque";
    ASSERT_TRUE(decoder->rewind());
    ASSERT_TRUE(decoder->next(frame));
    EXPECT_NEAR(frame.seconds, 0, 1e-6);
}

TEST(VideoDecoder, aFileThatIsNoVideoIsRefusedWithItsReason) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
    };
    const Case cases[] = {{"noise.mp4", std::string(5000, '\x5a')},
                          {"empty.mp4", ""},
                          {"playlist.mp4", "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:1/clip.mp4\n"}};
    for (const Case& c : cases) {
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        EXPECT_FALSE(VideoDecoder::check(dir / c.name).empty()) << c.name;
    }
    EXPECT_FALSE(VideoDecoder::check(dir / "missing.mp4").empty());
    EXPECT_EQ(VideoDecoder::check(clip()), "");
}

// The player shows a new picture every other 60 Hz frame of a 30 Hz clip, puts only those
// into the texture, and goes on past the clip's end, which loops.
TEST(VideoPlayer, playsIntoATextureUploadingOnlyNewPicturesAndLoops) {
    VideoPlayer player;
    player.setSource("file:///" + clip().string());
    player.prepare();
    ASSERT_TRUE(playUntil(player, [&] { return player.isPrepared() || player.hasFailed(); }));
    ASSERT_FALSE(player.hasFailed()) << player.error();
    EXPECT_FALSE(player.texture()) << "nothing shows before play";
    player.play();
    ASSERT_TRUE(playUntil(player, [&] { return player.isPlaying(); }));
    ASSERT_TRUE(player.texture());
    EXPECT_EQ(player.texture()->width(), 480);
    uint64_t first = player.uploadedFrames();
    // Six seconds of 60 Hz frames: a picture every other frame, through the loop at 4 s.
    for (int i = 0; i < 360; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player.update(1.0 / 60.0);
    }
    // About one in two; a busy machine that holds the decoder back shifts a few either way.
    uint64_t uploaded = player.uploadedFrames() - first;
    EXPECT_LE(uploaded, 200u);
    EXPECT_GE(uploaded, 120u);
    // Frames in which no new picture came due put nothing into the texture: once the decoder
    // has caught up with the stopped clock, nothing more is uploaded.
    for (uint64_t settled = 0; settled != player.uploadedFrames();) {
        settled = player.uploadedFrames();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        player.update(0);
    }
    uint64_t shown = player.uploadedFrames();
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player.update(0);
    }
    EXPECT_EQ(player.uploadedFrames(), shown);
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    uint64_t stopped = player.uploadedFrames();
    player.update(1.0 / 60.0);
    EXPECT_EQ(player.uploadedFrames(), stopped);
}

TEST(VideoPlayer, aSourceThatCannotBePlayedFailsWithoutShowingAnything) {
    VideoPlayer player;
    player.setSource("file:////nowhere/clip.mp4");
    player.play();
    ASSERT_TRUE(playUntil(player, [&] { return player.hasFailed(); }));
    EXPECT_FALSE(player.error().empty());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.texture());
}

} // namespace
} // namespace updraft::test
