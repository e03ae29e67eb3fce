// A page that waits for a click lets the program's loop sleep past the frame
// ticks, to the click-wait cell's next step; anything else still to happen
// brings the next tick back, and input is still seen at once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/game_system.h"
#include "game/program_entry.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"
#include "host/window/constants.h"
#include "host/window/window.h"
#include "tests/support/headless_game.h"
#include "tests/support/message_page.h"

using namespace host::window;

namespace {

// Has to stay longer than a frame tick plus a millisecond, because passes over the page expect a
// longer wait than that, and no longer than kQuietWaitCapMs, which would cut the expected 200 ms
// short.
constexpr u32 kCellMs = 200;

// Puts the game on a message page that is fully revealed and waits for a click, with the script
// halted and the input released. Each test starts from that quiet state and then changes one thing
// about it.
class QuietPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartOnMessageWindow(*h));
        GameSystem& g = Game();
        MessageText& t = g.messageText;
        // Set before the message is shown, so the waiting mark steps every 200 ms and its next
        // step is the one thing the page still has to wake for.
        t.clickWaitTime = kCellMs;
        t.clickWaitCells = 4;
        const std::string text = host::sys::Utf8ToSjis("クリックを待つ");
        ASSERT_EQ(g.ShowMessage(text.c_str(), nullptr, nullptr), 1);
        // The script must stand still: a set runFlag counts as something still to happen and would
        // keep QuietMs at 0.
        g.script.runFlag = 0;
        for (int i = 0; i < 6; ++i) h->NextFrame();
        // The click shows the whole page; the frames after see the release.
        h->Click(400, 300);
        for (int i = 0; i < 3; ++i) h->NextFrame();
        // Proves that the click finished the reveal instead of turning the page. Had it been taken
        // as the answer to the page, runFlag would be 1 and no test here would start quiet.
        ASSERT_EQ(g.screenSlots[SCREEN_SLOT_MESSAGE].state, SCR_TEXT_DONE);
        ASSERT_EQ(g.script.runFlag, 0u);
    }
    GameSystem& Game() { return h->Game(); }
    MessageText& Text() { return Game().messageText; }

    // One pass of the program's loop, as RunGame makes it: a waiting message,
    // else a frame; the wait it then asks for.
    u32 Pass(LoopPass* made = nullptr) {
        // At most one message is handled per pass, and such a pass makes no frame. The effect of
        // an input therefore shows in the pass after the one that dispatched it.
        Message msg;
        LoopPass pass = LoopPass::Message;
        if (PeekMessage(&msg)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        } else {
            // Frame() returning nonzero means a frame was made; zero means that no tick was due
            // yet, which counts as an idle pass.
            pass = Game().Frame() ? LoopPass::Frame : LoopPass::Idle;
        }
        if (made) *made = pass;
        // Asked after the message or frame was handled, so the wait already reflects what that
        // work changed, such as a cell step just scheduled. The caller advances the clock by it;
        // Pass itself does not sleep.
        return NextLoopWaitMs(Game(), pass);
    }

    // Held by pointer so that a test can replace the whole game and run SetUp again for each of
    // its cases.
    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

// Plays the loop on the headless clock, sleeping exactly as long as each pass asks, and checks
// that five cell steps come 200 ms apart.
TEST_F(QuietPageTest, TheLoopSleepsToEachCellStepAndTheCellStepsOnTime) {
    u32 lastStep = 0;
    int steps = 0, passes = 0;
    // The bound on passes ends the test with a failure, not a hang, if the cell never steps.
    while (steps < 5 && passes < 40) {
        const u8 before = Text().clickWaitCell;
        const u32 wait = Pass();
        ++passes;
        const u32 now = host::sys::TimeMs();
        if (Text().clickWaitCell != before) {
            // The first step has no earlier one to measure from; it sets lastStep for those that
            // follow.
            if (steps) {
                EXPECT_EQ(now - lastStep, kCellMs) << "step " << steps;
            }
            EXPECT_EQ(wait, kCellMs) << "to the next step";
            lastStep = now;
            ++steps;
        } else if (steps) {
            // Between steps the wait is what is left of the cell. With a step at 1000 and a pass
            // at 1050 it would be 1000 + 200 - 1050 = 150 ms.
            EXPECT_EQ(wait, lastStep + kCellMs - now);
        }
        EXPECT_GT(wait, 1000u / kFrameTicksPerSecond + 1);
        host::sys::headless::AdvanceTime(wait);
    }
    EXPECT_EQ(steps, 5);
    // A wake for each step, not seven ticks.
    EXPECT_LE(passes, 5 + 2);
}

