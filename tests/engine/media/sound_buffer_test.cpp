// Sound buffers on the headless device: WAV and Ogg loads, the settings'
// clamps, locking and the idle test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/media/sound_buffer.h"
#include "host/sound/headless.h"
#include "tests/support/headless_root.h"
#include "tests/support/pac_writer.h"
#include "tests/support/sound_files.h"

namespace {

using testsupport::WavBytes;
using testsupport::WavSpec;
namespace headless = host::sound::headless;

// Loads WAV and Ogg data into SoundBuffer objects on a headless device and checks the resulting
// size and format, the clamped settings, the locks and the idle state. Sample contents are checked
// either through the mixed output after the clock has advanced or by locking the buffer and
// reading it. The fixture owns the device, while the buffers are locals of the test bodies and so
// are destroyed before it.
class SoundBufferTest : public testsupport::HeadlessRootTest {
protected:
    void SetUp() override {
        HeadlessRootTest::SetUp();
        device_ = host::sound::Device::Open();
        ASSERT_NE(nullptr, device_);
    }
    std::unique_ptr<host::sound::Device> device_;
};

TEST_F(SoundBufferTest, WavBufferTakesTheHeaderFormatAndRecomputesTheRest) {
    WavSpec spec;
    spec.channels = 1;
    spec.rate = 22050;
    spec.bits = 16;
    // Both declared values are wrong on purpose. The buffer must work them out itself: 1 channel
    // of 16 bits gives 2 bytes per frame, and 22050 frames of those give 44100 bytes per second.
    spec.declaredBlockAlign = 9;
    spec.declaredBytesPerSecond = 1;
    WriteNative("a.wav", WavBytes(spec, std::string(400, '\x01')));
    SoundBuffer b;
    ASSERT_EQ(1, b.LoadWav(device_.get(), "a.wav", 0));
    EXPECT_EQ(400u, b.bufferBytes);
    EXPECT_EQ(1, b.channels);
    EXPECT_EQ(22050u, b.rate);
    EXPECT_EQ(2, b.bytesPerSample);
    EXPECT_EQ(2u, b.sound->Format().BlockAlign());
    EXPECT_EQ(44100u, b.sound->Format().BytesPerSecond());
    // Loaded and stopped at 0, its settings read back.
    EXPECT_EQ(1, b.IsIdle());
    EXPECT_EQ(22050u, b.frequency);
    EXPECT_EQ(22050u, b.appliedFrequency);
    EXPECT_EQ(0, b.volume);
}

TEST_F(SoundBufferTest, WavAtAnArchiveOffsetAndRefusals) {
    const std::string wav = WavBytes(WavSpec{}, std::string(64, '\x02'));
    WriteNative("se.pac", std::string(100, 'x') + wav + "tail");
    SoundBuffer b;
    // The offset leads to the WAV header, not to the samples; the 100 bytes of filler before it
    // and the tail after it must not count towards the 64 bytes of data.
    ASSERT_EQ(1, b.LoadWav(device_.get(), "se.pac", 100, wav.size()));
    EXPECT_EQ(64u, b.bufferBytes);
    WriteNative("list.wav", testsupport::WavWithListChunk(std::string(64, '\0')));
    EXPECT_EQ(0, b.LoadWav(device_.get(), "list.wav", 0));
    // The buffer held the sound from se.pac until now, so a failed load also drops what was loaded
    // before.
    EXPECT_EQ(nullptr, b.sound);  // a failed load leaves it empty
    WavSpec adpcm;
    adpcm.formatTag = 2;
    WriteNative("adpcm.wav", WavBytes(adpcm, std::string(64, '\0')));
    EXPECT_EQ(0, b.LoadWav(device_.get(), "adpcm.wav", 0));
    EXPECT_EQ(0, b.LoadWav(device_.get(), "missing.wav", 0));
    EXPECT_EQ(0, b.LoadWav(device_.get(), "", 0));
    EXPECT_EQ(0, b.LoadWav(nullptr, "se.pac", 100));
}

TEST_F(SoundBufferTest, WavLengthBeyondTheFileIsCappedAndCutToWholeFrames) {
    WavSpec spec;  // stereo 16-bit: 4-byte frames
    spec.declaredDataBytes = 0x7FFFFFF0;
    WriteNative("short.wav", WavBytes(spec, std::string(30, '\x05')));
    SoundBuffer b;
    ASSERT_EQ(1, b.LoadWav(device_.get(), "short.wav", 0));
    // Of the 30 bytes present, 28 make seven whole 4-byte frames; the odd 2 bytes are dropped.
    EXPECT_EQ(28u, b.bufferBytes);
    b.Play(0);
    headless::Advance(1);
    std::vector<i16> mix = headless::TakeMixed();
    ASSERT_GE(mix.size(), 16u);
    // Seven stereo frames are 14 samples, each made of two 0x05 bytes. After them the sound has
    // ended and the mix is silent.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(0x0505, mix[i]) << i;
    for (size_t i = 14; i < mix.size(); ++i) EXPECT_EQ(0, mix[i]) << i;
}

TEST_F(SoundBufferTest, OggLengthGivesTheBufferSize) {
    // 1.5 s of 44.1 kHz stereo.
    WriteNative("v.ogg", testsupport::OggBytes(2, 44100, 66150));
    SoundBuffer b;
    ASSERT_EQ(1, b.LoadOgg(device_.get(), "v.ogg"));
    // 66150 frames of 4 bytes each.
    EXPECT_EQ(264600u, b.bufferBytes);
    EXPECT_EQ(2, b.channels);
    EXPECT_EQ(16, b.bits);
    // Mono at another rate, and a length that is no whole number of frames.
    WriteNative("m.ogg", testsupport::OggBytes(1, 22050, 12345));
    ASSERT_EQ(1, b.LoadOgg(device_.get(), "m.ogg"));
    // 12345 mono frames of 2 bytes each.
    EXPECT_EQ(24690u, b.bufferBytes);
    EXPECT_EQ(22050u, b.rate);
    EXPECT_EQ(0u, b.bufferBytes % 2);
}

TEST_F(SoundBufferTest, OggRegionOfAnArchiveDecodesTheSame) {
    const std::string ogg = testsupport::OggBytes(2, 44100, 44100);
    WriteNative("loose.ogg", ogg);
    WriteNative("vic.pac", std::string(37, 'p') + ogg + std::string(50, 'q'));
    SoundBuffer whole, region;
    ASSERT_EQ(1, whole.LoadOgg(device_.get(), "loose.ogg"));
    // LoadOggRegion takes the size before the offset, while LoadWav above takes the offset first.
    ASSERT_EQ(1, region.LoadOggRegion(device_.get(), "vic.pac", ogg.size(), 37));
    ASSERT_EQ(whole.bufferBytes, region.bufferBytes);
    EXPECT_EQ(176400u, region.bufferBytes);
    // A loose file: region size 0 at offset 0 is the whole file.
    SoundBuffer again;
    ASSERT_EQ(1, again.LoadOggRegion(device_.get(), "loose.ogg", 0, 0));
    void *p1, *p2, *q1, *q2;
    u32 n1, n2, m1, m2;
    // A lock can come back as two spans, and the matching unlock needs both pointers and both
    // lengths as they were given. The first spans are what is compared.
    ASSERT_EQ(1, whole.Lock(whole.bufferBytes, &p1, &n1, &p2, &n2));
    ASSERT_EQ(1, region.Lock(region.bufferBytes, &q1, &m1, &q2, &m2));
    EXPECT_EQ(0, std::memcmp(p1, q1, n1));
    whole.Unlock(p1, n1, p2, n2);
    region.Unlock(q1, m1, q2, m2);
    // These 100 bytes begin with the 37 bytes of 'p', so no Ogg stream starts at the offset asked
    // for, although one begins further on.
    EXPECT_EQ(0, region.LoadOggRegion(device_.get(), "vic.pac", 100, 0));  // no Ogg there
    EXPECT_EQ(nullptr, region.sound);
}

TEST_F(SoundBufferTest, OggDecodingGoesOnPastAHoleInTheStream) {
    std::string ogg = testsupport::OggBytes(2, 44100, 8 * 44100);
    // Damage one page in the middle: its checksum fails, the decoder reports
    // a hole there and then goes on with the pages after it.
    const size_t page = ogg.find("OggS", ogg.size() / 3);
    ASSERT_NE(std::string::npos, page);
    // The XOR with a non-zero value changes the byte whatever it was, so the page no longer
    // matches its checksum. Byte 60 lies behind the 27-byte fixed part of the page header, so the
    // "OggS" mark stays intact.
    ogg[page + 60] = static_cast<char>(ogg[page + 60] ^ 0x5A);
    SoundBuffer b;
    ASSERT_EQ(1, b.LoadOggBytes(device_.get(), reinterpret_cast<const u8*>(ogg.data()), ogg.size()));
    void *p1, *p2;
    u32 n1, n2;
    ASSERT_EQ(1, b.Lock(b.bufferBytes, &p1, &n1, &p2, &n2));
    const i16* s = static_cast<const i16*>(p1);
    const size_t count = n1 / 2;
    // Past the hole, in the second half, the tone is still there.
    int loud = 0;
    // The damaged page lies about a third of the way in, well before this quarter of the samples.
    // If decoding had stopped at the hole, there would be no tone here to count.
    for (size_t i = count / 2; i < count * 3 / 4; ++i) loud += std::abs(s[i]) > 1000 ? 1 : 0;
    b.Unlock(p1, n1, p2, n2);
    EXPECT_GT(loud, 1000);
}

// The fields are i64 so that one table type holds negative volumes as well as 0xFFFFFFFF, which
// does not fit an i32.
struct ClampCase {
    i64 asked;
    i64 applied;
};

TEST_F(SoundBufferTest, ApplyClampsVolumePanAndFrequency) {
    WriteNative("a.wav", WavBytes(WavSpec{}, std::string(64, '\0')));
    SoundBuffer b;
    ASSERT_EQ(1, b.LoadWav(device_.get(), "a.wav", 0));
    const ClampCase volume[] = {{200, 0}, {-20000, -10000}, {-500, -500}, {0, 0}};
    for (const ClampCase& c : volume) {
        ASSERT_EQ(1, b.ApplyVolume(static_cast<i32>(c.asked)));
        // Starts at 1, which no clamped volume can be, so a GetVolume that writes nothing is
        // noticed.
        i32 v = 1;
        b.sound->GetVolume(&v);
        EXPECT_EQ(c.applied, b.appliedVolume) << c.asked;
        EXPECT_EQ(c.applied, v) << c.asked;
    }
    const ClampCase pan[] = {{20000, 10000}, {-10001, -10000}, {123, 123}};
    for (const ClampCase& c : pan) {
        ASSERT_EQ(1, b.ApplyPan(static_cast<i32>(c.asked)));
        EXPECT_EQ(c.applied, b.appliedPan) << c.asked;
    }
    // The range is 100 to 200000, but 0 passes through unclamped. The last row would come out as
    // 100 if the value were treated as the signed number -1.
    const ClampCase frequency[] = {{50, 100}, {300000, 200000}, {0, 0}, {22050, 22050}, {0xFFFFFFFF, 200000}};
    for (const ClampCase& c : frequency) {
        ASSERT_EQ(1, b.ApplyFrequency(static_cast<u32>(c.asked)));
        EXPECT_EQ(c.applied, b.appliedFrequency) << c.asked;
    }
    // Set remembers the value asked and applies the clamp.
    b.SetVolume(500);
    EXPECT_EQ(500, b.volume);
    EXPECT_EQ(0, b.appliedVolume);
    SoundBuffer empty;
    // Without a sound there is nothing to apply a volume to, so ApplyVolume fails, while SetVolume
    // still returns 1.
    EXPECT_EQ(0, empty.ApplyVolume(0));
    EXPECT_EQ(1, empty.SetVolume(0));
}

TEST_F(SoundBufferTest, LockIsRefusedWhileLockedAndAFailedLockFailsTheLoad) {
    SoundBuffer b;
    ASSERT_EQ(1, b.Create(device_.get(), kSoundSizeInBytes, 64, 1, 44100, 2, 16, 0));
    // LockRange keeps the locked spans inside the buffer, and UnlockStored gives them back. Until
    // then both ways of locking are refused; a second UnlockStored finds nothing to release.
    ASSERT_EQ(1, b.LockRange(8, 16));
    EXPECT_EQ(1u, b.locked);
    void *p1, *p2;
    u32 n1, n2;
    EXPECT_EQ(0, b.Lock(4, &p1, &n1, &p2, &n2));
    EXPECT_EQ(0, b.LockRange(0, 4));
    EXPECT_EQ(1, b.UnlockStored());
    EXPECT_EQ(0, b.UnlockStored());
    WriteNative("a.wav", WavBytes(WavSpec{}, std::string(64, '\0')));
    // Makes the next lock fail. The file itself is good, so the load can only fail at the point
    // where it locks the buffer to put the samples in.
    headless::FailLocks(1);
    EXPECT_EQ(0, b.LoadWav(device_.get(), "a.wav", 0));
    EXPECT_EQ(nullptr, b.sound);
    // Seconds as the size unit.
    ASSERT_EQ(1, b.Create(device_.get(), kSoundSizeInSeconds, 2, 1, 44100, 2, 16, 0));
    // 2 s of 44100 frames with 4 bytes each.
    EXPECT_EQ(352800u, b.bufferBytes);
}

TEST_F(SoundBufferTest, IdleMeansNotPlaying) {
    WavSpec spec;
    WriteNative("a.wav", WavBytes(spec, std::string(441 * 4, '\x10')));  // 10 ms
    SoundBuffer b;
    EXPECT_EQ(1, b.IsIdle());  // nothing loaded
    ASSERT_EQ(1, b.LoadWav(device_.get(), "a.wav", 0));
    ASSERT_EQ(1, b.Play(1));
    EXPECT_EQ(0, b.IsIdle());  // started, not yet mixed
    // The sound is looping and exactly 10 ms long, so it is back at position 0 while still
    // playing. Position 0 alone must therefore not be taken for idle.
    headless::Advance(10);     // wrapped back to 0 exactly
    u32 pos = 1;
    b.sound->GetPosition(&pos);
    EXPECT_EQ(0u, pos);
    EXPECT_EQ(0, b.IsIdle());
    ASSERT_EQ(1, b.Rewind());
    ASSERT_EQ(1, b.Play(0));
    headless::Advance(5);
    EXPECT_EQ(0, b.IsIdle());
    headless::Advance(5);  // its last sample mixed
    EXPECT_EQ(1, b.IsIdle());
}

}  // namespace
