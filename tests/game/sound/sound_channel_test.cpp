// One sound channel on its own: the volume rules, the fades on a given clock,
// random picking from the queued names, names cut to their fields, and the
// record's byte layout with what reading it back accepts.
#include "game/sound/sound_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/random.h"

namespace {

// A percent is worth 50 millibels above -5000: 75 gives -5000 + 3750 = -1250. Zero is the
// exception and means silence at -10000. Single precision is part of the rule, as 10, 33 and 99
// come out one lower than exact arithmetic (-4501 instead of -4500). Above 100 nothing is clamped.
TEST(SoundChannelTest, PercentAndMillibelFollowTheSinglePrecisionRule) {
    struct Case {
        i32 percent, millibel;
    } cases[] = {
        {0, -10000}, {1, -4950},  {2, -4900}, {10, -4501}, {33, -3351},
        {50, -2500}, {75, -1250}, {99, -51},  {100, 0},    {101, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(PercentToMillibel(c.percent), c.millibel);
    }
    // The way back drops the fraction towards zero: -1 is 99.98 percent and gives 99. Only -10000
    // itself counts as silence; -9999 is calculated like the rest and gives -99.
    struct Back {
        i32 millibel, percent;
    } backs[] = {{-10000, 0}, {-9999, -99}, {-5000, 0}, {-4950, 1}, {-2500, 50}, {-1, 99}, {0, 100}};
    for (const Back& b : backs) {
        SCOPED_TRACE(b.millibel);
        EXPECT_EQ(MillibelToPercent(b.millibel), b.percent);
    }
}

// Scaling works on the distance from -5000. A base of -1000 at 50 percent is 4000 * 0.5 - 5000 =
// -3000. Zero percent therefore ends at -5000 and not at the -10000 of silence, even from a silent
// base.
TEST(SoundChannelTest, PlayVolumesScaleTheBase) {
    struct Case {
        i32 base, percent, volume;
    } cases[] = {
        // 100 and 9999 keep the base itself, even where scaling would not.
        {-1234, 100, -1234}, {-1234, 9999, -1234}, {0, 50, -2500},     {-1000, 50, -3000},
        {0, 33, -3351},      {-2500, 0, -5000},    {-10000, 0, -5000}, {0, 200, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " at " << c.percent << "%");
        EXPECT_EQ(PlayVolume(c.base, c.percent), c.volume);
    }
    EXPECT_EQ(ScaleVolume(-2000, 1.0f), -2000);
    // (-2000 + 5000) * 0.5 - 5000 = -3500.
    EXPECT_EQ(ScaleVolume(-2000, 0.5f), -3500);
}

TEST(SoundChannelTest, ThePlayersPercentSetsTheBaseVolume) {
    SoundChannel c;
    c.SetVolumePercent(50);
    EXPECT_EQ(c.baseVolume, -2500);
    EXPECT_EQ(c.GetVolumePercent(), 50);
    c.SetVolumePercent(0);
    EXPECT_EQ(c.baseVolume, kSilentMillibel);
    EXPECT_EQ(c.GetVolumePercent(), 0);

    // The duck uses the same percent rule as a channel, but its Reset goes to fixed values:
    // enabled, at full volume.
    VoiceDuck duck;
    duck.SetVolumePercent(75);
    EXPECT_EQ(duck.volume, -1250);
    EXPECT_EQ(duck.GetVolumePercent(), 75);
    duck.SetEnabled(0);
    duck.Reset();
    EXPECT_EQ(duck.enabled, 1u);
    EXPECT_EQ(duck.volume, 0);
}

TEST(SoundChannelTest, ResetKeepsTheQueueUnlessAskedAndReturnsToTheBase) {
    SoundChannel c;
    // Base volume, pan and frequency; the last argument is the flag that lets the volume be taken
    // over.
    c.SetBase(-300, 200, 22050, 1);
    c.SetQueuedNames(3, "a", "b", "c");
    c.SetName("a");
    c.SetPlayMode(SOUND_PLAY_RANDOM);
    // Moves the live state away from its base, so the reset below has something to bring back.
    c.volume = -9000;
    c.fadeState = FADE_IN;
    c.used[1] = 1;
    c.Reset(0);
    EXPECT_STREQ(c.name, "");
    EXPECT_EQ(c.playMode, SOUND_PLAY_NONE);
    EXPECT_EQ(c.volume, -300);
    EXPECT_EQ(c.pan, 200);
    EXPECT_EQ(c.frequency, 22050u);
    EXPECT_EQ(c.fadeState, FADE_NONE);
    EXPECT_EQ(c.queuedCount, 3);
    // The marks of names already picked belong to the queue: they stay with it here and are
    // cleared with it by Reset(1).
    EXPECT_EQ(c.used[1], 1u);
    c.Reset(1);
    EXPECT_EQ(c.queuedCount, 0);
    // The count decides what can be read from the queue, so with a count of 0 even the first slot
    // gives null.
    EXPECT_EQ(c.GetQueuedName(0), nullptr);
    EXPECT_EQ(c.used[1], 0u);

    // Without the volume flag only pan and frequency become the base.
    c.SetBase(-4000, -100, 0, 0);
    EXPECT_EQ(c.baseVolume, -300);
    EXPECT_EQ(c.basePan, -100);
}

// The volumes of one fade at the given times after the frame that starts it.
std::vector<i32> FadeVolumes(u16 request, i32 base, u32 duration, const std::vector<u32>& times, u32 start = 1000) {
    SoundChannel c;
    c.SetBase(base, 0, 0, 1);
    c.SetPlayMode(SOUND_PLAY_ONCE);
    // The caller passes a requested state, not a running one. The first FadeStep then takes its
    // own time as the start of the fade.
    c.fadeState = request;
    c.fadeDuration = duration;
    std::vector<i32> volumes;
    for (u32 t : times) {
        // The sum may wrap around 32 bits, which the last fade test uses on purpose.
        c.FadeStep(start + t);
        volumes.push_back(c.volume);
    }
    return volumes;
}

// The volume moves in a straight line. From silence to -2000 in 400 there are 8000 to cover, so
// after 100 it stands at -10000 + 2000 = -8000. Times past the end stay on the final volume.
TEST(SoundChannelTest, FadesRunBetweenSilenceAndTheBaseOnTheFrameClock) {
    EXPECT_EQ(FadeVolumes(FADE_IN_REQUESTED, 0, 1000, {0, 250, 500, 1000, 1500}),
              (std::vector<i32>{-10000, -7500, -5000, 0, 0}));
    EXPECT_EQ(FadeVolumes(FADE_IN_REQUESTED, -2000, 400, {0, 100, 400}), (std::vector<i32>{-10000, -8000, -2000}));
    EXPECT_EQ(FadeVolumes(FADE_OUT_REQUESTED, 0, 1000, {0, 250, 999, 1001}),
              (std::vector<i32>{0, -2500, -9990, -10000}));
    // The clock may wrap during a fade.
    EXPECT_EQ(FadeVolumes(FADE_IN_REQUESTED, 0, 1000, {0, 500}, 0xFFFFFF00u), (std::vector<i32>{-10000, -5000}));
}

// A length of 0 leaves no time to divide by, so the step that starts the fade also sets its final
// volume: silence going out, the base coming in.
TEST(SoundChannelTest, AFadeOfNoLengthEndsAtOnce) {
    EXPECT_EQ(FadeVolumes(FADE_OUT_REQUESTED, -1000, 0, {0}), (std::vector<i32>{-10000}));
    EXPECT_EQ(FadeVolumes(FADE_IN_REQUESTED, -1000, 0, {0}), (std::vector<i32>{-1000}));
}

// The result is made of flags: 1 for a play mode, 0x10 added for random play, 0x100 added when a
// fade stepped. A random channel with a fade gives 0x111. A fade steps even on a channel with no
// play mode, which gives 0x100 alone.
TEST(SoundChannelTest, FadeStepTellsThePlayModeAndWhetherItStepped) {
    struct Case {
        u16 mode, fade;
        u32 word;
    } cases[] = {
        {SOUND_PLAY_NONE, FADE_NONE, 0},      {SOUND_PLAY_ONCE, FADE_NONE, 1},
        {SOUND_PLAY_LOOP, FADE_NONE, 1},      {SOUND_PLAY_MUSIC, FADE_NONE, 1},
        {SOUND_PLAY_RANDOM, FADE_NONE, 0x11}, {SOUND_PLAY_RANDOM, FADE_IN_REQUESTED, 0x111},
        {SOUND_PLAY_NONE, FADE_OUT, 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fade " << c.fade);
        SoundChannel ch;
        ch.SetPlayMode(c.mode);
        ch.fadeState = c.fade;
        ch.fadeDuration = 100;
        EXPECT_EQ(ch.FadeStep(50), c.word);
    }
}

// The name outlives the fade-out, so a name in the channel is not enough to tell that something
// can be heard. Callers need IsAudible for that.
TEST(SoundChannelTest, AFinishedFadeOutLeavesTheNameButNothingAudible) {
    SoundChannel c;
    c.SetName("theme");
    EXPECT_TRUE(c.IsAudible());
    c.fadeState = FADE_OUT_REQUESTED;
    c.fadeDuration = 100;
    // Starts the fade at time 0; it counts as audible until the step at 101, which is past its
    // length of 100.
    c.FadeStep(0);
    EXPECT_TRUE(c.IsAudible());
    c.FadeStep(101);
    EXPECT_STREQ(c.name, "theme");
    EXPECT_FALSE(c.IsAudible());
    // A fade-in ending is no fade-out, and a new name is heard again.
    c.SetName("theme");
    EXPECT_TRUE(c.IsAudible());
    c.fadeState = FADE_IN_REQUESTED;
    c.FadeStep(0);
    // The length of 100 from the fade-out is still set, so 200 is past the end of this fade too.
    c.FadeStep(200);
    EXPECT_TRUE(c.IsAudible());
}

// The names PickRandomName gives in `rounds` picks, each played as it would be.
std::vector<std::string> Picks(SoundChannel& c, int rounds) {
    std::vector<std::string> names;
    for (int i = 0; i < rounds; ++i) {
        // A negative result means that nothing in the queue can be picked; it is recorded as "-".
        const int picked = c.PickRandomName();
        if (picked < 0) {
            names.push_back("-");
            continue;
        }
        EXPECT_LT(picked, c.queuedCount);
        names.push_back(c.queuedNames[picked]);
        // Makes the pick the current name. PickRandomName avoids repeats by comparing with it, so
        // without this step the no-repeat checks would mean nothing.
        c.SetName(c.queuedNames[picked]);
    }
    return names;
}

// Sixty picks make twenty rounds of three. Within a round each name comes once, and the first of a
// new round must also differ from the last of the old one. The fixed seed makes the run
// repeatable.
TEST(SoundChannelTest, RandomPicksNeverRepeatAndUseEveryNameOnce) {
    SeedRandom(12345);
    SoundChannel c;
    c.SetQueuedNames(3, "rain", "wind", "bell");
    const std::vector<std::string> picks = Picks(c, 60);
    // Written as i + 1 < size because size() - 1 would wrap to a huge number on an empty list.
    for (size_t i = 0; i + 1 < picks.size(); ++i) EXPECT_NE(picks[i], picks[i + 1]) << "pick " << i;
    for (size_t i = 0; i + 3 <= picks.size(); i += 3) {
        const std::set<std::string> round(picks.begin() + long(i), picks.begin() + long(i) + 3);
        EXPECT_EQ(round.size(), 3u) << "round from pick " << i;
    }
}

// The rule against repeats gives way when no other name is left: a single name, or three equal
// ones, is picked again and again. Empty names are skipped, and the count comes before the
// contents, so three names with a count of 0 give nothing.
TEST(SoundChannelTest, RandomPicksEndWhereNoNameQualifies) {
    struct Case {
        const char* what;
        int count;
        const char *a, *b, *c;
        std::vector<std::string> picks;
    } cases[] = {
        // One name: after its first play it equals the current name.
        {"one name", 1, "rain", "", "", {"rain", "rain", "rain", "rain"}},
        {"all equal", 3, "rain", "rain", "rain", {"rain", "rain", "rain", "rain"}},
        // A list of fewer than three fields leaves empty names: never picked.
        {"two fields", 3, "rain", "wind", "", {"", "", "", ""}},
        {"one field", 3, "rain", "", "", {"rain", "rain", "rain", "rain"}},
        {"no names", 3, "", "", "", {"-", "-", "-", "-"}},
        {"empty list", 0, "rain", "wind", "bell", {"-", "-", "-", "-"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SeedRandom(7);
        SoundChannel c;
        c.SetQueuedNames(k.count, k.a, k.b, k.c);
        const std::vector<std::string> picks = Picks(c, 4);
        // Which of the two names comes first depends on the random numbers, so this case checks
        // the alternation. Its four empty strings in the table are never compared.
        if (std::string(k.what) == "two fields") {
            // The two names alternate.
            for (size_t i = 0; i < picks.size(); ++i) {
                EXPECT_TRUE(picks[i] == "rain" || picks[i] == "wind") << picks[i];
                if (i) {
                    EXPECT_NE(picks[i], picks[i - 1]);
                }
            }
            continue;
        }
        EXPECT_EQ(picks, k.picks);
    }
}

// A name field has 32 bytes, so 31 characters and the terminator fit.
TEST(SoundChannelTest, NamesAreCutToTheirFields) {
    const std::string longName(64, 'n');
    SoundChannel c;
    c.SetName(longName.c_str());
    EXPECT_EQ(std::string(c.name), std::string(31, 'n'));
    // A count above the number of slots is lowered to it, although three names are passed, and a
    // negative count becomes 0.
    c.SetQueuedNames(9, longName.c_str(), "short", longName.c_str());
    EXPECT_EQ(c.queuedCount, kQueuedNameCount);
    EXPECT_EQ(std::string(c.queuedNames[0]), std::string(31, 'n'));
    EXPECT_STREQ(c.queuedNames[1], "short");
    EXPECT_EQ(std::string(c.queuedNames[2]), std::string(31, 'n'));
    // A two-byte character is never split: 30 bytes and a lead byte become 30.
    const std::string mixed = std::string(30, 'a') + "\x82\xa0" + "b";
    c.SetName(mixed.c_str());
    EXPECT_EQ(std::string(c.name), std::string(30, 'a'));
    c.SetQueuedNames(-2, "a", "b", "c");
    EXPECT_EQ(c.queuedCount, 0);
}

// Five characters decide, in upper or lower case: "SEH_" and one of E, F, K, I, P or V, giving 170
// to 175 in that order. What follows is ignored. "SEH_" alone, another letter, or the prefix
// further inside the name gives 0.
TEST(SoundChannelTest, SeCategoriesByPrefixIgnoringCase) {
    struct Case {
        const char* name;
        u32 index;
    } cases[] = {
        {"SEH_E01", 170}, {"seh_f", 171}, {"Seh_k_long", 172}, {"SEH_I", 173}, {"seh_p9", 174}, {"SEH_V", 175},
        {"SEH_", 0},      {"SEH_X01", 0}, {"SE_E01", 0},       {"", 0},        {"xSEH_E", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SeCategoryIndex(c.name), c.index);
    }
    EXPECT_EQ(SeCategoryIndex(nullptr), 0u);
    // 0 is accepted along with 170 to 175, as it is the answer for a name without a category. The
    // refused values include the direct neighbours 169 and 176.
    for (u32 i : {0u, 170u, 171u, 175u}) EXPECT_TRUE(IsSeCategoryIndex(i)) << i;
    for (u32 i : {1u, 11u, 169u, 176u, 255u, 256u, 0xFFFFFFFFu}) EXPECT_FALSE(IsSeCategoryIndex(i)) << i;
}

// Live and base values differ on purpose, such as volume -6000 against base -1500, so a record
// that mixes them up is noticed. The category 172 is one that reading accepts.
SoundChannel FilledChannel() {
    SoundChannel c;
    c.SetName("bgm_title");
    c.SetQueuedNames(3, "q0", "q1", "q2");
    c.enabled = 0;
    c.SetPlayMode(SOUND_PLAY_RANDOM);
    c.SetBase(-1500, -200, 22050, 1);
    c.fadeState = FADE_OUT;
    c.volume = -6000;
    c.pan = 300;
    c.frequency = 11025;
    c.fadeStart = 0x01020304;
    c.fadeDuration = 700;
    c.seCategory = 172;
    c.used[2] = 1;
    return c;
}

// Puts the number together byte by byte, because offsets such as 218 are not multiples of four and
// the record is low byte first on any machine. The top byte is widened before its shift, which
// would otherwise reach the sign bit of an int.
u32 U32At(const u8* p, size_t at) { return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | u32(p[at + 3]) << 24; }
u16 U16At(const u8* p, size_t at) { return u16(p[at] | p[at + 1] << 8); }

TEST(SoundChannelTest, TheRecordKeepsItsByteLayout) {
    const SoundChannel c = FilledChannel();
    u8 bytes[kSoundChannelRecordSize];
    // Filled with something other than 0, so that fields expected to be 0 must really have been
    // written.
    std::memset(bytes, 0xEE, sizeof bytes);
    ASSERT_EQ(WriteSoundChannelRecord(c, bytes, sizeof bytes), 1);
    EXPECT_EQ(U32At(bytes, 0), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "bgm_title");
    // The queued names start at byte 36, 32 bytes apart, so the third is at 100.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 36 + 2 * 32), "q2");
    EXPECT_EQ(U32At(bytes, 196), 0u);
    EXPECT_EQ(U16At(bytes, 200), SOUND_PLAY_RANDOM);
    EXPECT_EQ(U16At(bytes, 202), 3);
    EXPECT_EQ(i32(U32At(bytes, 204)), -1500);
    EXPECT_EQ(i32(U32At(bytes, 208)), -200);
    EXPECT_EQ(U32At(bytes, 212), 22050u);
    // The fade state takes two bytes and the volume follows at 218 without padding, so the record
    // cannot simply be a copy of an aligned struct.
    EXPECT_EQ(U16At(bytes, 216), FADE_OUT);
    EXPECT_EQ(i32(U32At(bytes, 218)), -6000);
    EXPECT_EQ(i32(U32At(bytes, 222)), 300);
    EXPECT_EQ(U32At(bytes, 226), 11025u);
    EXPECT_EQ(U32At(bytes, 230), 0x01020304u);
    EXPECT_EQ(U32At(bytes, 234), 700u);
    EXPECT_EQ(U32At(bytes, 238), 172u);
    EXPECT_EQ(U32At(bytes, 242 + 2 * 4), 1u);

    SoundChannel back;
    // Reads the record back and writes it again. Equal bytes show that nothing is lost on the way,
    // including fields not checked one by one above.
    ASSERT_EQ(ReadSoundChannelRecord(bytes, sizeof bytes, &back), 1);
    u8 again[kSoundChannelRecordSize];
    ASSERT_EQ(WriteSoundChannelRecord(back, again, sizeof again), 1);
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);

    // The game save's part is bytes 4..215 of the record.
    u8 saved[kSoundChannelSaveSize];
    ASSERT_EQ(WriteSoundChannelSave(c, saved, sizeof saved), 1);
    EXPECT_EQ(std::memcmp(saved, bytes + 4, sizeof saved), 0);
    // A buffer one byte too small is refused, for the save part and the whole record.
    EXPECT_EQ(WriteSoundChannelSave(c, saved, sizeof saved - 1), 0);
    EXPECT_EQ(WriteSoundChannelRecord(c, bytes, sizeof bytes - 1), 0);
}

TEST(SoundChannelTest, ReadingTakesOnlyWhatTheTablesHold) {
    u8 bytes[kSoundChannelRecordSize];
    ASSERT_EQ(WriteSoundChannelRecord(FilledChannel(), bytes, sizeof bytes), 1);
    // No terminators, a count past the slots, unknown mode and fade, and a
    // category index that would reach past "$sys".
    std::memset(bytes + 4, 'x', 32);
    std::memset(bytes + 36, 'y', 160);
    bytes[200] = 9;
    bytes[202] = 200;
    bytes[216] = 7;
    bytes[238] = 0x0F;
    bytes[239] = 0x27;  // 9999
    SoundChannel c;
    ASSERT_EQ(ReadSoundChannelRecord(bytes, sizeof bytes, &c), 1);
    // Reading puts the terminator on the last byte of the field, which leaves 31 characters.
    EXPECT_EQ(std::string(c.name), std::string(31, 'x'));
    EXPECT_EQ(std::string(c.queuedNames[4]), std::string(31, 'y'));
    // 200 is lowered to the number of slots, since a larger count would let later picks run past
    // the array. Unknown modes and fades fall back to none.
    EXPECT_EQ(c.queuedCount, kQueuedNameCount);
    EXPECT_EQ(c.playMode, SOUND_PLAY_NONE);
    EXPECT_EQ(c.fadeState, FADE_NONE);
    EXPECT_EQ(c.seCategory, 0u);

    // A setting index in range of "$sys" but not a category is dropped too.
    ASSERT_EQ(WriteSoundChannelRecord(FilledChannel(), bytes, sizeof bytes), 1);
    // The index is stored low byte first, and both bytes are set to turn 172 into 11.
    bytes[238] = 11;
    bytes[239] = 0;
    ASSERT_EQ(ReadSoundChannelRecord(bytes, sizeof bytes, &c), 1);
    EXPECT_EQ(c.seCategory, 0u);

    // Too short: nothing changes.
    SoundChannel kept = FilledChannel();
    // The length is checked before anything is stored, so the channel keeps its old name and base
    // volume.
    EXPECT_EQ(ReadSoundChannelRecord(bytes, sizeof bytes - 1, &kept), 0);
    EXPECT_STREQ(kept.name, "bgm_title");
    EXPECT_EQ(ReadSoundChannelSave(bytes, kSoundChannelSaveSize - 1, &kept), 0);
    EXPECT_EQ(kept.baseVolume, -1500);
}

TEST(SoundChannelTest, TheSystemDataKeepsSettingsButNoSounds) {
    u8 bytes[kSoundChannelRecordSize];
    ASSERT_EQ(WriteSoundChannelRecord(FilledChannel(), bytes, sizeof bytes), 1);
    SoundChannel c;
    ASSERT_EQ(ReadSoundChannelRecord(bytes, sizeof bytes, &c), 1);
    // Called after the record has been read: it drops names, queue and play mode, but leaves the
    // enabled flag and the base values that the record brought in.
    c.ForgetSounds();
    EXPECT_STREQ(c.name, "");
    EXPECT_STREQ(c.queuedNames[0], "");
    EXPECT_EQ(c.playMode, SOUND_PLAY_NONE);
    EXPECT_EQ(c.queuedCount, 0);
    EXPECT_EQ(c.enabled, 0u);
    EXPECT_EQ(c.baseVolume, -1500);
    EXPECT_EQ(c.baseFrequency, 22050u);
}

TEST(SoundChannelTest, AGameSaveChangesOnlyItsPartOfTheRecord) {
    SoundChannel source;
    source.SetName("loop_se");
    source.SetPlayMode(SOUND_PLAY_LOOP);
    source.SetBase(-700, 0, 0, 1);
    u8 saved[kSoundChannelSaveSize];
    ASSERT_EQ(WriteSoundChannelSave(source, saved, sizeof saved), 1);

    SoundChannel live = FilledChannel();
    ASSERT_EQ(ReadSoundChannelSave(saved, sizeof saved, &live), 1);
    EXPECT_STREQ(live.name, "loop_se");
    EXPECT_EQ(live.playMode, SOUND_PLAY_LOOP);
    EXPECT_EQ(live.baseVolume, -700);
    // The filled channel had this at 0. The source never changed its own flag, so the 1 comes from
    // a new channel's default and shows that the flag is part of the save.
    EXPECT_EQ(live.enabled, 1u);
    // Beyond byte 215 the live record stays as it was.
    EXPECT_EQ(live.fadeDuration, 700u);
    EXPECT_EQ(live.seCategory, 172u);
}

}  // namespace