// With a cell time of 1000 ms the next step lies beyond the cap, so the wait must be the cap
// itself and not the time to the step.
TEST_F(QuietPageTest, ACellSlowerThanTheCapStillWakesTheLoopAtTheCap) {
    Text().clickWaitTime = 1000;
    Pass();
    // A step may still be scheduled from the old 200 ms time. Sleeping once through the wait asked
    // for here lets it pass, so the wait measured next belongs to the 1000 ms cell.
    host::sys::headless::AdvanceTime(Pass());
    EXPECT_EQ(Pass(), kQuietWaitCapMs);
}

TEST_F(QuietPageTest, ALayerStepsItsFrameCellsOnTimeThroughTheSleep) {
    constexpr u32 kLayerCellMs = 120;
    // The page's own cell out of the way.
    Text().clickWaitTime = 100000;
    // Changing clickWaitTime alone would leave the step that is already scheduled in place, and
    // its wake would be mixed up with the layer's.
    Text().clickWaitNext = host::sys::TimeMs() + 100000;
    LayerBank& bank = Game().layerSets[0].frontBanks[0];
    bank.SetShown(6, 1);
    Sprite& s = bank.furtherSprites[1];
    ASSERT_EQ(s.SetFrames("cell%02d", 1, 3, 3, 1, 3, kLayerCellMs), 1);
    s.StartFrames(host::sys::TimeMs());
    int steps = 0, passes = 0;
    u32 lastStep = 0;
    while (steps < 4 && passes < 40) {
        const i32 before = s.currentCell;
        // The sprite's cell is read before and after the pass, so a step is credited to the pass
        // that made it and timed by the clock of that pass.
        const u32 wait = Pass();
        ++passes;
        if (s.currentCell != before) {
            const u32 now = host::sys::TimeMs();
            if (steps) {
                EXPECT_EQ(now - lastStep, kLayerCellMs) << "step " << steps;
            }
            lastStep = now;
            ++steps;
        }
        // Holds for the passes before the first step too: a layer that merely waits for its next
        // cell must not bring the frame ticks back.
        EXPECT_GT(wait, 1000u / kFrameTicksPerSecond + 1);
        host::sys::headless::AdvanceTime(wait);
    }
    EXPECT_EQ(steps, 4);
    // Woken for the layer's steps, not for every tick.
    EXPECT_LE(passes, 4 + 2);
}

