// The streamer's real worker thread refilling the ring while the test thread
// plays it on the virtual clock; built once more under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/media/music_streamer.h"
#include "host/sound/headless.h"
#include "tests/support/headless_root.h"
#include "tests/support/sound_files.h"

namespace {

namespace headless = host::sound::headless;

class MusicStreamerThreadTest : public testsupport::HeadlessRootTest {};

// Waits, in real time, for the worker to have served the events so far.
bool WaitForPlayTime(const MusicStreamer& s, u32 atLeast) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.PlayTime() < atLeast) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(MusicStreamerThreadTest, WorkerRefillsTheRingAsItPlays) {
    auto device = host::sound::Device::Open();
    ASSERT_NE(nullptr, device);
    MusicStreamer streamer;
    ASSERT_EQ(1, streamer.Create(device.get()));
    ASSERT_TRUE(streamer.WorkerRunning());
    constexpr u32 kFrames = 44100;
    WriteNative("mus.wav", testsupport::WavBytes(testsupport::WavSpec{}, testsupport::PositionFrames(0, kFrames)));
    ASSERT_EQ(1, streamer.OpenWav("mus.wav", 0));
    ASSERT_EQ(1, streamer.Play(1));
    // Each 100 ms passes one notification; the worker serves it before the
    // clock moves on, as it would with a second of margin in real time.
    for (u32 t = 100; t <= 3000; t += 100) {
        headless::Advance(t == 100 ? 1 : 100);
        ASSERT_TRUE(WaitForPlayTime(streamer, t)) << t;
        // Open and play race the worker on purpose: they share its lock.
        if (t == 1500) streamer.Play(1);
    }
    std::vector<i16> mix = headless::TakeMixed();
    ASSERT_GT(mix.size(), 2u * 2 * kFrames);
    for (size_t i = 0; i < mix.size() / 2; ++i)
        ASSERT_EQ(i % kFrames + 1, testsupport::PositionOf(mix[2 * i], mix[2 * i + 1])) << i;
    EXPECT_EQ(1, streamer.Release());
    EXPECT_FALSE(streamer.WorkerRunning());
}

}  // namespace
