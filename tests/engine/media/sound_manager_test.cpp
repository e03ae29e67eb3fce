// The sound manager: load kinds to formats, numbered buffers, the music
// passed through, the silent game without a device, and the device opening
// while the game starts.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/media/sound_manager.h"
#include "engine/resources/resource_ref.h"
#include "host/sound/headless.h"
#include "tests/support/headless_root.h"
#include "tests/support/resource_refs.h"
#include "tests/support/sound_files.h"

namespace {

using testsupport::WavBytes;
using testsupport::WavSpec;
namespace headless = host::sound::headless;

class SoundManagerTest : public testsupport::HeadlessRootTest {
protected:
    void SetUp() override {
        HeadlessRootTest::SetUp();
        manager_.SetMusicWorker(false);
        ASSERT_EQ(1, manager_.Init(nullptr));
        wav_ = WavBytes(WavSpec{}, std::string(400, '\x01'));
        ogg_ = testsupport::OggBytes(1, 22050, 2205);
        WriteNative("se.wav", wav_);
        WriteNative("se.ogg", ogg_);
        WriteNative("se.pac", std::string(16, 'h') + ogg_);
    }
    SoundManager manager_;
    std::string wav_, ogg_;
};

struct KindCase {
    u32 kind;
    const char* path;
    u64 offset;
    u64 size;
    u32 bytes;  // 0: the buffer stays as it was
};

TEST_F(SoundManagerTest, LoadKindChoosesTheFormat) {
    const KindCase cases[] = {
        {0, "se.wav", 0, 0, 400},              // first pattern: WAV
        {1, "se.ogg", 0, 0, 4410},             // second pattern: a whole Ogg file
        {2, "se.pac", 16, ogg_.size(), 4410},  // archives: an Ogg region
        {7, "se.pac", 16, ogg_.size(), 4410},
        {9, "se.wav", 0, 0, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(1, manager_.ReleaseBuffer(1));
        ASSERT_EQ(1, manager_.LoadBuffer(1, c.path, c.offset, c.size, c.kind));
        SoundBuffer* b = manager_.Buffer(1);
        EXPECT_EQ(c.bytes, b->bufferBytes);
    }
    // A kind of no format keeps what was loaded.
    ASSERT_EQ(1, manager_.LoadBuffer(1, "se.wav", 0, 0, 0));
    ASSERT_EQ(1, manager_.LoadBuffer(1, "se.ogg", 0, 0, 9));
    EXPECT_EQ(400u, manager_.Buffer(1)->bufferBytes);
    // The wrong format for its kind fails.
    EXPECT_EQ(0, manager_.LoadBuffer(1, "se.ogg", 0, 0, 0));
    EXPECT_EQ(0, manager_.LoadBuffer(1, "se.wav", 0, 0, 1));
}

TEST_F(SoundManagerTest, LoadsWhatTheLocatorFound) {
    ResourceRef ref = testsupport::EntryRef("se.pac", 16, ogg_.size());
    ASSERT_EQ(1, manager_.LoadBuffer(0, ref));
    EXPECT_EQ(4410u, manager_.Buffer(0)->bufferBytes);
}

TEST_F(SoundManagerTest, BufferNumbersOutsideTheTableDoNothing) {
    for (int n : {-1, 5, 100}) {
        EXPECT_EQ(0, manager_.LoadBuffer(n, "se.wav", 0, 0, 0)) << n;
        EXPECT_EQ(0, manager_.PlayBuffer(n, 0)) << n;
        EXPECT_EQ(0, manager_.StopBuffer(n)) << n;
        EXPECT_EQ(0, manager_.ReleaseBuffer(n)) << n;
        EXPECT_EQ(0, manager_.SetBufferVolume(n, 0)) << n;
        EXPECT_EQ(0, manager_.SetBufferPan(n, 0)) << n;
        EXPECT_EQ(0, manager_.SetBufferFrequency(n, 0)) << n;
        EXPECT_EQ(0, manager_.IsBufferIdle(n)) << n;
    }
}

TEST_F(SoundManagerTest, BufferSettingsClampAndIdleFollowsPlaying) {
    EXPECT_EQ(1, manager_.IsBufferIdle(3));  // never loaded
    ASSERT_EQ(1, manager_.LoadBuffer(2, "se.wav", 0, 0, 0));
    ASSERT_EQ(1, manager_.SetBufferVolume(2, 500));
    EXPECT_EQ(0, manager_.Buffer(2)->appliedVolume);
    ASSERT_EQ(1, manager_.SetBufferVolume(2, -700));
    EXPECT_EQ(-700, manager_.Buffer(2)->appliedVolume);
    EXPECT_EQ(0, manager_.Buffer(2)->volume);  // not remembered
    ASSERT_EQ(1, manager_.SetBufferPan(2, -30000));
    EXPECT_EQ(-10000, manager_.Buffer(2)->appliedPan);
    ASSERT_EQ(1, manager_.SetBufferFrequency(2, 1));
    EXPECT_EQ(100u, manager_.Buffer(2)->appliedFrequency);
    ASSERT_EQ(1, manager_.SetBufferFrequency(2, 0));
    ASSERT_EQ(1, manager_.PlayBuffer(2, 0));
    EXPECT_EQ(0, manager_.IsBufferIdle(2));
    headless::Advance(10);  // 100 frames of WAV long gone
    EXPECT_EQ(1, manager_.IsBufferIdle(2));
    ASSERT_EQ(1, manager_.PlayBuffer(2, 1));
    headless::Advance(100);
    EXPECT_EQ(0, manager_.IsBufferIdle(2));  // looping never ends
    ASSERT_EQ(1, manager_.StopBuffer(2));
    EXPECT_EQ(1, manager_.IsBufferIdle(2));
}

TEST_F(SoundManagerTest, MusicKindOneWithoutAWavHeaderOpensAsPcm) {
    WriteNative("bgm.snd", testsupport::PcmMusicBytes(0, 400, testsupport::PositionFrames(0, 100)));
    ASSERT_EQ(1, manager_.OpenMusic("bgm.snd", 0, 1));
    EXPECT_EQ(MUSIC_SOURCE_PCM, manager_.Streamer().SourceKind());
    EXPECT_EQ(0, manager_.OpenMusic("bgm.snd", 0, 0));  // as WAV it has no header
    EXPECT_EQ(1, manager_.OpenMusic("bgm.snd", 0, 8));  // no format: nothing
    EXPECT_FALSE(manager_.Streamer().FileOpen());
    ASSERT_EQ(1, manager_.OpenMusic("bgm.snd", 0, 3));
    ASSERT_EQ(1, manager_.SetMusicVolume(-20000));
    ASSERT_EQ(1, manager_.SetMusicPan(500));
    ASSERT_EQ(1, manager_.SetMusicFrequency(22050));
    EXPECT_EQ(-10000, manager_.Streamer().buffer.appliedVolume);
    i32 volume = 1, pan = 1;
    u32 frequency = 0;
    manager_.GetMusicBase(&volume, &pan, &frequency);
    EXPECT_EQ(0, volume);  // the base is not changed by the Set calls
    EXPECT_EQ(0, pan);
    EXPECT_EQ(44100u, frequency);
    ASSERT_EQ(1, manager_.PlayMusic(1));
    headless::Advance(10);
    manager_.Streamer().ServiceEvents();
    EXPECT_EQ(100u, manager_.MusicPlayTime());
    ASSERT_EQ(1, manager_.StopMusic());
}

// Opened at once or on a thread of its own, a device that does not open
// leaves the game going on silent.
TEST(SoundManagerSilentTest, WithoutADeviceTheGameGoesOnSilent) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background);
        host::UseHeadless();
        headless::FailDeviceOpen(true);
        SoundManager m;
        m.SetMusicWorker(false);
        if (background) {
            m.StartInit(nullptr);
        } else {
            EXPECT_EQ(0, m.Init(nullptr));
        }
        EXPECT_EQ(0, m.LoadBuffer(0, "se.wav", 0, 0, 0));
        EXPECT_EQ(0, m.PlayBuffer(0, 0));
        EXPECT_EQ(1, m.IsBufferIdle(0));
        EXPECT_EQ(0, m.OpenMusic("bgm.snd", 0, 1));
        EXPECT_EQ(0, m.PlayMusic(1));
        EXPECT_EQ(0, m.SetMusicVolume(0));
        EXPECT_EQ(0u, m.MusicPlayTime());
        headless::Advance(100);
        EXPECT_TRUE(headless::TakeMixed().empty());
        m.Release();
    }
}