// Each case takes a quiet page, starts one activity on it and expects QuietMs to drop to 0, which
// limits an idle wait to one frame tick plus a millisecond.
TEST_F(QuietPageTest, AnythingStillToHappenBringsTheNextTickBack) {
    // Commits a single key of 1000 ms and starts it now, so the sprite is still in the middle of
    // its movement when QuietMs is asked.
    auto moving = [](Sprite& s, u32 now) {
        s.BeginKey();
        s.KeyPosition(TWEEN_LERP, 100, TWEEN_LERP, 0, 0, 0);
        s.KeyDuration(1000);
        s.CommitKey();
        s.StartAt(now);
    };
    const struct Case {
        const char* what;
        std::function<void(testsupport::HeadlessGame&)> make;
    } cases[] = {
        {"auto mode", [](testsupport::HeadlessGame& g) { g.Game().messageText.autoMode = 1; }},
        {"skip mode", [](testsupport::HeadlessGame& g) { g.Game().messageText.skipMode = 1; }},
        {"script auto", [](testsupport::HeadlessGame& g) { g.Game().messageText.scriptAuto = 1; }},
        {"the script to run", [](testsupport::HeadlessGame& g) { g.Game().script.runFlag = 1; }},
        {"a queued picture change", [](testsupport::HeadlessGame& g) { g.Game().script.queueACount = 1; }},
        {"the page still revealed",
         [](testsupport::HeadlessGame& g) { g.Game().screenSlots[SCREEN_SLOT_MESSAGE].state = SCR_TEXT; }},
        {"the window sliding away", [](testsupport::HeadlessGame& g) { g.Game().ShowMessageWindow(0, 0); }},
        {"a transition", [](testsupport::HeadlessGame& g) { g.Game().transition.running = 1; }},
        {"a flash", [](testsupport::HeadlessGame& g) { g.Game().screenEffects.flashActive = 1; }},
        {"a quake", [](testsupport::HeadlessGame& g) { g.Game().screenEffects.quakeActive = 1; }},
        {"a notice", [](testsupport::HeadlessGame& g) { g.Game().confirmBox.noticeActive = 1; }},
        {"a box", [](testsupport::HeadlessGame& g) { g.Game().confirmBox.open = 1; }},
        {"a moving sprite",
         [&](testsupport::HeadlessGame& g) {
             // A back bank, where the layer test above uses a front one: movement counts in both.
             LayerBank& bank = g.Game().layerSets[0].backBanks[1];
             bank.SetShown(0, 1);
             moving(bank.mainSprites[0], host::sys::TimeMs());
         }},
        {"a fading sound",
         [](testsupport::HeadlessGame& g) { g.Game().soundChannels[kMusicChannel].fadeState = FADE_OUT; }},
        {"a random repeat",
         [](testsupport::HeadlessGame& g) {
             g.Game().soundChannels[kFirstDuckedChannel].playMode = SOUND_PLAY_RANDOM;
         }},
        {"a voice speaking", [](testsupport::HeadlessGame& g) { ASSERT_EQ(g.Game().PlayVoice("v1", 0, 0), 1); }},
        {"a key held",
         [](testsupport::HeadlessGame& g) {
             // The frame after the press lets the game take in the key state before QuietMs is
             // asked; the key is not released.
             g.KeyDown(VK_SHIFT);
             g.NextFrame();
         }},
        {"a button held",
         [](testsupport::HeadlessGame& g) {
             // Not the default button, whose press makes the page go on. That would set runFlag
             // and end the quiet by itself, hiding whether a held button counts.
             g.MouseDown(400, 300, MOUSE_MIDDLE);
             g.NextFrame();
             g.NextFrame();
         }},
        {"a timed wait", [](testsupport::HeadlessGame& g) { g.Game().StartWait(WAIT_TIME, 1000); }},
        {"the past pages open", [](testsupport::HeadlessGame& g) { g.Game().gameMode = MODE_BACKLOG; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh game for each case, since an activity left over from the one before would
        // already end the quiet.
        h = std::make_unique<testsupport::HeadlessGame>();
        SetUp();
        // Guards the case: without quiet beforehand, a 0 afterwards would prove nothing. It also
        // stops the test when an assertion in SetUp failed, as that returns from SetUp alone.
        ASSERT_GT(Game().QuietMs(host::sys::TimeMs()), 0u) << "quiet before";
        c.make(*h);
        EXPECT_EQ(Game().QuietMs(host::sys::TimeMs()), 0u);
        EXPECT_LE(NextLoopWaitMs(Game(), LoopPass::Idle), 1000u / kFrameTicksPerSecond + 1);
    }
}

// A click that arrives during the sleep must be dispatched by the next pass and acted on by the
// frame after it, without waiting for the cell step.
TEST_F(QuietPageTest, AClickDuringAQuietSleepIsHandledAtOnce) {
    const u32 wait = Pass();
    // Makes sure that the click at 40 ms falls well inside the sleep.
    ASSERT_GT(wait, 60u);
    const u32 asleep = host::sys::TimeMs();
    // The click comes 40 ms into the sleep and ends it.
    host::sys::headless::AdvanceTime(40);
    h->MouseDown(400, 300);
    LoopPass pass;
    // Pass runs first and its wait is added to the clock afterwards. 40 ms have gone by, so the
    // message pass may ask for less than 10 ms more to stay under the limit of 50; the busy pause
    // of 5 gives 45.
    host::sys::headless::AdvanceTime(Pass(&pass));
    EXPECT_EQ(pass, LoopPass::Message);
    Pass(&pass);
    EXPECT_EQ(pass, LoopPass::Frame);
    EXPECT_EQ(Game().script.runFlag, 1u) << "the page goes on";
    EXPECT_LT(host::sys::TimeMs() - asleep, 50u);
}

}  // namespace
