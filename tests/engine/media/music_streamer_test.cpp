// The music streamer on the virtual clock: its samples encode their own
// position, so the sink shows exactly which frame played when.
#include <gtest/gtest.h>

#include "engine/media/music_streamer.h"
#include "host/sound/headless.h"
#include "tests/support/headless_root.h"
#include "tests/support/sound_files.h"

namespace {

using testsupport::PcmMusicBytes;
using testsupport::PositionFrames;
using testsupport::WavBytes;
using testsupport::WavSpec;
namespace headless = host::sound::headless;

// Plays generated music through a MusicStreamer on the headless device and compares the mixed
// output, frame by frame, with the music frame expected at that moment. A test writes a file,
// opens it, starts it, and lets Run move the virtual clock and serve the refill events in turn.
// Played then drains the sink and turns samples back into frame numbers, so a gap, a repeat or a
// stale refill shows up as a wrong number. As draining empties the sink, index 0 is the first
// frame mixed since the last drain.
constexpr u32 kFramesPerSecond = 44100;

class MusicStreamerTest : public testsupport::HeadlessRootTest {
protected:
    void SetUp() override {
        HeadlessRootTest::SetUp();
        device_ = host::sound::Device::Open();
        ASSERT_NE(nullptr, device_);
        // With false no worker thread is started, so the ring is refilled on the test thread and
        // results do not depend on scheduling.
        ASSERT_EQ(1, streamer_.Create(device_.get(), false));
    }
    // Releases the streamer while device_, which its sound buffer came from, still exists.
    void TearDown() override { streamer_.Release(); }

