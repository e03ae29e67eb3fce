// Script waits: what ends each kind, with and without a click, and how the
// game frame runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_system.h"
#include "tests/support/headless_game.h"
#include "tests/support/sound_encoder.h"

namespace {

// Each test gets a freshly started game whose silent sounds can hold a wait without being heard.
// Nothing here runs game frames: the tests call WaitFrame or RunAutoAdvance themselves and pass in
// the time, so a step happens exactly at the millisecond it names.
class WaitKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A second of silence, long enough to hold its buffer for every step below.
        const std::string quiet = testsupport::EncodeWav(std::vector<i16>(22050, 0), 1, 22050);
        h.Folder().AddFile("voice/quiet.wav", quiet);
        h.Folder().AddFile("se/quiet.wav", quiet);
        // 88200 samples over 2 channels at 44100 Hz also make one second.
        h.Folder().AddFile("mus/bgm01.wav", testsupport::EncodeWav(std::vector<i16>(88200, 0), 2, 44100));
        ASSERT_TRUE(h.AddIdleStartScript());
        ASSERT_EQ(h.Start(), 1);
        // StartWait counts from frameTime, and WaitFrame does not move it. Every wait started at
        // this value begins at 1000, so a 500 ms wait ends at 1500.
        Game().frameTime = 1000;
    }

    GameSystem& Game() { return h.Game(); }

    testsupport::HeadlessGame h{testsupport::SystemText("Title", "Brand", testsupport::kFullSoundVolumes)};
};

// What holds a wait while the steps run.
enum Holding { NOTHING, VOICE, EFFECTS, MOVIE, MUSIC };

