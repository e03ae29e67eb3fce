// The WAV and PCM music headers: which files are taken, what is read.
#include <gtest/gtest.h>

#include "engine/media/sound_headers.h"
#include "tests/support/sound_files.h"

namespace {

using testsupport::WavBytes;
using testsupport::WavSpec;
using testsupport::WavTagCase;

// Builds WAV and PCM music headers as byte strings and checks which of them the two parsers accept
// and which fields they read. Nothing is opened or played. The helper gives a view into the string
// and no copy, so the string must outlive the parse.
const u8* Bytes(const std::string& s) { return reinterpret_cast<const u8*>(s.data()); }

TEST(SoundHeadersTest, WavTagsMatchInAnyLetterCase) {
    for (WavTagCase c : {WavTagCase::Standard, WavTagCase::Lower, WavTagCase::Upper}) {
        WavSpec spec;
        spec.tagCase = c;
        const std::string f = WavBytes(spec, std::string(8, '\0'));
        WavHeader h;
        EXPECT_EQ(1, ParseWavHeader(Bytes(f), f.size(), &h)) << static_cast<int>(c);
    }
}

TEST(SoundHeadersTest, WavReadsTheFormatAndLengthButNotTheDeclaredRates) {
    WavSpec spec;
    spec.formatTag = 1;
    spec.channels = 1;
    spec.rate = 22050;
    spec.bits = 8;
    spec.declaredDataBytes = 12345;
    spec.declaredBytesPerSecond = 999;
    spec.declaredBlockAlign = 7;
    // No samples follow the header, yet the declared 12345 is reported as it stands: the parser
    // does not compare it with the bytes present, so callers have to cap it.
    const std::string f = WavBytes(spec, "");
    WavHeader h{};
    ASSERT_EQ(1, ParseWavHeader(Bytes(f), f.size(), &h));
    EXPECT_EQ(1, h.formatTag);
    EXPECT_EQ(1, h.channels);
    EXPECT_EQ(22050u, h.rate);
    EXPECT_EQ(8, h.bits);
    EXPECT_EQ(12345u, h.dataBytes);
}

TEST(SoundHeadersTest, WavRefusesAWrongTagAChunkBetweenAndAShortHeader) {
    const std::string good = WavBytes(WavSpec{}, std::string(8, '\0'));
    // These are the offsets of the RIFF, WAVE, fmt and data tags; the second letter of one tag is
    // spoiled at a time.
    for (size_t at : {0u, 8u, 12u, 36u}) {
        std::string bad = good;
        bad[at + 1] = 'X';
        WavHeader h;
        EXPECT_EQ(0, ParseWavHeader(Bytes(bad), bad.size(), &h)) << at;
    }
    const std::string list = testsupport::WavWithListChunk(std::string(8, '\0'));
    WavHeader h;
    EXPECT_EQ(0, ParseWavHeader(Bytes(list), list.size(), &h));
    // The header is 44 bytes long, so 43 are one too few even though the tags are right.
    EXPECT_EQ(0, ParseWavHeader(Bytes(good), 43, &h));
}

TEST(SoundHeadersTest, PcmHeaderGivesLoopStartAndLengthAndNeedsNineBytes) {
    const std::string f = testsupport::PcmMusicBytes(88200, 352800, "");
    ASSERT_EQ(9u, f.size());
    PcmHeader h{};
    ASSERT_EQ(1, ParsePcmHeader(Bytes(f), f.size(), &h));
    EXPECT_EQ(88200u, h.loopStart);
    EXPECT_EQ(352800u, h.dataBytes);
    // One byte short of the 9-byte header.
    EXPECT_EQ(0, ParsePcmHeader(Bytes(f), 8, &h));
}

}  // namespace
