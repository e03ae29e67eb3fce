// The mixer on the headless device: what the sink hears for volume, pan,
// formats and rates, once and looping play, the cursor and notifications.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/sound/headless.h"
#include "host/sound/sound.h"
#include "host/sys/backend.h"
#include "host/sys/headless.h"

namespace {

using host::sound::Buffer;
using host::sound::BufferDesc;
using host::sound::Device;
using host::sound::Notification;
using host::sound::WaveFormat;
namespace headless = host::sound::headless;

// A buffer takes a setting only if it was created with the matching flag, so the shared helper
// asks for these four at once.
constexpr u32 kAllCtrl =
    host::sound::kCtrlFrequency | host::sound::kCtrlPan | host::sound::kCtrlVolume | host::sound::kCtrlPositionNotify;

class SoundMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This comes before Open so that the device is the headless one, whose clock and output
        // the tests control.
        host::UseHeadless();
        device_ = Device::Open();
        ASSERT_NE(nullptr, device_);
    }

    // Creates a buffer just large enough for the bytes and fills it through one lock. A failed
    // creation is recorded and null is returned.
    std::unique_ptr<Buffer> Make(u16 channels, u32 rate, u16 bits, const std::vector<u8>& bytes) {
        BufferDesc desc;
        desc.flags = kAllCtrl;
        desc.bytes = static_cast<u32>(bytes.size());
        desc.format.channels = channels;
        desc.format.rate = rate;
        desc.format.bits = bits;
        auto b = device_->CreateBuffer(desc);
        EXPECT_NE(nullptr, b);
        if (!b) return b;
        void* p1;
        void* p2;
        u32 n1, n2;
        EXPECT_TRUE(b->Lock(0, desc.bytes, &p1, &n1, &p2, &n2));
        std::memcpy(p1, bytes.data(), n1);
        // A lock from offset 0 over the whole size never runs past the end, so there is no second
        // part to fill.
        EXPECT_EQ(0u, n2);
        EXPECT_TRUE(b->Unlock(p1, n1, p2, n2));
        return b;
    }

    // 16-bit frames from (left, right) pairs.
    static std::vector<u8> Frames16(const std::vector<std::pair<i16, i16>>& frames) {
        // Four bytes a frame: the left sample at offset 0, the right one at offset 2.
        std::vector<u8> out(frames.size() * 4);
        for (size_t i = 0; i < frames.size(); ++i) {
            std::memcpy(&out[i * 4], &frames[i].first, 2);
            std::memcpy(&out[i * 4 + 2], &frames[i].second, 2);
        }
        return out;
    }
    static std::vector<u8> Mono16(const std::vector<i16>& samples) {
        std::vector<u8> out(samples.size() * 2);
        std::memcpy(out.data(), samples.data(), out.size());
        return out;
    }
    static std::vector<u8> Constant16(size_t frames, i16 l, i16 r) {
        return Frames16(std::vector<std::pair<i16, i16>>(frames, {l, r}));
    }
    // A mono ramp: sample i = i * stepValue.
    static std::vector<u8> Ramp16(size_t frames, int stepValue) {
        std::vector<i16> s(frames);
        // Each value tells the index it came from, so a test can read the play position out of the
        // mix. The product has to fit 16 bits; the steepest ramp used here ends at 399 * 64 =
        // 25536.
        for (size_t i = 0; i < frames; ++i) s[i] = static_cast<i16>(static_cast<int>(i) * stepValue);
        return Mono16(s);
    }

    // Buffers are locals of the tests and so are destroyed before the device, except where a test
    // resets it early.
    std::unique_ptr<Device> device_;
};

TEST_F(SoundMixerTest, MixRateSixteenBitStereoPassesUnchanged) {
    auto b = Make(2, 44100, 16, Frames16({{100, -200}, {300, -400}, {32767, -32768}, {0, 1}}));
    ASSERT_TRUE(b->Play(true));
    headless::Advance(1);  // 44 frames
    std::vector<i16> mix = headless::TakeMixed();
    // The mix holds left and right in turn, so 44 frames are 88 values, and the four-frame buffer
    // goes round 11 times. The extreme values show that full volume changes no bit.
    ASSERT_EQ(88u, mix.size());
    const i16 expect[8] = {100, -200, 300, -400, 32767, -32768, 0, 1};
    for (size_t i = 0; i < mix.size(); ++i) EXPECT_EQ(expect[i % 8], mix[i]) << i;
}