TEST_F(WaitKindsTest, EachKindEndsOnItsConditionAndOnAClickWhereItMay) {
    struct Step {
        u32 now;
        int click;
        // 1 while the wait still holds, 0 on the call that ends it.
        int pending;  // WaitFrame's result
    };
    struct Case {
        const char* what;
        // The parameter is a length in milliseconds for the time kinds; the other kinds here pass
        // 0.
        u32 kind, parameter;
        Holding holding;
        // A list may finish with the wait still pending, as in the music case that ignores its
        // click. The next StartWait then simply replaces it.
        std::vector<Step> steps;
    } cases[] = {
        {"time", WAIT_TIME, 500, NOTHING, {{1000, 0, 1}, {1499, 0, 1}, {1500, 0, 0}}},
        {"time, clicked", WAIT_TIME, 500, NOTHING, {{1200, 1, 0}}},
        {"time without skip", WAIT_TIME_NOSKIP, 500, NOTHING, {{1001, 1, 1}, {1499, 1, 1}, {1500, 0, 0}}},
        {"music time without music ends on a click", WAIT_MUSIC_TIME, 3000, NOTHING, {{90000, 0, 1}, {90001, 1, 0}}},
        {"music time with music is not clicked away", WAIT_MUSIC_TIME, 3000, MUSIC, {{1100, 1, 1}, {1200, 0, 1}}},
        {"music time already played", WAIT_MUSIC_TIME, 0, MUSIC, {{1000, 0, 0}}},
        {"voice buffer idle", WAIT_BUFFER0, 0, NOTHING, {{1000, 0, 0}}},
        {"voice buffer playing", WAIT_BUFFER0, 0, VOICE, {{1000, 0, 1}, {5000, 0, 1}, {5001, 1, 0}}},
        {"effect buffer 1 playing", WAIT_BUFFER1, 0, EFFECTS, {{1000, 0, 1}, {1001, 1, 0}}},
        {"effect buffer 2 playing", WAIT_BUFFER2, 0, EFFECTS, {{1000, 0, 1}, {1001, 1, 0}}},
        {"effect buffer 3 playing", WAIT_BUFFER3, 0, EFFECTS, {{1000, 0, 1}, {1001, 1, 0}}},
        {"effect buffer 1 while only the voice plays", WAIT_BUFFER1, 0, VOICE, {{1000, 0, 0}}},
        {"no movie", WAIT_MOVIE, 0, NOTHING, {{1000, 0, 0}}},
        {"movie playing", WAIT_MOVIE, 0, MOVIE, {{1000, 0, 1}, {9000, 0, 1}, {9001, 1, 0}}},
        {"no movie, without skip", WAIT_MOVIE_NOSKIP, 0, NOTHING, {{1000, 0, 0}}},
        {"movie playing, without skip", WAIT_MOVIE_NOSKIP, 0, MOVIE, {{1000, 1, 1}, {9000, 1, 1}}},
        {"click", WAIT_CLICK, 0, NOTHING, {{1000, 0, 1}, {99999, 0, 1}, {99999, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one game, so whatever the last one left playing has to stop first. A
        // voice left over would keep the "voice buffer idle" case pending.
        Game().StopVoice();
        for (int channel = 2; channel <= 4; ++channel) Game().StopSoundChannel(channel);
        Game().StopBgm();
        Game().graphicsManager.movieSlots[0].Release();
        switch (c.holding) {
            case NOTHING: break;
            case VOICE: ASSERT_EQ(Game().PlayVoice("quiet", 0, 0), 1); break;
            case EFFECTS:
                // All three effect channels loop, so none of the buffer waits can end because its
                // sound ran out.
                for (int channel = 2; channel <= 4; ++channel)
                    ASSERT_EQ(Game().PlaySoundChannel(channel, "quiet", 0, 100, SOUND_PLAY_LOOP, 0), 1);
                break;
            case MOVIE:
                ASSERT_EQ(Game().graphicsManager.movieSlots[0].Open(nullptr, "op.mpg"), 1);
                ASSERT_EQ(Game().graphicsManager.movieSlots[0].Play(0, 0), 1);
                break;
            case MUSIC: ASSERT_EQ(Game().PlayBgm("bgm01", 0, 100), 1); break;
        }
        // The previous case leaves MODE_WAIT behind. Setting another mode first makes the check
        // below prove that StartWait switched it.
        Game().gameMode = MODE_MESSAGE;
        ASSERT_EQ(Game().StartWait(c.kind, c.parameter), 1);
        EXPECT_EQ(Game().gameMode, MODE_WAIT);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.now);
            // Cleared before every step, so a 1 afterwards can only come from this WaitFrame call.
            Game().script.runFlag = 0;
            EXPECT_EQ(Game().WaitFrame(step.now, step.click), step.pending);
            // A script wait that ends lets the script go on.
            EXPECT_EQ(Game().script.runFlag, step.pending ? 0u : 1u);
            EXPECT_EQ(Game().waitManager.kind, step.pending ? c.kind : u32(WAIT_NONE));
        }
        // Ending a wait sets runFlag but leaves the mode alone, so MODE_WAIT stands even after the
        // last step gave 0.
        EXPECT_EQ(Game().gameMode, MODE_WAIT);
    }
    // Time is measured across the clock's wrap.
    Game().frameTime = 0xFFFFFF00u;
    // The end is 0xFFFFFF00 + 0x200, which wraps to 0x100. At 0xFF only 0x1FF ms have passed, so
    // the wait holds; at 0x100 it is exactly 0x200 and ends. Comparing now against a computed end
    // time would fail here, while unsigned subtraction of the start does not.
    Game().StartWait(WAIT_TIME_NOSKIP, 0x200);
    EXPECT_EQ(Game().WaitFrame(0xFFFFFFFFu, 0), 1);
    EXPECT_EQ(Game().WaitFrame(0xFFu, 0), 1);
    EXPECT_EQ(Game().WaitFrame(0x100u, 0), 0);
}

TEST_F(WaitKindsTest, ASoundOrMovieWaitEndsWhenItsSoundOrMovieDoes) {
    ASSERT_EQ(Game().PlaySoundChannel(3, "quiet", 0, 100, SOUND_PLAY_LOOP, 0), 1);
    // WAIT_BUFFER2 watches channel 3: the buffer number is one below the channel number.
    Game().StartWait(WAIT_BUFFER2, 0);
    EXPECT_EQ(Game().WaitFrame(1000, 0), 1);
    Game().StopSoundChannel(3);
    // The time is the same as in the call before and there is no click, so only the stopped
    // channel can have ended the wait.
    EXPECT_EQ(Game().WaitFrame(1000, 0), 0);

    MovieSlot& movie = Game().graphicsManager.movieSlots[0];
    ASSERT_EQ(movie.Open(nullptr, "op.mpg"), 1);
    ASSERT_EQ(movie.Play(0, 0), 1);
    Game().StartWait(WAIT_MOVIE_NOSKIP, 0);
    // The click is passed on purpose: this kind must ignore it while the movie plays.
    EXPECT_EQ(Game().WaitFrame(1000, 1), 1);
    movie.Stop();
    EXPECT_EQ(Game().WaitFrame(1000, 0), 0);
    EXPECT_EQ(Game().script.runFlag, 1u);
}

TEST_F(WaitKindsTest, TheAutoAdvanceKindsNeverTouchTheScriptOrTheMode) {
    Game().gameMode = MODE_MESSAGE;
    Game().script.runFlag = 0;
    ASSERT_EQ(Game().StartWait(WAIT_AUTO_VOICE, 700), 1);
    EXPECT_EQ(Game().gameMode, MODE_MESSAGE);
    // Free of transition and voice, the voice wait becomes the delay, from now.
    EXPECT_EQ(Game().WaitFrame(1200, 1), 1);
    EXPECT_EQ(Game().waitManager.kind, u32(WAIT_AUTO_DELAY));
    EXPECT_EQ(Game().waitManager.startTime, 1200u);
    EXPECT_EQ(Game().waitManager.parameter, 700u);
    // The delay runs from the 1200 of the switch, so it ends at 1200 + 700 = 1900. Counted from
    // the original start at 1000 it would already be over at 1700.
    EXPECT_EQ(Game().WaitFrame(1899, 0), 1);
    EXPECT_EQ(Game().WaitFrame(1900, 0), 0);
    EXPECT_EQ(Game().waitManager.kind, u32(WAIT_NONE));
    ASSERT_EQ(Game().StartWait(WAIT_AUTO_DELAY, 700), 1);
    // This delay would last until 1700, so the click is what ends it at 1001.
    EXPECT_EQ(Game().WaitFrame(1001, 1), 0);
    EXPECT_EQ(Game().script.runFlag, 0u);
    EXPECT_EQ(Game().gameMode, MODE_MESSAGE);
}

TEST_F(WaitKindsTest, AutoAdvanceWaitsForTheVoiceThenItsDelay) {
    struct Case {
        u8 speed;
        bool voiceCut;
        // With voiceCut false the delay runs from the first call, even under a playing voice:
        // speed 8 gives 1000 + 500 = 1500. With it true the delay starts once the voice ends:
        // speed 6 gives 1300 + 1000 = 2300. Speed 9 has no delay, so it advances in the very call
        // that finds nothing left to wait for.
        u32 advancesAt;  // the first time RunAutoAdvance gives 1, the voice ending at 1300
    } cases[] = {
        {0, false, 4000}, {8, false, 1500}, {9, false, 1000}, {9, true, 1300}, {6, true, 2300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + (c.voiceCut ? " voice" : ""));
        Game().waitManager.Clear();
        Game().messageText.autoSpeed = c.speed;
        Game().variables.sys[SYS_AUTO_VOICE_CUT] = c.voiceCut ? 1 : 0;
        ASSERT_EQ(Game().PlayVoice("quiet", 0, 0), 1);
        u32 advanced = 0;
        // The steps of 100 land on every expected time. If nothing advances by 5000, advanced
        // stays 0 and the check below fails.
        for (u32 now = 1000; now <= 5000 && !advanced; now += 100) {
            // The voice stops before the call for 1300, so that same call already finds it silent.
            if (now == 1300) Game().StopVoice();
            if (Game().RunAutoAdvance(now, 0)) advanced = now;
        }
        EXPECT_EQ(advanced, c.advancesAt);
        EXPECT_EQ(Game().waitManager.kind, u32(WAIT_NONE));
    }
    // A click cuts the delay short.
    Game().messageText.autoSpeed = 0;
    // Speed 0 waits 3000 ms, as in the first case above, so at 1100 only the click can end it.
    EXPECT_EQ(Game().RunAutoAdvance(1000, 0), 0);
    EXPECT_EQ(Game().RunAutoAdvance(1100, 1), 1);
}

TEST_F(WaitKindsTest, CancellingAutoAdvanceLeavesAScriptWaitPending) {
    Game().StartWait(WAIT_TIME, 500);
    Game().messageText.autoMode = 1;
    // With 0 only a pending auto-advance wait is dropped and autoMode stays on; with 1 autoMode is
    // switched off as well. Neither touches a wait the script started.
    EXPECT_EQ(Game().CancelAutoAdvance(0), 1);
    EXPECT_EQ(Game().waitManager.kind, u32(WAIT_TIME));
    EXPECT_EQ(Game().messageText.autoMode, 1u);
    EXPECT_EQ(Game().CancelAutoAdvance(1), 1);
    EXPECT_EQ(Game().waitManager.kind, u32(WAIT_TIME));
    EXPECT_EQ(Game().messageText.autoMode, 0u);
    Game().StartWait(WAIT_AUTO_DELAY, 500);
    EXPECT_EQ(Game().CancelAutoAdvance(0), 1);
    EXPECT_EQ(Game().waitManager.kind, u32(WAIT_NONE));
}

// Skip mode clicks every frame for the player: a wait that a click ends is over
// at once, the others keep their time.
TEST(WaitsTest, SkipModeEndsOnlyTheWaitsAClickEnds) {
    const struct {
        const char* wait;
        bool skip;
        // At 34 ms a frame, 29 frames make 986 ms and 30 make 1020, so a 1000 ms wait ends in the
        // 30th. A wait ended by skipping is over in the first.
        int framesHeld;  // frames run while the script still stood at the wait
    } cases[] = {
        {"system 40 u32:1000", false, 30},
        {"system 40 u32:1000", true, 1},
        {"system 41 u32:1000", true, 30},
        {"system 55", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wait) + (c.skip ? " skipping" : ""));
        testsupport::HeadlessGame h;
        // flow 40 enables every map flag, so map[99] turning nonzero shows that the script got
        // past the wait.
        ASSERT_TRUE(h.AddScript("start", std::string(c.wait) + "\nflow 40\ntext 0 \"end\"\n"));
        ASSERT_EQ(h.Start(), 1);
        GameSystem& game = h.Game();
        // The first frame runs the script up to its wait. Skip mode is switched on only after
        // that, so it meets a wait already pending.
        ASSERT_EQ(h.NextFrame(), 1);
        ASSERT_EQ(game.gameMode, MODE_WAIT);
        game.messageText.skipMode = c.skip ? 1 : 0;
        int held = 0;
        while (game.variables.map[99] == 0) {
            // Stops the test instead of looping forever if the wait never ends.
            ASSERT_LT(held, 100);
            ASSERT_EQ(h.NextFrame(), 1);
            // The frame in which the script goes on is not counted.
            if (game.variables.map[99] == 0) ++held;
        }
        // Frames are 34 ms apart, and the script goes on in the frame after the
        // one that ended its wait.
        EXPECT_EQ(held, c.framesHeld);
    }
}

