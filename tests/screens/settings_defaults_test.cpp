// The settings defaults the start-up takes from section SYSTEM of "_system".
#include <gtest/gtest.h>

#include <string>

#include "game/game_system.h"
#include "tests/support/headless_game.h"

namespace {

// A "_system" with a SYSTEM section after the usual GAMESYSTEM one.
std::string WithSettings(const std::string& lines) {
    // The lines land between the size settings and SystemText's closing "[END]" header, so each
    // must end in a line break, or the header would run on from the last value.
    return testsupport::SystemText("Title", "Brand", "[SYSTEM]\r\n" + lines);
}

TEST(SettingsDefaultsTest, EachKeyGoesToItsSetting) {
    const struct {
        const char* key;
        int index;
    } keys[] = {
        {"SYS_DEF_GRAPHIC", SYS_GRAPHIC},
        {"SYS_DEF_R_CLICK", SYS_RCLICK},
        {"SYS_DEF_BWHEEL", SYS_BWHEEL},
        {"SYS_DEF_TEXTSPEED", SYS_TEXTSPEED},
        {"SYS_DEF_AUTOSPEED", SYS_AUTOSPEED},
        {"SYS_DEF_VULGAR_WORD", SYS_VULGAR_WORD},
        {"SYS_DEF_SKIP", SYS_SKIP},
        {"SYS_DEF_S_SKIP", SYS_SKIP_S_STOP},
        {"SYS_DEF_E_SKIP", SYS_SKIP_E_STOP},
        {"SYS_DEF_H_SKIP", SYS_SKIP_H_STOP},
        {"SYS_DEF_V_SKIP", SYS_SKIP_V_STOP},
        {"SYS_DEF_FINISH_EFFECT", SYS_FINISH_EFFECT},
        {"SYS_DEF_VOICE_CUT", SYS_VOICE_CUT},
        {"SYS_DEF_AUTO_VOICE_CUT", SYS_AUTO_VOICE_CUT},
        {"SYS_DEF_READ_TEXT_COLOR", SYS_READ_TEXT_COLOR},
        {"SYS_DEF_SELECT_EFFECT", SYS_SELECT_EFFECT},
        {"SYS_DEF_WINDOW_BASE_DRAW", SYS_WINDOW_BASE_DRAW},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        // A fresh game for each key, with that key alone in SYSTEM, so a 3 found at its index
        // cannot have come from another row of the table.
        testsupport::HeadlessGame h(WithSettings(std::string(k.key) + "=3\r\n"));
        ASSERT_TRUE(h.AddIdleStartScript());
        // The idle script has to be in the folder before Start. A failed ASSERT leaves the whole
        // test, so the keys after it go unchecked.
        ASSERT_EQ(h.Start(), 1);
        EXPECT_EQ(h.Game().variables.sys[k.index], 3);
    }
}

TEST(SettingsDefaultsTest, WindowStatAndMessageConfirmationsByField) {
    const struct {
        const char* name;
        const char* lines;
        // Eight hex digits make four bytes, first pair first: A1B2C3D4 must arrive as 0xA1, 0xB2,
        // 0xC3, 0xD4. Without the key 11223344 is expected, not zeros.
        u8 stat[4];
        // Fields left out are expected as 0, so "1,0" gives 1, 0, 0, 0; the volumes differ, where
        // a missing field repeats its neighbour.
        u8 confirm[4];
    } cases[] = {
        {"missing", "", {0x11, 0x22, 0x33, 0x44}, {0, 0, 0, 0}},
        {"given",
         "SYS_DEF_WINDOW_STAT=A1B2C3D4\r\nSYS_DEF_MES_CONFIRM=1,0\r\n",
         {0xA1, 0xB2, 0xC3, 0xD4},
         {1, 0, 0, 0}},
        {"four switches", "SYS_DEF_MES_CONFIRM=1,1,0,1\r\n", {0x11, 0x22, 0x33, 0x44}, {1, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessGame h(WithSettings(c.lines));
        ASSERT_TRUE(h.AddIdleStartScript());
        ASSERT_EQ(h.Start(), 1);
        const u8* sys = h.Game().variables.sys;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(sys[SYS_WINDOW_STAT + i], c.stat[i]) << i;
            EXPECT_EQ(sys[SYS_MES_CONFIRM + i], c.confirm[i]) << i;
        }
        EXPECT_EQ(sys[SYS_SAVE_ALLOWED], 1);
        // No case has a key for these six bytes or for saving: the 1s must come with any
        // configuration, whichever of the two keys it gives.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(sys[SYS_SOUND_HSE + i], 1) << i;
    }
}

// Without "_system" the cleared store stays, saving allowed.
TEST(SettingsDefaultsTest, WithoutTheConfigurationOnlySavingIsAllowed) {
    testsupport::HeadlessGame h("");
    ASSERT_TRUE(h.AddIdleStartScript());
    ASSERT_EQ(h.Start(), 1);
    const u8* sys = h.Game().variables.sys;
    EXPECT_EQ(sys[SYS_SAVE_ALLOWED], 1);
    EXPECT_EQ(sys[SYS_GRAPHIC], 0);
    // With a configuration that merely lacks the key this byte would be 0x11, and the sound byte
    // below 1; the zeros show that those defaults come from reading "_system", not from the start
    // itself.
    EXPECT_EQ(sys[SYS_WINDOW_STAT], 0);
    EXPECT_EQ(sys[SYS_SOUND_HSE], 0);
}

// The four volumes: music, voice, and two groups of effect channels; a missing
// field keeps the one before it, a missing key is silence.
TEST(SettingsDefaultsTest, SoundVolumesGoToTheirChannelsAndDucks) {
    const struct {
        const char* name;
        const char* lines;
        u8 percent[4];
    } cases[] = {
        {"missing", "", {0, 0, 0, 0}},
        {"music and voice", "SYS_DEF_SOUND_VOLUME=100,80\r\n", {100, 80, 80, 80}},
        {"all four", "SYS_DEF_SOUND_VOLUME=90,70,50,30\r\n", {90, 70, 50, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessGame h(WithSettings(c.lines));
        ASSERT_TRUE(h.AddIdleStartScript());
        ASSERT_EQ(h.Start(), 1);
        GameSystem& game = h.Game();
        // $sys keeps the plain percentages. For "100,80" the third takes the second's 80 and the
        // fourth takes the third's, giving 100, 80, 80, 80.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(game.variables.sys[SYS_VOLUME_MUSIC + i], c.percent[i]) << i;
        // Channel by channel: music, voice, effects A (with the system sounds), effects B.
        const int group[kSoundChannelCount] = {0, 1, 2, 3, 3, 2};
        // The group table turns a channel into an index of percent: with 90,70,50,30 channels 2
        // and 5 expect 50, channels 3 and 4 expect 30. Should the channel count grow past six, the
        // new entries would be 0 and expect the music volume.
        for (int channel = 0; channel < kSoundChannelCount; ++channel)
            EXPECT_EQ(game.soundChannels[channel].baseVolume, PercentToMillibel(c.percent[group[channel]]))
                << "channel " << channel;
        // The first duck is off but still takes the third percentage; the other two are on with 30
        // and 0 percent whatever the configuration says.
        EXPECT_EQ(game.voiceDucks[0].enabled, 0u);
        EXPECT_EQ(game.voiceDucks[0].volume, PercentToMillibel(c.percent[2]));
        EXPECT_EQ(game.voiceDucks[1].enabled, 1u);
        EXPECT_EQ(game.voiceDucks[1].volume, PercentToMillibel(30));
        EXPECT_EQ(game.voiceDucks[2].enabled, 1u);
        EXPECT_EQ(game.voiceDucks[2].volume, PercentToMillibel(0));
    }
}

// The speeds the configuration gives are the message text's from the first
// start; without them the message text's own stand in "$sys".
TEST(SettingsDefaultsTest, TextAndAutoSpeedsReachTheMessageText) {
    {
        // Two different values, so that speeds swapped on the way would show.
        testsupport::HeadlessGame h(WithSettings("SYS_DEF_TEXTSPEED=7\r\nSYS_DEF_AUTOSPEED=4\r\n"));
        ASSERT_TRUE(h.AddIdleStartScript());
        ASSERT_EQ(h.Start(), 1);
        EXPECT_EQ(h.Game().messageText.textSpeed, 7);
        EXPECT_EQ(h.Game().messageText.autoSpeed, 4);
    }
    testsupport::HeadlessGame h(WithSettings(""));
    ASSERT_TRUE(h.AddIdleStartScript());
    ASSERT_EQ(h.Start(), 1);
    const GameSystem& game = h.Game();
    // The two sides are compared with each other and not with a number, so the message text's own
    // default speeds can change without touching this test.
    EXPECT_EQ(game.variables.sys[SYS_TEXTSPEED], game.messageText.textSpeed);
    EXPECT_EQ(game.variables.sys[SYS_AUTOSPEED], game.messageText.autoSpeed);
}

}  // namespace
