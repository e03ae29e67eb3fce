// The game's sound operations on the whole game object: which channels they
// accept, the effect categories and their switches, the voice in skip mode, and
// the sounds a loaded game starts again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_system.h"
#include "tests/support/headless_game.h"
#include "tests/support/sound_encoder.h"

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string tone = testsupport::EncodeWav(testsupport::SineTone(440, 0.2, 22050, 1, 0.5), 1, 22050);
        for (const char* se : {"se_a", "se_b", "se_c", "seh_k01"})
            h.Folder().AddFile(std::string("se/") + se + ".wav", tone);
        h.Folder().AddFile("voice/v_001.wav", tone);
        h.Folder().AddFile("mus/bgm01.wav",
                           testsupport::EncodeWav(testsupport::SineTone(220, 1.0, 44100, 2, 0.5), 2, 44100));
    }

    GameSystem& Game() { return h.Game(); }
    SoundChannel& Channel(int n) { return Game().soundChannels[n]; }

    testsupport::HeadlessGame h;
};

TEST_F(SoundTest, OnlyTheBufferChannelsPlayAndStop) {
    for (int channel : {-1, 0, 6, 99}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(Game().PlaySoundChannel(channel, "se_a", 0, 100, SOUND_PLAY_ONCE, 0), 0);
        EXPECT_EQ(Game().StopSoundChannel(channel), 0);
        EXPECT_EQ(Game().PlayRandomSound(channel, "se_a,se_b,se_c", 1), 0);
    }
    for (int channel : {-1, 6}) EXPECT_EQ(Game().IsChannelCategoryOn(channel), 0);
    EXPECT_STREQ(Channel(0).name, "");
    EXPECT_EQ(Game().PlaySoundChannel(2, "no_such_sound", 0, 100, SOUND_PLAY_ONCE, 0), 0);
    EXPECT_STREQ(Channel(2).name, "");
}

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
        for (u8 on : {0, 1}) {
            for (int i = 170; i <= 175; ++i) Game().variables.sys[i] = 1;
            if (c.index) Game().variables.sys[c.index] = on;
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
    Channel(3).seCategory = 0;
    EXPECT_EQ(Game().IsChannelCategoryOn(3), 1);

    // Another setting's byte, or one past the bank, never mutes the channel.
    Game().variables.sys[SYS_FINISH_EFFECT] = 0;
    Channel(4).seCategory = SYS_FINISH_EFFECT;
    EXPECT_EQ(Game().IsChannelCategoryOn(4), 1);
    Channel(4).seCategory = 5000;
    EXPECT_EQ(Game().IsChannelCategoryOn(4), 1);
}

TEST_F(SoundTest, InSkipModeAVoiceIsOnlyRecorded) {
    Game().messageText.skipMode = 1;
    Game().script.queueBStarted = 0;
    EXPECT_EQ(Game().PlayVoice("v_001", 0, 0), 1);
    EXPECT_STREQ(Channel(1).name, "v_001");
    EXPECT_EQ(Channel(1).playMode, SOUND_PLAY_ONCE);
    EXPECT_EQ(Game().script.queueBStarted, 0u);
    EXPECT_EQ(Game().PlayVoice("no_such_voice", 0, 0), 0);
    EXPECT_STREQ(Channel(1).name, "v_001");
    EXPECT_EQ(Game().StopVoice(), 1);
    EXPECT_STREQ(Channel(1).name, "");
    EXPECT_EQ(Channel(1).playMode, SOUND_PLAY_NONE);
}

TEST_F(SoundTest, ALoadedGameRestartsLoopsRandomRepeatsAndMusic) {
    SoundChannel saved[kSoundChannelCount];
    saved[0].SetName("bgm01");
    saved[0].SetPlayMode(SOUND_PLAY_MUSIC);
    saved[1].SetName("v_001");
    saved[1].SetPlayMode(SOUND_PLAY_ONCE);
    saved[2].SetName("se_a");
    saved[2].SetPlayMode(SOUND_PLAY_LOOP);
    saved[3].SetQueuedNames(3, "se_a", "se_b", "se_c");
    saved[3].SetName("se_b");
    saved[3].SetPlayMode(SOUND_PLAY_RANDOM);
    saved[4].SetName("se_c");
    saved[4].SetPlayMode(SOUND_PLAY_ONCE);
    saved[2].SetBase(-4000, 0, 0, 1);

    // What plays now stops; the live records keep their flags and base volumes.
    Game().PlaySoundChannel(5, "se_a", 0, 100, SOUND_PLAY_LOOP, 1);
    Channel(2).SetBase(-700, 0, 0, 1);
    Channel(4).enabled = 0;
    ASSERT_EQ(Game().RestartSavedSounds(saved), 1);

    EXPECT_STREQ(Channel(0).name, "bgm01");
    EXPECT_EQ(Channel(0).playMode, SOUND_PLAY_MUSIC);
    // A voice is not repeated, nor an effect played once.
    EXPECT_STREQ(Channel(1).name, "");
    EXPECT_STREQ(Channel(4).name, "");
    EXPECT_STREQ(Channel(5).name, "");
    EXPECT_STREQ(Channel(2).name, "se_a");
    EXPECT_EQ(Channel(2).playMode, SOUND_PLAY_LOOP);
    EXPECT_EQ(Channel(2).baseVolume, -700);
    EXPECT_EQ(Channel(4).enabled, 0u);
    EXPECT_EQ(Channel(3).queuedCount, 3);
    EXPECT_STREQ(Channel(3).queuedNames[2], "se_c");
    EXPECT_EQ(Channel(3).playMode, SOUND_PLAY_RANDOM);
    EXPECT_NE(std::string(Channel(3).name), "");
}

}  // namespace
