// The game's sound operations on the whole game object: which channels they
// accept, the effect categories and their switches, the voice in skip mode, and
// the sounds a loaded game starts again.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/media/sound_buffer.h"
#include "game/game_system.h"
#include "host/sound/headless.h"
#include "tests/support/headless_game.h"
#include "tests/support/sound_encoder.h"

namespace {

// Puts a few short sounds into the headless game's folder but does not start the game, so the
// tests based directly on it work on the channel records and the return values. StartedSoundTest
// below builds on it where the buffers themselves matter.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0.2 seconds at 22050 Hz, one channel, makes 4410 samples. The effects and the voice
        // share these bytes, because the tests tell them apart by name and not by content.
        const std::string tone = testsupport::EncodeWav(testsupport::SineTone(440, 0.2, 22050, 1, 0.5), 1, 22050);
        for (const char* se : {"se_a", "se_b", "se_c", "seh_k01"})
            h.Folder().AddFile(std::string("se/") + se + ".wav", tone);
        h.Folder().AddFile("voice/v_001.wav", tone);
        h.Folder().AddFile("mus/bgm01.wav",
                           testsupport::EncodeWav(testsupport::SineTone(220, 1.0, 44100, 2, 0.5), 2, 44100));
    }

    GameSystem& Game() { return h.Game(); }
    SoundChannel& Channel(int n) { return Game().soundChannels[n]; }

    // The tests that expect an applied volume of exactly 0 depend on the full volumes in this
    // system text; a lower setting would shift those numbers.
    testsupport::HeadlessGame h{testsupport::SystemText("Title", "Brand", testsupport::kFullSoundVolumes)};
};

TEST_F(SoundTest, OnlyTheBufferChannelsPlayAndStop) {
    // -1, 6 and 99 lie outside the channels, while 0 is a real record that belongs to the music.
    // The effect calls must refuse it like the others, or an effect could overwrite the music's
    // record.
    for (int channel : {-1, 0, 6, 99}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(Game().PlaySoundChannel(channel, "se_a", 0, 100, SOUND_PLAY_ONCE, 0), 0);
        EXPECT_EQ(Game().StopSoundChannel(channel), 0);
        EXPECT_EQ(Game().PlayRandomSound(channel, "se_a,se_b,se_c", 1), 0);
    }
    // Channel 0 is left out here: it has a record to ask about, and this loop is about numbers
    // that have none.
    for (int channel : {-1, 6}) EXPECT_EQ(Game().IsChannelCategoryOn(channel), 0);
    EXPECT_STREQ(Channel(0).name, "");
    // The channel is valid this time and the file is what is missing. The failed call must leave
    // the record empty, or the channel would claim to hold a sound that was not loaded.
    EXPECT_EQ(Game().PlaySoundChannel(2, "no_such_sound", 0, 100, SOUND_PLAY_ONCE, 0), 0);
    EXPECT_STREQ(Channel(2).name, "");
}