// The device opening on its own thread while the game starts.
class SoundManagerOpeningTest : public testsupport::HeadlessRootTest {
protected:
    void SetUp() override {
        HeadlessRootTest::SetUp();
        WriteNative("se.wav", WavBytes(WavSpec{}, std::string(400, '\x01')));
        manager_.SetMusicWorker(false);
    }
    void TearDown() override {
        headless::HoldDeviceOpen(false);
        if (release_.joinable()) release_.join();
        manager_.Release();
    }
    // Lets the held open go on after `ms` of real time.
    void ReleaseOpenAfter(int ms) {
        release_ = std::thread([ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            headless::HoldDeviceOpen(false);
        });
    }
    static bool Audible(const std::vector<i16>& mix) {
        for (i16 v : mix)
            if (v != 0) return true;
        return false;
    }
    SoundManager manager_;
    std::thread release_;
};

TEST_F(SoundManagerOpeningTest, ASoundStartedBeforeTheDeviceIsReadyIsHeard) {
    headless::HoldDeviceOpen(true);
    manager_.StartInit(nullptr);
    ReleaseOpenAfter(30);
    // The load waits for the open instead of finding no device.
    ASSERT_EQ(1, manager_.LoadBuffer(1, "se.wav", 0, 0, 0));
    ASSERT_EQ(1, manager_.PlayBuffer(1, 0));
    headless::Advance(1);
    EXPECT_TRUE(Audible(headless::TakeMixed()));
    // The music stream was made with the device.
    EXPECT_EQ(1, manager_.SetMusicVolume(-500));
}