// A flash or a quake ends its batch; the script goes on, with the record after
// it, only once the effect has ended.
TEST(WaitsTest, AFlashOrAQuakeHoldsTheScriptUntilItHasEnded) {
    const struct {
        const char* name;
        const char* effect;
        // A pointer to member lets one loop body watch either effect's flag.
        u32 ScreenEffects::*active;
    } cases[] = {
        {"flash", "graphics 400 u8:255 u8:255 u8:255 u8:0 u16:100 u16:100 u16:300", &ScreenEffects::flashActive},
        {"quake", "graphics 410 u8:5 u8:4", &ScreenEffects::quakeActive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessGame h;
        ASSERT_TRUE(h.AddScript("start", std::string(c.effect) + "\nflow 40\ntext 0 \"end\"\n"));
        ASSERT_EQ(h.Start(), 1);
        GameSystem& game = h.Game();
        ASSERT_EQ(h.NextFrame(), 1);
        ASSERT_EQ(game.screenEffects.*c.active, 1u);
        EXPECT_EQ(game.gameMode, MODE_WAIT);
        int frames = 0;
        while (game.screenEffects.*c.active) {
            // flow 40 would enable every map flag.
            EXPECT_EQ(game.script.frame.position, 1u);
            // Position 1 means the effect's record is done and flow 40 is next, so the flag must
            // still be clear.
            EXPECT_EQ(game.variables.map[99], 0);
            ASSERT_EQ(h.NextFrame(), 1);
            ASSERT_LT(++frames, 100);
        }
        // The loop leaves as soon as the effect is over; the script may need a further frame to go
        // on.
        h.RunFrames(2);
        EXPECT_EQ(game.variables.map[99], 1);
        // All three records have been passed: the effect, flow 40 and the text.
        EXPECT_EQ(game.script.frame.position, 3u);
        EXPECT_EQ(game.waitManager.kind, WAIT_NONE);
    }
}

}  // namespace