// The category comes from the start of the effect's name, whatever its case, and selects one byte
// of the system variables from 170 to 175. A name that matches no category reports index 0 and
// counts as on.
TEST_F(SoundTest, EffectCategoriesObeyTheirSwitches) {
    struct Case {
        const char* name;
        u32 index;
        int onWhenOff;  // the result with that category's switch at 0
    } cases[] = {
        {"SEH_E1", 170, 0}, {"seh_f", 171, 0},  {"Seh_K01", 172, 0}, {"seh_i", 173, 0},
        {"SEH_P", 174, 0},  {"seh_v2", 175, 0}, {"se_a", 0, 1},      {"seh_x", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All six switches are set to 1 again on each pass, so a result of 0 can come only from
        // the one switch under test. For seh_f with on = 0, byte 171 alone is 0 and the answer is
        // 0; se_a has no switch, so both passes expect 1.
        for (u8 on : {0, 1}) {
            for (int i = 170; i <= 175; ++i) Game().variables.sys[i] = 1;
            if (c.index) Game().variables.sys[c.index] = on;
            // 99 is no expected index, so the check below also proves that the function writes 0
            // for a name without a category.
            u32 index = 99;
            EXPECT_EQ(Game().IsSeCategoryOn(c.name, &index), on ? 1 : c.onWhenOff);
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST_F(SoundTest, AChannelCategoryIsOnlyEverOneOfTheSwitches) {
    Game().variables.sys[172] = 0;
    Channel(3).seCategory = 172;
    EXPECT_EQ(Game().IsChannelCategoryOn(3), 0);
    Game().variables.sys[172] = 1;
    EXPECT_EQ(Game().IsChannelCategoryOn(3), 1);
    // Category 0 means that the channel has none, so there is no switch to ask and the answer is
    // on.
    Channel(3).seCategory = 0;
    EXPECT_EQ(Game().IsChannelCategoryOn(3), 1);

    // Another setting's byte, or one past the bank, never mutes the channel.
    Game().variables.sys[SYS_FINISH_EFFECT] = 0;
    // This byte is 0, so a lookup that took any index as a switch would report the channel as off.
    Channel(4).seCategory = SYS_FINISH_EFFECT;
    EXPECT_EQ(Game().IsChannelCategoryOn(4), 1);
    // An index this large must be turned away before the variables are read, since it lies beyond
    // their end.
    Channel(4).seCategory = 5000;
    EXPECT_EQ(Game().IsChannelCategoryOn(4), 1);
}

TEST_F(SoundTest, InSkipModeAVoiceIsOnlyRecorded) {
    Game().messageText.skipMode = 1;
    // Cleared so that the check after PlayVoice can show that skip mode leaves it alone. A voice
    // played outside skip mode sets it to 1, as the ducking test below expects.
    Game().script.queueBStarted = 0;
    // The call succeeds although nothing is heard: the file is found, and channel 1 takes its name
    // and play mode.
    EXPECT_EQ(Game().PlayVoice("v_001", 0, 0), 1);
    EXPECT_STREQ(Channel(1).name, "v_001");
    EXPECT_EQ(Channel(1).playMode, SOUND_PLAY_ONCE);
    EXPECT_EQ(Game().script.queueBStarted, 0u);
    // Even in skip mode the file has to exist. A failed request keeps the record of the voice
    // before it.
    EXPECT_EQ(Game().PlayVoice("no_such_voice", 0, 0), 0);
    EXPECT_STREQ(Channel(1).name, "v_001");
    // Stopping works on the record too, so it succeeds and clears name and mode with no sound
    // running.
    EXPECT_EQ(Game().StopVoice(), 1);
    EXPECT_STREQ(Channel(1).name, "");
    EXPECT_EQ(Channel(1).playMode, SOUND_PLAY_NONE);
}

TEST_F(SoundTest, ALoadedGameRestartsLoopsRandomRepeatsAndMusic) {
    // These local records play the part of the channels read from a save. Each gets a different
    // play mode, because the mode decides whether its sound starts again.
    SoundChannel saved[kSoundChannelCount];
    saved[0].SetName("bgm01");
    saved[0].SetPlayMode(SOUND_PLAY_MUSIC);
    saved[1].SetName("v_001");
    saved[1].SetPlayMode(SOUND_PLAY_ONCE);
    saved[2].SetName("se_a");
    saved[2].SetPlayMode(SOUND_PLAY_LOOP);
    // The random list is saved apart from the name that was playing, se_b. Both must be filled in,
    // as the list is what the repeat draws from later.
    saved[3].SetQueuedNames(3, "se_a", "se_b", "se_c");
    saved[3].SetName("se_b");
    saved[3].SetPlayMode(SOUND_PLAY_RANDOM);
    saved[4].SetName("se_c");
    saved[4].SetPlayMode(SOUND_PLAY_ONCE);
    // The saved base of -4000 differs from the live -700 set below, so the final check shows which
    // of the two survived.
    saved[2].SetBase(-4000, 0, 0, 1);

    // What plays now stops; the live records keep their flags and base volumes.
    Game().PlaySoundChannel(5, "se_a", 0, 100, SOUND_PLAY_LOOP, 1);
    // The base volume and the enabled flag are given values that a plain copy of the saved record
    // would overwrite.
    Channel(2).SetBase(-700, 0, 0, 1);
    Channel(4).enabled = 0;
    ASSERT_EQ(Game().RestartSavedSounds(saved), 1);

    EXPECT_STREQ(Channel(0).name, "bgm01");
    EXPECT_EQ(Channel(0).playMode, SOUND_PLAY_MUSIC);
    // A voice is not repeated, nor an effect played once.
    EXPECT_STREQ(Channel(1).name, "");
    EXPECT_STREQ(Channel(4).name, "");
    // Channel 5 was looping before the load and has no saved sound, so an empty name proves that
    // the running sounds were stopped first.
    EXPECT_STREQ(Channel(5).name, "");
    EXPECT_STREQ(Channel(2).name, "se_a");
    EXPECT_EQ(Channel(2).playMode, SOUND_PLAY_LOOP);
    EXPECT_EQ(Channel(2).baseVolume, -700);
    EXPECT_EQ(Channel(4).enabled, 0u);
    EXPECT_EQ(Channel(3).queuedCount, 3);
    EXPECT_STREQ(Channel(3).queuedNames[2], "se_c");
    EXPECT_EQ(Channel(3).playMode, SOUND_PLAY_RANDOM);
    // Which of the three names comes first is left to the random choice, so the check asks only
    // that there is one.
    EXPECT_NE(std::string(Channel(3).name), "");
}

// The game started, so its sound manager has the headless device.
class StartedSoundTest : public SoundTest {
protected:
    // The sounds and the start script are in the folder before Start. A file added after it needs
    // RecheckFiles, as the muted voice test shows.
    void SetUp() override {
        SoundTest::SetUp();
        // A voice of silence, one second long, and effects short enough to end within a frame or two.
        h.Folder().AddFile("voice/quiet.wav", testsupport::EncodeWav(std::vector<i16>(22050, 0), 1, 22050));
        // 0.03 seconds at 22050 Hz is about 661 samples, shorter than one frame of the headless
        // game, so a blip has run out by the time the next frame looks at it.
        const std::string blip = testsupport::EncodeWav(testsupport::SineTone(880, 0.03, 22050, 1, 0.5), 1, 22050);
        for (const char* se : {"blip_a", "blip_b", "blip_c"})
            h.Folder().AddFile(std::string("se/") + se + ".wav", blip);
        ASSERT_TRUE(h.AddIdleStartScript());
        ASSERT_EQ(h.Start(), 1);
    }

    // Buffers count from the voice at 0, so a channel's buffer is its number less one: channel 3
    // plays in buffer 2. Volumes are in hundredths of a decibel, with 0 as full volume.
    i32 Applied(int buffer) { return Game().soundManager.Buffer(buffer)->appliedVolume; }
    // Music has no numbered buffer; its volume is read from the streamer's own one.
    i32 MusicApplied() { return Game().soundManager.Streamer().buffer.appliedVolume; }
};

TEST_F(StartedSoundTest, TheSameMusicIsNotRestartedUntilItHasFadedOut) {
    ASSERT_EQ(Game().PlayBgm("bgm01", 0, 100), 1);
    // Names are compared without regard to case. The 0 means that nothing was started, not that
    // the music is missing.
    EXPECT_EQ(Game().PlayBgm("BGM01", 0, 100), 0);
    EXPECT_STREQ(Channel(0).name, "bgm01");
    h.RunFrames(2);
    // Fading out, it is still heard: asking again changes nothing.
    ASSERT_EQ(Game().FadeOutBgm(200), 1);
    // Two frames are well short of the 200 ms fade, so the music is still on its way down when it
    // is asked for again.
    h.RunFrames(2);
    EXPECT_EQ(Game().PlayBgm("bgm01", 0, 100), 0);
    EXPECT_EQ(Channel(0).fadeState, FADE_OUT);
    // Ten more frames carry the fade past its 200 ms.
    h.RunFrames(10);
    EXPECT_EQ(MusicApplied(), kSilentMillibel);
    EXPECT_STREQ(Channel(0).name, "bgm01");
    // Faded out to its end the music keeps its name but is silent: it may start again.
    EXPECT_EQ(Game().PlayBgm("bgm01", 0, 100), 1);
    // The new start has no fade-in, so full volume applies at once and nothing of the old fade's
    // silence is left.
    EXPECT_EQ(MusicApplied(), 0);
    EXPECT_EQ(Channel(0).fadeState, FADE_NONE);
}

TEST_F(StartedSoundTest, MusicFadesInFromSilenceWhateverItsPercentage) {
    ASSERT_EQ(Game().PlayBgm("bgm01", 1000, 50), 1);
    // The call only requests the fade and sets a starting volume. The next frame turns the request
    // into a running fade, which is why the silent level shows up one frame later.
    EXPECT_EQ(MusicApplied(), kFadeStartMillibel);
    EXPECT_EQ(Channel(0).fadeState, FADE_IN_REQUESTED);
    ASSERT_EQ(h.NextFrame(), 1);
    EXPECT_EQ(MusicApplied(), kSilentMillibel);
    // Taken after the frame that began the fade, so that elapsed counts from the same moment as
    // the game's own fade clock.
    const u32 start = Game().frameTime;
    i32 last = kSilentMillibel;
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(h.NextFrame(), 1);
        const u32 elapsed = Game().frameTime - start;
        // The volume rises in a straight line from -10000 to 0 over 1000 ms: at 250 ms it is 2500
        // - 10000 = -7500, at 500 ms it is -5000. The product is cut to an integer before the
        // subtraction, and the order matters for an exact match.
        const i32 expected = elapsed >= 1000 ? 0 : i32(10000.0 * (elapsed / 1000.0)) - 10000;
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(MusicApplied(), expected);
        EXPECT_GE(MusicApplied(), last);
        last = MusicApplied();
    }
    // Forty frames last longer than the fade. It ends at 0, although the music was asked for at 50
    // percent.
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Channel(0).fadeState, FADE_NONE);
}

TEST_F(StartedSoundTest, AnEffectWhoseCategoryIsOffPlaysSilently) {
    Game().variables.sys[172] = 0;
    // The call still succeeds and the buffer still runs. The category takes away the volume, not
    // the sound, so a loop keeps its place on the channel.
    ASSERT_EQ(Game().PlaySoundChannel(3, "seh_k01", 0, 100, SOUND_PLAY_LOOP, 0), 1);
    EXPECT_EQ(Channel(3).seCategory, 172u);
    EXPECT_EQ(Applied(2), kSilentMillibel);
    EXPECT_EQ(Game().soundManager.IsBufferIdle(2), 0);
    // The volume is worked out again as frames pass, so silence right after the call would not
    // prove that it stays.
    h.RunFrames(3);
    EXPECT_EQ(Applied(2), kSilentMillibel);
    // Channel 2 has no categories.
    ASSERT_EQ(Game().PlaySoundChannel(2, "seh_k01", 0, 100, SOUND_PLAY_ONCE, 0), 1);
    // The same name that had category 172 on channel 3 gets 0 here, and so it is heard although
    // that switch is still off.
    EXPECT_EQ(Channel(2).seCategory, 0u);
    EXPECT_EQ(Applied(1), 0);
    // A muted channel plays at silence too.
    Channel(4).enabled = 0;
    ASSERT_EQ(Game().PlaySoundChannel(4, "se_a", 0, 100, SOUND_PLAY_ONCE, 0), 1);
    EXPECT_EQ(Applied(3), kSilentMillibel);
}

TEST_F(StartedSoundTest, EffectsAreHeldAtTheirDucksWhileAVoiceSpeaks) {
    Channel(2).SetBase(-500, 0, 0, 1);
    Channel(3).SetBase(-800, 0, 0, 1);
    // Duck 0 belongs to channel 2 and duck 1 to channel 3. The second is given a volume but
    // switched off, which shows that the volume alone has no effect.
    Game().voiceDucks[0].volume = -3000;
    Game().voiceDucks[0].SetEnabled(1);
    Game().voiceDucks[1].volume = -2000;
    Game().voiceDucks[1].SetEnabled(0);
    // The fade-in and the percentage give way to the base every frame.
    ASSERT_EQ(Game().PlaySoundChannel(2, "se_a", 1000, 100, SOUND_PLAY_LOOP, 0), 1);
    ASSERT_EQ(Game().PlaySoundChannel(3, "se_b", 0, 50, SOUND_PLAY_LOOP, 0), 1);
    // One frame is enough to replace the starting volumes: channel 2 stands at -500 in spite of
    // its 1000 ms fade-in, channel 3 at -800 in spite of its 50 percent.
    ASSERT_EQ(h.NextFrame(), 1);
    EXPECT_EQ(Applied(1), -500);
    EXPECT_EQ(Applied(2), -800);

    Game().script.queueBStarted = 0;
    ASSERT_EQ(Game().PlayVoice("quiet", 0, 0), 1);
    EXPECT_EQ(Game().script.queueBStarted, 1u);
    ASSERT_EQ(h.NextFrame(), 1);
    EXPECT_EQ(Applied(1), -3000);
    EXPECT_EQ(Applied(2), -800);  // its duck is off

    // The voice ends within its second; the next frame brings the base back.
    int frames = 0;
    // The limit of 60 frames makes a voice that does not end fail the test instead of hanging it.
    while (!Game().soundManager.IsBufferIdle(0) && frames < 60) {
        ASSERT_EQ(h.NextFrame(), 1);
        ++frames;
    }
    // A silent voice must still last its full second. More than 20 frames shows that the buffer
    // really ran and was not idle from the start.
    EXPECT_GT(frames, 20);
    ASSERT_LT(frames, 60);
    ASSERT_EQ(h.NextFrame(), 1);
    EXPECT_EQ(Applied(1), -500);
}

TEST_F(StartedSoundTest, AMutedVoiceLoadsButIsNotHeard) {
    Channel(1).enabled = 0;
    ASSERT_EQ(Game().PlayVoice("v_001", 0, 0), 1);
    EXPECT_STREQ(Channel(1).name, "v_001");
    // A muted voice is recorded but its buffer stays idle, unlike a muted effect, which runs at
    // silence. No ducking should follow from a voice that does not run.
    EXPECT_EQ(Game().soundManager.IsBufferIdle(0), 1);
    // A system voice is heard all the same.
    h.Folder().AddFile("sse/sys_v.wav", h.Folder().ReadFile("voice/v_001.wav"));
    // The file was added after the game had started, so the locator has to look at the folder
    // again before the name is asked for.
    Game().locator.RecheckFiles();
    ASSERT_EQ(Game().PlayVoice("sys_v", 1, 0), 1);
    EXPECT_EQ(Game().soundManager.IsBufferIdle(0), 0);
}

TEST_F(StartedSoundTest, RandomRepeatPlaysTheNextNameWhenOneEnds) {
    ASSERT_EQ(Game().PlayRandomSound(2, "blip_a,blip_b,blip_c", 1), 1);
    std::vector<std::string> played = {Channel(2).name};
    for (int frame = 0; frame < 60; ++frame) {
        ASSERT_EQ(h.NextFrame(), 1);
        // A new start is noticed only by a change of name. The same name at the end of one round
        // and the start of the next would be missed, and the groups of three below would slip out
        // of step.
        if (played.back() != Channel(2).name) played.push_back(Channel(2).name);
    }
    ASSERT_GE(played.size(), 9u);
    // Names are checked in complete rounds of three, and an unfinished round at the end is passed
    // over: with 10 names, i takes 0, 3 and 6.
    for (size_t i = 0; i + 3 <= played.size(); i += 3) {
        const std::set<std::string> round(played.begin() + long(i), played.begin() + long(i) + 3);
        EXPECT_EQ(round.size(), 3u) << "round from " << i;
    }
    EXPECT_EQ(Channel(2).playMode, SOUND_PLAY_RANDOM);
    ASSERT_EQ(Game().StopSoundChannel(2), 1);
    EXPECT_EQ(Game().soundManager.IsBufferIdle(1), 1);
}

TEST_F(StartedSoundTest, ARandomListOfOneNameRepeatsIt) {
    ASSERT_EQ(Game().PlayRandomSound(2, "blip_a", 1), 1);
    // The blip lasts less than a frame: still playing after every frame, it was started again.
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_EQ(h.NextFrame(), 1);
        // With a single name there is no change to watch for, so the running buffer is the only
        // sign of the repeat.
        EXPECT_EQ(Game().soundManager.IsBufferIdle(1), 0) << frame;
        EXPECT_STREQ(Channel(2).name, "blip_a");
    }
}

}  // namespace