    // Plays `ms` in 10 ms steps, running the streamer's events after each as
    // its worker would.
    void Run(u32 ms) {
        // Steps are whole: an `ms` that is no multiple of 10 is rounded up. One step mixes 441
        // frames.
        for (u32 t = 0; t < ms; t += 10) {
            headless::Advance(10);
            streamer_.ServiceEvents();
        }
    }
    // Which music frame each mixed frame was (-1: silence).
    std::vector<i64> Played() {
        std::vector<i16> mix = headless::TakeMixed();
        // The mix is interleaved stereo, so two samples make one frame. Positions are stored plus
        // one, which leaves 0 for silence; taking one off gives -1 there.
        std::vector<i64> out(mix.size() / 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<i64>(testsupport::PositionOf(mix[2 * i], mix[2 * i + 1])) - 1;
        return out;
    }
    // The first frame at which `played` differs from `expect(i)`, or -1.
    template <class F>
    static i64 FirstMismatch(const std::vector<i64>& played, F expect) {
        // Only the frames in `played` are compared, so an empty vector also gives -1. Tests that
        // need a certain length check the size themselves.
        for (size_t i = 0; i < played.size(); ++i)
            if (played[i] != expect(static_cast<i64>(i))) return static_cast<i64>(i);
        return -1;
    }

    std::unique_ptr<host::sound::Device> device_;
    MusicStreamer streamer_;
};

TEST_F(MusicStreamerTest, OneSecondWavLoopsWithoutAGap) {
    WriteNative("mus.wav", WavBytes(WavSpec{}, PositionFrames(0, kFramesPerSecond)));
    ASSERT_EQ(1, streamer_.OpenWav("mus.wav", 0));
    ASSERT_EQ(1, streamer_.Play(1));
    Run(3500);
    const std::vector<i64> played = Played();
    // 3.5 s are 154350 frames. The size is checked first because a mix that is too short could
    // still match in full.
    ASSERT_EQ(3.5 * kFramesPerSecond, played.size());
    EXPECT_EQ(-1, FirstMismatch(played, [](i64 i) { return i % kFramesPerSecond; }));
}

TEST_F(MusicStreamerTest, PcmLoopStartRepeatsTheTail) {
    // 2 s of music, looping from 0.5 s: 2 s, then its last 1.5 s again and again.
    const u32 frames = 2 * kFramesPerSecond;
    // The header takes bytes, the expectation frames: loop frame 22050 is byte 88200. The tail is
    // 66150 frames, so mixed frame 88200 plays music frame 22050, and so does mixed frame 154350.
    const u32 loopFrame = kFramesPerSecond / 2;
    WriteNative("bgm.snd", PcmMusicBytes(loopFrame * 4, frames * 4, PositionFrames(0, frames)));
    ASSERT_EQ(1, streamer_.OpenPcm("bgm.snd", 0));
    EXPECT_EQ(MUSIC_SOURCE_PCM, streamer_.SourceKind());
    ASSERT_EQ(1, streamer_.Play(1));
    Run(6000);
    const std::vector<i64> played = Played();
    const i64 tail = frames - loopFrame;
    EXPECT_EQ(-1, FirstMismatch(played, [&](i64 i) { return i < frames ? i : loopFrame + (i - frames) % tail; }));
}

TEST_F(MusicStreamerTest, PlayedOnceGoesSilentWithTheRingRunning) {
    const u32 frames = 3 * kFramesPerSecond;
    WriteNative("once.wav", WavBytes(WavSpec{}, PositionFrames(0, frames)));
    ASSERT_EQ(1, streamer_.OpenWav("once.wav", 0));
    ASSERT_EQ(1, streamer_.Play(0));
    Run(5000);
    const std::vector<i64> played = Played();
    EXPECT_EQ(-1, FirstMismatch(played, [&](i64 i) { return i < frames ? i : -1; }));
    EXPECT_EQ(MUSIC_END_FINISHED, streamer_.EndMode());
    // The end of the music does not stop the sound buffer: it goes on looping over silence, so a
    // playing status alone does not mean that music is heard.
    EXPECT_NE(0u, streamer_.buffer.sound->Status() & host::sound::kStatusPlaying);
}

TEST_F(MusicStreamerTest, PlayTimeCountsEveryTenthPlayedFromTheStart) {
    WriteNative("mus.wav", WavBytes(WavSpec{}, PositionFrames(0, kFramesPerSecond)));
    ASSERT_EQ(1, streamer_.OpenWav("mus.wav", 0));
    EXPECT_EQ(0u, streamer_.PlayTime());
    ASSERT_EQ(1, streamer_.Play(1));
    Run(10);
    EXPECT_EQ(100u, streamer_.PlayTime());  // the start at position 0 counts
    Run(990);
    // Ten notifications, at 0, 100 and so on up to 900 ms, have passed by now. The next one, at
    // 1000 ms, falls into the following step.
    EXPECT_EQ(1000u, streamer_.PlayTime());
    Run(2000);
    EXPECT_EQ(3000u, streamer_.PlayTime());
    // Stopping neither counts nor moves the music on.
    ASSERT_EQ(1, streamer_.Stop());
    Run(500);
    EXPECT_EQ(3000u, streamer_.PlayTime());
    ASSERT_EQ(1, streamer_.Close());
    EXPECT_EQ(0u, streamer_.PlayTime());
}

TEST_F(MusicStreamerTest, StopKeepsThePlaceAndPlayGoesOn) {
    WriteNative("mus.wav", WavBytes(WavSpec{}, PositionFrames(0, 4 * kFramesPerSecond)));
    ASSERT_EQ(1, streamer_.OpenWav("mus.wav", 0));
    ASSERT_EQ(1, streamer_.Play(1));
    Run(1500);
    streamer_.Stop();
    Run(700);
    streamer_.Play(1);
    Run(1500);
    const std::vector<i64> played = Played();
    // 10 ms are 441 frames, so the music stops at mixed frame 66150 and the pause lasts 30870.
    // Mixed frame 97020 must then play music frame 66150, the very next one.
    const i64 stopAt = 1500 * 441 / 10;
    const i64 gap = 700 * 441 / 10;
    EXPECT_EQ(-1, FirstMismatch(played, [&](i64 i) { return i < stopAt ? i : i < stopAt + gap ? -1 : i - gap; }));
}

TEST_F(MusicStreamerTest, BadHeadersAreRefusedAndLeaveNoFile) {
    WavSpec spec;
    std::string wav = WavBytes(spec, PositionFrames(0, 100));
    wav[9] = 'X';  // "WXVE"
    WriteNative("bad.wav", wav);
    EXPECT_EQ(0, streamer_.OpenWav("bad.wav", 0));
    EXPECT_FALSE(streamer_.FileOpen());
    // With no file open there is nothing to fill a half from, and the call must say so instead of
    // reading.
    EXPECT_EQ(0, streamer_.FillHalf(0));
    // Eight bytes are one fewer than the PCM header needs.
    WriteNative("short.snd", std::string(8, '\0'));
    EXPECT_EQ(0, streamer_.OpenPcm("short.snd", 0));
    EXPECT_FALSE(streamer_.FileOpen());
    EXPECT_EQ(0, streamer_.OpenPcm("missing.snd", 0));
}

struct DegenerateCase {
    const char* what;
    u32 loopStart;
    u32 declaredBytes;
    u32 frames;  // actually in the file
    i64 heard;   // frames that play before silence
};

TEST_F(MusicStreamerTest, DegenerateLengthsPlaySilenceAndNeverHang) {
    // Lengths and loop starts are in bytes, at 4 per frame, so 400 is the exact end of 100 frames.
    // The first row has frames in the file but declares none: the declared length decides, and
    // nothing is heard.
    const DegenerateCase cases[] = {
        {"no data", 0, 0, 100, 0},
        {"loop start at the end", 400, 400, 100, 100},
        {"loop start past the end", 4000, 400, 100, 100},
        {"file shorter than its header", 0, 40000, 100, 100},
    };
    for (const DegenerateCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteNative("odd.snd", PcmMusicBytes(c.loopStart, c.declaredBytes, PositionFrames(0, c.frames)));
        ASSERT_EQ(1, streamer_.OpenPcm("odd.snd", 0));
        headless::TakeMixed();
        ASSERT_EQ(1, streamer_.Play(1));
        Run(2500);
        const std::vector<i64> played = Played();
        // A file shorter than it says loops what it has.
        if (c.declaredBytes > c.frames * 4) {
            // Here 40000 bytes are declared but 400 are there, so the music wraps every 100
            // frames.
            EXPECT_EQ(-1, FirstMismatch(played, [&](i64 i) { return i % c.frames; }));
        } else {
            EXPECT_EQ(-1, FirstMismatch(played, [&](i64 i) { return i < c.heard ? i : -1; }));
        }
        streamer_.Stop();
    }
}

TEST_F(MusicStreamerTest, ReopeningDropsEventsOfTheMusicBefore) {
    // Frames of a.wav are numbered from 1000000, far above the 110250 frames that 2.5 s of b.wav
    // can reach, so one leftover frame of the old music is enough to fail the comparison.
    WriteNative("a.wav", WavBytes(WavSpec{}, PositionFrames(1000000, 3 * kFramesPerSecond)));
    WriteNative("b.wav", WavBytes(WavSpec{}, PositionFrames(0, 3 * kFramesPerSecond)));
    ASSERT_EQ(1, streamer_.OpenWav("a.wav", 0));
    ASSERT_EQ(1, streamer_.Play(1));
    Run(1000);
    headless::Advance(10);  // enters half 1: its event is pending, not yet served
    ASSERT_EQ(1, streamer_.OpenWav("b.wav", 0));
    // Returning 0 shows that the pending event went with the old music. If it were served now, it
    // would refill a half of the ring on behalf of a.wav.
    EXPECT_EQ(0, streamer_.ServiceEvents());
    // Drops the second of a.wav already mixed, so that index 0 is the first frame of b.wav.
    headless::TakeMixed();
    ASSERT_EQ(1, streamer_.Play(1));
    Run(2500);
    const std::vector<i64> played = Played();
    EXPECT_EQ(-1, FirstMismatch(played, [](i64 i) { return i; }));
}

TEST_F(MusicStreamerTest, PlayAfterAFailedOpenIsSilent) {
    WriteNative("a.wav", WavBytes(WavSpec{}, PositionFrames(0, 3 * kFramesPerSecond)));
    ASSERT_EQ(1, streamer_.OpenWav("a.wav", 0));
    ASSERT_EQ(1, streamer_.Play(1));
    Run(500);
    // The failed open must also silence what a.wav had left in the ring, as the Play below starts
    // that same ring again.
    EXPECT_EQ(0, streamer_.OpenWav("missing.wav", 0));
    headless::TakeMixed();
    streamer_.Play(1);
    Run(2000);
    const std::vector<i64> played = Played();
    EXPECT_EQ(-1, FirstMismatch(played, [](i64) { return -1; }));
}

TEST_F(MusicStreamerTest, WavFormatFieldsAreIgnored) {
    WavSpec spec;
    // The header claims 8 kHz mono with 8 bits, but the data are still 44.1 kHz stereo frames of
    // 16 bits. If the header were believed, the positions would no longer advance by one per mixed
    // frame.
    spec.channels = 1;
    spec.rate = 8000;
    spec.bits = 8;
    WriteNative("m.wav", WavBytes(spec, PositionFrames(0, kFramesPerSecond)));
    ASSERT_EQ(1, streamer_.OpenWav("m.wav", 0));
    ASSERT_EQ(1, streamer_.Play(1));
    Run(1200);
    EXPECT_EQ(-1, FirstMismatch(Played(), [](i64 i) { return i % kFramesPerSecond; }));
}

TEST_F(MusicStreamerTest, MusicInsideAnArchive) {
    const std::string music = PcmMusicBytes(0, kFramesPerSecond * 4, PositionFrames(0, kFramesPerSecond));
    // Filler on both sides shows reads outside the music: the 'z' bytes would decode to wrong
    // positions. The samples start after 123 bytes of filler and the 9-byte header, at 132.
    WriteNative("mus.pac", std::string(123, 'z') + music + std::string(4000, 'z'));
    ASSERT_EQ(1, streamer_.OpenPcm("mus.pac", 123));
    EXPECT_EQ(123u + 9u, streamer_.DataStart());
    ASSERT_EQ(1, streamer_.Play(1));
    Run(2500);
    EXPECT_EQ(-1, FirstMismatch(Played(), [](i64 i) { return i % kFramesPerSecond; }));
}

}  // namespace