TEST_F(SoundManagerOpeningTest, QueriesDoNotWaitAndAnswerAsTheOpenedDeviceWill) {
    headless::HoldDeviceOpen(true);
    manager_.StartInit(nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, manager_.IsBufferIdle(0));
    EXPECT_EQ(0u, manager_.MusicPlayTime());
    i32 volume = 1, pan = 1;
    u32 frequency = 1;
    manager_.GetMusicBase(&volume, &pan, &frequency);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSoundOpenWaitMs / 2));
    headless::HoldDeviceOpen(false);
    ASSERT_EQ(1, manager_.StopMusic());  // takes the device up
    i32 openedVolume = 1, openedPan = 1;
    u32 openedFrequency = 1;
    manager_.GetMusicBase(&openedVolume, &openedPan, &openedFrequency);
    EXPECT_EQ(openedVolume, volume);
    EXPECT_EQ(openedPan, pan);
    EXPECT_EQ(openedFrequency, frequency);
}

TEST_F(SoundManagerOpeningTest, AnOpenSlowerThanTheWaitIsWaitedForOnceAndTakenUpWhenDone) {
    headless::HoldDeviceOpen(true);
    manager_.StartInit(nullptr);
    EXPECT_EQ(0, manager_.LoadBuffer(1, "se.wav", 0, 0, 0));
    // The game is not held up again while the open goes on.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, manager_.LoadBuffer(1, "se.wav", 0, 0, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSoundOpenWaitMs / 2));
    headless::HoldDeviceOpen(false);
    for (int i = 0; i < 1000 && manager_.LoadBuffer(1, "se.wav", 0, 0, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(1, manager_.PlayBuffer(1, 0));
    headless::Advance(1);
    EXPECT_TRUE(Audible(headless::TakeMixed()));
}

}  // namespace