TEST_F(SoundMixerTest, MonoAndEightBitReachBothChannels) {
    auto mono = Make(1, 44100, 16, Mono16({1000, -1000}));
    auto eight = Make(2, 44100, 8, {0x80 + 10, 0x80 - 20, 0x80 + 10, 0x80 - 20});
    ASSERT_TRUE(mono->Play(true));
    ASSERT_TRUE(eight->Play(true));
    headless::Advance(1);
    std::vector<i16> mix = headless::TakeMixed();
    ASSERT_GE(mix.size(), 4u);
    // Eight-bit samples are unsigned around 0x80 and are scaled by 256 to match 16 bits. The first
    // frame is 1000 + 2560 = 3560 on the left and 1000 - 5120 = -4120 on the right, as the mono
    // voice adds the same value to both sides.
    EXPECT_EQ(1000 + (10 << 8), mix[0]);
    EXPECT_EQ(1000 - (20 << 8), mix[1]);
    EXPECT_EQ(-1000 + (10 << 8), mix[2]);
    EXPECT_EQ(-1000 - (20 << 8), mix[3]);
}

struct GainCase {
    i32 volume;
    i32 pan;
    double left;  // expected gain of each side
    double right;
};

TEST_F(SoundMixerTest, VolumeAndPanAttenuateInMillibels) {
    // A gain is 10 to the power of the setting over 2000, so -600 gives about 0.5. Pan only lowers
    // the side it moves away from: positive pan lowers the left, negative the right. It multiplies
    // with volume, so -2000 for both leaves 0.1 on the left and 0.1 * 0.1 = 0.01 on the right.
    const GainCase cases[] = {
        {0, 0, 1.0, 1.0},     {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {-2000, 0, 0.1, 0.1}, {-10000, 0, 0.0, 0.0},
        {0, 2000, 0.1, 1.0},  {0, -600, 1.0, std::pow(10.0, -0.3)},
        {0, 10000, 0.0, 1.0}, {-2000, -2000, 0.1, 0.01},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        auto b = Make(2, 44100, 16, Constant16(64, 20000, 20000));
        ASSERT_TRUE(b->SetVolume(c.volume));
        ASSERT_TRUE(b->SetPan(c.pan));
        ASSERT_TRUE(b->Play(true));
        headless::Advance(1);
        std::vector<i16> mix = headless::TakeMixed();
        ASSERT_FALSE(mix.empty());
        // The margin of 2 covers rounding. It also means that -10000 may be mixed as silence or by
        // the formula, which would give 20000 * 0.00001 = 0.2.
        EXPECT_NEAR(20000 * c.left, mix[0], 2);
        EXPECT_NEAR(20000 * c.right, mix[1], 2);
        b->Stop();
    }
}

TEST_F(SoundMixerTest, LoudVoicesClampInsteadOfWrapping) {
    auto a = Make(2, 44100, 16, Constant16(64, 30000, -30000));
    auto b = Make(2, 44100, 16, Constant16(64, 30000, -30000));
    a->Play(true);
    b->Play(true);
    headless::Advance(1);
    std::vector<i16> mix = headless::TakeMixed();
    // The sums are 60000 and -60000. Wrapped to 16 bits they would come out as -5536 and 5536,
    // loud clicks of the opposite sign.
    EXPECT_EQ(32767, mix[0]);
    EXPECT_EQ(-32768, mix[1]);
}

TEST_F(SoundMixerTest, SlowerRateInterpolatesBetweenSamples) {
    auto b = Make(1, 22050, 16, Ramp16(400, 64));
    ASSERT_TRUE(b->Play(false));
    headless::Advance(10);  // 441 frames, 220 source samples
    std::vector<i16> mix = headless::TakeMixed();
    // At half the mix rate, output frame k falls at source position k / 2. Frame 3 lies at 1.5,
    // between 64 and 128, and gives 96 = 32 * 3.
    for (int k = 0; k < 400; ++k) ASSERT_EQ(32 * k, mix[2 * k]) << k;
}

TEST_F(SoundMixerTest, FrequencyOverridesTheBufferRate) {
    auto b = Make(1, 44100, 16, Ramp16(1000, 10));
    ASSERT_TRUE(b->SetFrequency(88200));
    u32 hz = 0;
    ASSERT_TRUE(b->GetFrequency(&hz));
    EXPECT_EQ(88200u, hz);
    ASSERT_TRUE(b->Play(false));
    headless::Advance(10);
    std::vector<i16> mix = headless::TakeMixed();
    // At twice the mix rate every second sample is read, so frame k gives 10 * 2k. The 441 frames
    // use 882 of the 1000 samples, and the sound does not end within the check.
    for (int k = 0; k < 441; ++k) ASSERT_EQ(20 * k, mix[2 * k]) << k;
    // Back to its own rate.
    ASSERT_TRUE(b->SetFrequency(host::sound::kFrequencyOriginal));
    // The constant is turned into a real rate when set: reading it back gives the rate the buffer
    // was created with.
    ASSERT_TRUE(b->GetFrequency(&hz));
    EXPECT_EQ(44100u, hz);
}

TEST_F(SoundMixerTest, PlayedOnceEndsAfterItsLastSampleAndRewinds) {
    host::sys::Event stop(false, false);
    auto b = Make(2, 44100, 16, Constant16(441, 5000, 5000));
    Notification n{host::sound::kNotifyStop, &stop};
    ASSERT_TRUE(b->SetNotifications(&n, 1));
    ASSERT_TRUE(b->Play(false));
    // Playing before its first mix.
    EXPECT_EQ(host::sound::kStatusPlaying, b->Status());
    headless::Advance(10);  // exactly its 441 frames
    EXPECT_EQ(0u, b->Status());
    // Running out of samples signals the stop event just as a call to Stop does. Waiting for 0 ms
    // only polls.
    EXPECT_TRUE(stop.Wait(0));
    u32 pos = 1;
    ASSERT_TRUE(b->GetPosition(&pos));
    // The position starts at 1 so that a call that left it untouched would show.
    EXPECT_EQ(0u, pos);
    headless::Advance(10);
    std::vector<i16> mix = headless::TakeMixed();
    // Nothing was taken after the first advance, so both are returned together: 882 frames, two
    // values each. The first 441 frames are the sound; after it the device goes on delivering
    // zeros.
    ASSERT_EQ(882u * 2, mix.size());
    for (size_t i = 0; i < 882; ++i) ASSERT_EQ(5000, mix[i]) << i;
    for (size_t i = 882; i < mix.size(); ++i) ASSERT_EQ(0, mix[i]) << i;
}

TEST_F(SoundMixerTest, LoopingRepeatsWithoutGapAndKeepsPlaying) {
    auto b = Make(1, 44100, 16, Ramp16(100, 7));
    ASSERT_TRUE(b->Play(true));
    headless::Advance(10);
    std::vector<i16> mix = headless::TakeMixed();
    ASSERT_EQ(882u, mix.size());
    // 441 frames are four full passes and 41 samples. Sample 99 gives 693 and the next one 0, with
    // no repeated or silent frame at the seam.
    for (int k = 0; k < 441; ++k) ASSERT_EQ(7 * (k % 100), mix[2 * k]) << k;
    EXPECT_EQ(host::sound::kStatusPlaying | host::sound::kStatusLooping, b->Status());
    u32 pos = 0;
    ASSERT_TRUE(b->GetPosition(&pos));
    // Positions are in bytes, so 41 mono samples of two bytes are 82.
    EXPECT_EQ(41u * 2, pos);
}

TEST_F(SoundMixerTest, StopKeepsThePositionAndPlayGoesOnFromIt) {
    auto b = Make(1, 44100, 16, Ramp16(2000, 3));
    host::sys::Event stop(false, false);
    Notification n{host::sound::kNotifyStop, &stop};
    ASSERT_TRUE(b->SetNotifications(&n, 1));
    ASSERT_TRUE(b->Play(false));
    headless::Advance(10);
    ASSERT_TRUE(b->Stop());
    EXPECT_TRUE(stop.Wait(0));
    // Time passes while the buffer is stopped, to show that the cursor does not move with it.
    headless::Advance(10);
    u32 pos = 0;
    ASSERT_TRUE(b->GetPosition(&pos));
    EXPECT_EQ(441u * 2, pos);
    // Discards what was mixed so far, so that the first value of the next mix belongs to the
    // resumed play.
    headless::TakeMixed();
    ASSERT_TRUE(b->Play(false));
    headless::Advance(1);
    std::vector<i16> mix = headless::TakeMixed();
    EXPECT_EQ(3 * 441, mix[0]);
    // The position is given in bytes and can be changed during play; the next mix starts at sample
    // 10.
    ASSERT_TRUE(b->SetPosition(10 * 2));
    headless::Advance(1);
    mix = headless::TakeMixed();
    EXPECT_EQ(3 * 10, mix[0]);
}

TEST_F(SoundMixerTest, NotificationsFireAsTheCursorPassesIncludingStartAtZero) {
    // A successful wait takes the signal with it, so each later check sees only a new one.
    host::sys::Event at0(false, false), atHalf(false, false), stop(false, false);
    auto b = Make(2, 44100, 16, Constant16(882, 1, 1));  // 20 ms
    // Offsets are in bytes: 441 * 4 is frame 441, reached after 10 ms. The advances end at 5, 11
    // and 21 ms, so the first falls short of it, the second passes it and the third wraps at 20 ms
    // and passes zero again.
    Notification list[] = {{0, &at0}, {441 * 4, &atHalf}, {host::sound::kNotifyStop, &stop}};
    ASSERT_TRUE(b->SetNotifications(list, 3));
    ASSERT_TRUE(b->Play(true));
    EXPECT_FALSE(at0.Wait(0));  // nothing before the first mix
    headless::Advance(5);
    EXPECT_TRUE(at0.Wait(0));
    EXPECT_FALSE(atHalf.Wait(0));
    headless::Advance(6);
    EXPECT_TRUE(atHalf.Wait(0));
    EXPECT_FALSE(at0.Wait(0));
    headless::Advance(10);  // wraps
    EXPECT_TRUE(at0.Wait(0));
    // Going round the loop is not a stop; only the call below signals this event.
    EXPECT_FALSE(stop.Wait(0));
    ASSERT_TRUE(b->Stop());
    EXPECT_TRUE(stop.Wait(0));
    // Not while playing.
    ASSERT_TRUE(b->Play(true));
    EXPECT_FALSE(b->SetNotifications(list, 3));
}

TEST_F(SoundMixerTest, LockSplitsAtTheEndAndShowsWritesOnUnlock) {
    auto b = Make(1, 44100, 16, Ramp16(8, 1));  // 16 bytes
    void* p1;
    void* p2;
    u32 n1, n2;
    // Eight bytes from offset 12 of a 16-byte buffer: four lie at the end and the other four at
    // the start.
    ASSERT_TRUE(b->Lock(12, 8, &p1, &n1, &p2, &n2));
    EXPECT_EQ(4u, n1);
    EXPECT_EQ(4u, n2);
    void* q1;
    void* q2;
    u32 m1, m2;
    EXPECT_FALSE(b->Lock(0, 4, &q1, &m1, &q2, &m2));  // one lock at a time
    i16 first[2], second[2];
    std::memcpy(first, p1, 4);
    std::memcpy(second, p2, 4);
    // Byte 12 holds sample 6, and the second part begins with sample 0.
    EXPECT_EQ(6, first[0]);  // the current contents
    EXPECT_EQ(0, second[0]);
    const i16 w[4] = {-1, -2, -3, -4};
    std::memcpy(p1, w, 4);
    std::memcpy(p2, w + 2, 4);
    // Unlock takes only the parts as Lock gave them. The refused call leaves the lock held, so the
    // right one still works afterwards.
    EXPECT_FALSE(b->Unlock(p2, n1, p1, n2));
    ASSERT_TRUE(b->Unlock(p1, n1, p2, n2));
    ASSERT_TRUE(b->Play(false));
    headless::Advance(1);
    std::vector<i16> mix = headless::TakeMixed();
    // The first two values went to samples 6 and 7 and the wrapped pair to samples 0 and 1;
    // samples 2 to 5 keep the ramp.
    const i16 expect[8] = {-3, -4, 2, 3, 4, 5, -1, -2};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(expect[k], mix[2 * k]) << k;
    // A lock may not be longer than the buffer, nor start at its end, even for one byte.
    EXPECT_FALSE(b->Lock(0, 17, &p1, &n1, &p2, &n2));
    EXPECT_FALSE(b->Lock(16, 1, &p1, &n1, &p2, &n2));
}

TEST_F(SoundMixerTest, FaultsFailTheOpenAndTheLock) {
    headless::FailDeviceOpen(true);
    EXPECT_EQ(nullptr, Device::Open());
    // The open fault stays until it is switched off, while the lock fault below counts down: one
    // lock fails and the same request then succeeds.
    headless::FailDeviceOpen(false);
    auto b = Make(1, 44100, 16, Ramp16(8, 1));
    headless::FailLocks(1);
    void* p1;
    void* p2;
    u32 n1, n2;
    EXPECT_FALSE(b->Lock(0, 4, &p1, &n1, &p2, &n2));
    ASSERT_TRUE(b->Lock(0, 4, &p1, &n1, &p2, &n2));
    EXPECT_TRUE(b->Unlock(p1, n1, p2, n2));
}

TEST_F(SoundMixerTest, RefusesFormatsSizesAndSettingsItCannotTake) {
    struct Bad {
        u16 tag, channels, bits;
        u32 rate, bytes;
    };
    // Each row departs from an accepted format in one field: the tag, the channels, the bits, a
    // rate too low and too high, a size below one four-byte frame, and a size too large.
    const Bad bad[] = {{3, 2, 16, 44100, 64},  {1, 3, 16, 44100, 64}, {1, 2, 24, 44100, 64},        {1, 2, 16, 50, 64},
                       {1, 2, 16, 300000, 64}, {1, 2, 16, 44100, 2},  {1, 2, 16, 44100, 0x10000000}};
    for (const Bad& c : bad) {
        BufferDesc d;
        d.format.formatTag = c.tag;
        d.format.channels = c.channels;
        d.format.bits = c.bits;
        d.format.rate = c.rate;
        d.bytes = c.bytes;
        EXPECT_EQ(nullptr, device_->CreateBuffer(d)) << c.tag << " " << c.channels << " " << c.bits << " " << c.rate;
    }
    auto b = Make(1, 44100, 16, Ramp16(8, 1));
    // These lie one step outside the range: volume ends at 0 and -10000, pan at 10000.
    EXPECT_FALSE(b->SetVolume(1));
    EXPECT_FALSE(b->SetVolume(-10001));
    EXPECT_FALSE(b->SetPan(10001));
    EXPECT_FALSE(b->SetFrequency(99));
    EXPECT_FALSE(b->SetFrequency(200001));
    BufferDesc plain;
    plain.flags = 0;
    plain.bytes = 64;
    auto p = device_->CreateBuffer(plain);
    ASSERT_NE(nullptr, p);
    host::sys::Event e(false, false);
    Notification n{0, &e};
    // Zero is a valid volume, so the refusal comes from the missing control flag. The same holds
    // for the notification.
    EXPECT_FALSE(p->SetVolume(0));
    EXPECT_FALSE(p->SetNotifications(&n, 1));
}

TEST_F(SoundMixerTest, ALeapOfTheClockIsSkippedNotMixed) {
    auto b = Make(1, 44100, 16, Ramp16(8, 1));
    ASSERT_TRUE(b->Play(true));
    headless::Advance(10);
    const u64 before = headless::FramesMixed();
    // At 44100 frames a second this leap would be some 47 billion frames, far too many to mix in
    // one call.
    host::sys::headless::AdvanceTime(0x40000000u);  // twelve days
    EXPECT_EQ(host::sound::kStatusPlaying | host::sound::kStatusLooping, b->Status());
    EXPECT_EQ(before, headless::FramesMixed());
    headless::Advance(10);
    // The skipped time is not made up later: 10 ms after the leap add exactly their own 441
    // frames.
    EXPECT_EQ(before + 441, headless::FramesMixed());
}

TEST_F(SoundMixerTest, BufferOutlivingItsDeviceIsSilentAndSafe) {
    auto b = Make(1, 44100, 16, Ramp16(8, 1));
    device_.reset();
    EXPECT_TRUE(b->Play(true));
    headless::Advance(10);
    // With a device open, an idle mixer delivers zeros; without one there are no frames at all.
    EXPECT_TRUE(headless::TakeMixed().empty());
}

}  // namespace
