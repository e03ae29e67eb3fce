// Transitions of the stage as the game frame runs them: prepared and started
// for the script, timed on the frame clock, composed from the two scene
// targets, with the script going on once they end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "game/script/graphics_commands.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"
#include "tests/support/script_assembler.h"
#include "tests/support/stage_pictures.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr u32 kRed = 0xFF0000, kBlue = 0x0000FF, kGrey = 0x404040, kYellow = 0xFFFF00, kCyan = 0x00FFFF;

class StageTransitionTest : public ::testing::Test {
protected:
    // Started with graphic effects on or off and the drawing kind, the old
    // scene (red) drawn once into the current target.
    void Start(u8 effects, u32 drawType) {
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        Game().variables.sys[SYS_GRAPHIC] = effects;
        Game().drawType = drawType;
        ASSERT_EQ(h->NextFrame(), 1);
        ASSERT_EQ(Game().script.runFlag, 0u);
        Scene(kRed);
        ASSERT_EQ(h->NextFrame(), 1);
    }
    // The whole stage one colour: the background picture of layer set 0.
    void Scene(u32 rgb) { ASSERT_EQ(testsupport::PutLayerPicture(Game(), 0, 0, 0, 0, 0, kW, kH, rgb), 1); }
    // As a background command with a transition does it: prepared, the picture
    // changed, the script held, started at the end of the batch. The start time.
    u32 Begin(u32 number, u32 rgb) {
        GameSystem& game = Game();
        EXPECT_EQ(game.PrepareTransition(static_cast<int>(number), 0), 0);
        Scene(rgb);
        EXPECT_EQ(game.CanChainGraphicsCommand(BG_CLEAR), 0);
        EXPECT_EQ(game.StartTransition(), 1);
        return game.frameTime;
    }
    GameSystem& Game() { return h->Game(); }
    u32 Colour(int x, int y) const { return h->FramePixel(x, y) & 0xFFFFFFu; }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

// Effect 4: 50 strips of 16 pixels from the left, each revealed over 400 ms,
// 25 ms after the one before; the last has grown by 1,625 ms.
TEST_F(StageTransitionTest, StripsRevealTheNewSceneOnTheFrameClockAndTheScriptGoesOn) {
    Start(1, 0);
    GameSystem& game = Game();
    const u32 t0 = Begin(4, kBlue);
    EXPECT_EQ(game.transition.effectCount, 50);
    EXPECT_EQ(game.gameMode, MODE_NONE);
    EXPECT_EQ(game.screenSlots[0].state, SCR_IDLE);
    u32 endedAt = 0;
    for (int frame = 0; frame < 100 && !endedAt; ++frame) {
        ASSERT_EQ(h->NextFrame(), 1);
        const u32 elapsed = game.frameTime - t0;
        SCOPED_TRACE(elapsed);
        if (game.transition.running) {
            EXPECT_LT(elapsed, 1625u);
            // Strip 0 is whole from 400 ms on; strip 49 is half grown at 1,425 ms.
            if (elapsed >= 400) {
                EXPECT_EQ(Colour(8, 300), kBlue);
            }
            if (elapsed < 1425) {
                EXPECT_EQ(Colour(792, 300), kRed);
            }
            const u32 nextStrip = elapsed / 25 + 1;
            if (nextStrip < 50) {
                EXPECT_EQ(Colour(int(16 * nextStrip + 8), 300), kRed);
            }
        } else {
            endedAt = elapsed;
        }
        EXPECT_EQ(game.script.runFlag, 0u);
    }
    EXPECT_GE(endedAt, 1625u);
    EXPECT_LT(endedAt, 1625u + testsupport::kFrameStepMs);
    EXPECT_EQ(Colour(792, 300), kBlue);
    EXPECT_EQ(Colour(400, 300), kBlue);

    // The frame after the end lets the script go on.
    EXPECT_EQ(game.transition.resumeScript, 1u);
    ASSERT_EQ(h->NextFrame(), 1);
    EXPECT_EQ(game.script.runFlag, 1u);
    EXPECT_EQ(game.transition.resumeScript, 0u);
}

// With graphic effects off a transition plays nothing, yet the targets are
// flipped: the new scene shows at once and the old one stays in its target.
TEST_F(StageTransitionTest, EffectsOffShowTheNewSceneAtOnceAndStillFlipTheTargets) {
    for (u32 drawType : {0u, 1u}) {
        SCOPED_TRACE(drawType);
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
        Start(0, drawType);
        GameSystem& game = Game();
        const i32 before = game.transition.currentTarget;
        Begin(20, kBlue);
        EXPECT_EQ(game.transition.currentTarget, 1 - before);
        EXPECT_EQ(game.transition.effectNumber, 0u);

        ASSERT_EQ(h->NextFrame(), 1);
        EXPECT_EQ(game.transition.running, 0u);
        EXPECT_EQ(Colour(5, 5), kBlue);
        EXPECT_EQ(Colour(795, 595), kBlue);
        ASSERT_EQ(h->NextFrame(), 1);
        EXPECT_EQ(game.script.runFlag, 1u);

        if (drawType == 1) {
            u32* old = nullptr;
            RenderTarget* target = game.graphicsManager.GetRenderTarget(before);
            ASSERT_EQ(target->ReadPixels(game.graphicsManager.Device3D(), &old, 1), 1);
            EXPECT_EQ(old[300 * kW + 400] & 0xFFFFFFu, kRed);
            std::free(old);
        }
    }
}

TEST_F(StageTransitionTest, TheSceneTargetsAndTheTransitionShareTheScreenSize) {
    Start(1, 0);
    const TransitionEffect& t = Game().transition;
    EXPECT_EQ(t.mainSprite.current.rectWidth, kW);
    EXPECT_EQ(t.mainSprite.current.rectHeight, kH);
    EXPECT_EQ(t.bufferWidth, kW);
    EXPECT_EQ(t.bufferHeight, kH);
    for (int target : {0, 1}) {
        EXPECT_EQ(Game().graphicsManager.GetRenderTarget(target)->width, u32(kW)) << target;
        EXPECT_EQ(Game().graphicsManager.GetRenderTarget(target)->height, u32(kH)) << target;
    }
}

// A mask whose left half is level 0 and right half level 1, 100 ms apart with
// no fade: the left half turns new at once, the right one after 100 ms.
testsupport::Bytes HalvesMask() {
    testsupport::Bytes grey(size_t(kW) * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = kW / 2; x < kW; ++x) grey[size_t(y) * kW + x] = 1;
    return testsupport::EncodeRuleMask(kW, kH, grey);
}

void AddMask(testsupport::HeadlessGame& h, const char* name) {
    const testsupport::Bytes mask = HalvesMask();
    ASSERT_TRUE(h.Folder().AddFile(std::string("mask/") + name + ".grp", std::string(mask.begin(), mask.end())));
}

TEST_F(StageTransitionTest, TheMaskTransitionPlaysTheMaskItsNameLoads) {
    AddMask(*h, "halves");
    Start(1, 0);
    GameSystem& game = Game();
    EXPECT_EQ(game.LoadTransitionMask(""), 0);
    EXPECT_EQ(game.LoadTransitionMask(nullptr), 0);
    EXPECT_EQ(game.LoadTransitionMask("absent"), 0);
    game.transitionMask.SetStep(100);
    game.transitionMask.SetDuration(200);
    ASSERT_EQ(game.LoadTransitionMask("halves"), 1);

    const u32 t0 = Begin(TRANSITION_MASK, kBlue);
    ASSERT_EQ(h->NextFrame(), 1);
    EXPECT_EQ(Colour(100, 300), kBlue);
    EXPECT_EQ(Colour(700, 300), kRed);
    u32 endedAt = 0;
    for (int frame = 0; frame < 20 && !endedAt; ++frame) {
        ASSERT_EQ(h->NextFrame(), 1);
        const u32 elapsed = game.frameTime - t0;
        if (elapsed >= 100) {
            EXPECT_EQ(Colour(700, 300), kBlue) << elapsed;
        }
        if (!game.transition.running) endedAt = elapsed;
    }
    // The last step makes every pixel opaque, the one after it ends the transition.
    EXPECT_GE(endedAt, 200u);
    EXPECT_LT(endedAt, 200u + 2 * testsupport::kFrameStepMs);
    ASSERT_EQ(h->NextFrame(), 1);
    EXPECT_EQ(game.script.runFlag, 1u);
}

TEST_F(StageTransitionTest, AMaskTransitionWithoutAMaskEndsAtItsFirstFrame) {
    Start(1, 0);
    Begin(TRANSITION_MASK, kBlue);
    ASSERT_EQ(h->NextFrame(), 1);
    EXPECT_EQ(Game().transition.running, 0u);
    EXPECT_EQ(Colour(400, 300), kBlue);
}

// The old scene's mosaic works from a copy taken as the transition starts: the
// blocks of a scene with a stripe keep the stripe's colour where it was.
TEST_F(StageTransitionTest, TheOldSceneDissolvesFromTheCopyTakenAtTheStart) {
    Start(1, 0);
    GameSystem& game = Game();
    ASSERT_EQ(testsupport::PutLayerPicture(game, 0, 1, 0, 0, 0, 20, kH, kYellow), 1);
    ASSERT_EQ(h->NextFrame(), 1);
    game.layerSets[0].GetBank(1)->SetShown(0, 0);
    Begin(32, kBlue);
    EXPECT_EQ(game.transition.drawKind, TRANSITION_DRAW_OLD_MOSAIC);
    for (int frame = 0; frame < 12; ++frame) ASSERT_EQ(h->NextFrame(), 1);
    // Whatever the block size by now, the blocks over the stripe take its colour.
    ASSERT_GE(game.transition.rampValue, 2);
    ASSERT_LE(game.transition.rampValue, 10);
    EXPECT_EQ(Colour(15, 300), kYellow);
    EXPECT_EQ(Colour(25, 300), kRed);
}

// What a graphics command leaves to the record after it.
TEST_F(StageTransitionTest, GraphicsCommandsChainOnlyWithTheRecordsTheyAllow) {
    Start(1, 0);
    struct Case {
        u16 command;
        const char* next;  // null: the end of the script
        int chains;
    } cases[] = {
        {BG_CLEAR, "text 0 \"a\"", 0},
        {BG_FRAMES, "text 0 \"a\"", 0},
        {BG, "text 7 \"a\"", 1},
        {BG_ZOOM_EX, "graphics 100", 1},
        {BG, "text 20 u8:0", 0},
        {BG, "graphics 107", 1},
        {BG, "graphics 108", 0},
        {BG, "graphics 110", 1},
        {BG, "graphics 150", 1},
        {BG, "graphics 200", 1},
        {BG, "graphics 202", 0},
        {BG, "system 40 u32:0", 0},
        {BG, nullptr, 0},
        {LAYER_CLEAR, "text 60 \"f\"", 1},
        {LAYER_IMAGE, "system 41 u32:5", 1},
        {LAYER, "system 40 u32:5", 1},
        {LAYER_FADE, "graphics 200", 0},
        {LAYER_MOVE, "system 42 u32:5", 0},
        {TRANSITION, "graphics 110", 1},
        {LAYER_FULL, "graphics 108", 0},
        {MULTI_IMAGE, "text 61 u8:1", 1},
        {MULTI_IMAGE_POS, "graphics 100", 0},
        {MULTI_IMAGE_EX, "text 0 \"a\"", 0},
        {MOVIE_PLAY, nullptr, 1},
        {LAYER_MOVIE, "flow 40", 1},
        {LAYER_MOVIE_STOP, "flow 40", 1},
        {FLASH, nullptr, 1},
        {QUAKE, "flow 40", 1},
        {CALENDAR_IMAGE, "flow 40", 1},
        {FLASH_OPTIONAL, "text 0 \"a\"", 0},
        {DEFERRED, "text 0 \"a\"", 0},
        {109, "text 0 \"a\"", 0},
    };
    GameSystem& game = Game();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " then " << (c.next ? c.next : "the end"));
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(testsupport::AssembleScript(std::string(c.next ? c.next : "flow 40") + "\n", &bytes, &error))
            << error;
        ASSERT_EQ(game.script.LoadFromMemory(bytes.data(), bytes.size(), "t"), 1);
        game.script.frame.position = c.next ? 0 : 1;
        game.transition.resumeScript = 0;
        EXPECT_EQ(game.CanChainGraphicsCommand(c.command), c.chains);
        EXPECT_EQ(game.transition.resumeScript, c.chains ? 0u : 1u);
        EXPECT_EQ(game.script.frame.position, c.next ? 0u : 1u);
    }
}

// Golden frames, one per way the frame composes the stage: drawn straight,
// captured from the back buffer into a target, and rendered into a target.
// The stage is a grey background with a yellow and a cyan picture, placed at a
// screen offset; the expected frame is painted here rectangle by rectangle.
class StageGoldenFrameTest : public StageTransitionTest {
protected:
    static constexpr int kOffsetX = 16, kOffsetY = 8;

    // The stage, with the background colour given.
    void Stage(u32 background) {
        GameSystem& game = Game();
        Scene(background);
        ASSERT_EQ(testsupport::PutLayerPicture(game, 0, 2, 0, 100, 100, 100, 100, kYellow), 1);
        ASSERT_EQ(testsupport::PutLayerPicture(game, 0, 5, 0, 300, 200, 120, 80, kCyan), 1);
        game.layerSets[0].GetEntry(5, 0)->xOffset = 10;
        game.layerSets[0].GetEntry(5, 0)->yOffset = -10;
    }
    // The same stage painted into an expected frame, only where x < clipRight
    // (in game-picture coordinates).
    static void PaintStage(std::vector<u32>& frame, u32 background, int clipRight = kW) {
        Paint(frame, 0, 0, kW, kH, background, clipRight);
        Paint(frame, 100, 100, 100, 100, kYellow, clipRight);
        Paint(frame, 310, 190, 120, 80, kCyan, clipRight);
    }
    static void Paint(std::vector<u32>& frame, int x, int y, int w, int h, u32 rgb, int clipRight) {
        for (int py = y + kOffsetY; py < y + kOffsetY + h && py < kH; ++py)
            for (int px = x + kOffsetX; px < x + kOffsetX + w && px < kW && px < clipRight + kOffsetX; ++px)
                frame[size_t(py) * kW + px] = rgb;
    }
    void ExpectFrame(const std::vector<u32>& expected) {
        int w = 0, hgt = 0;
        const u32* frame = h->LastFrame(&w, &hgt);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(w, kW);
        ASSERT_EQ(hgt, kH);
        int wrong = 0, first = -1;
        for (int i = 0; i < kW * kH; ++i) {
            if ((frame[i] & 0xFFFFFFu) == expected[size_t(i)]) continue;
            if (first < 0) first = i;
            ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "first at " << first % kW << "," << first / kW << ": " << std::hex
                            << (first >= 0 ? frame[first] : 0) << " for " << (first >= 0 ? expected[size_t(first)] : 0);
    }
};

TEST_F(StageGoldenFrameTest, DrawnStraightTheStageLiesAtTheScreenOffset) {
    Start(0, 0);
    Game().windowSizes.screenOffsetX = kOffsetX;
    Game().windowSizes.screenOffsetY = kOffsetY;
    Stage(kGrey);
    ASSERT_EQ(h->NextFrame(), 1);
    std::vector<u32> expected(size_t(kW) * kH, 0);
    PaintStage(expected, kGrey);
    ExpectFrame(expected);
}

// A wipe from the left half way through: the new stage up to the wipe's edge.
TEST_F(StageGoldenFrameTest, CapturedTheNewSceneWipesOverTheOld) {
    Start(1, 0);
    Game().windowSizes.screenOffsetX = kOffsetX;
    Game().windowSizes.screenOffsetY = kOffsetY;
    Stage(kRed);
    ASSERT_EQ(h->NextFrame(), 1);
    Begin(12, kBlue);
    for (int frame = 0; frame < 15; ++frame) ASSERT_EQ(h->NextFrame(), 1);
    const int edge = Game().transition.effectSprites[0].current.rectWidth;
    ASSERT_GT(edge, 100);
    ASSERT_LT(edge, kW - 100);
    std::vector<u32> expected(size_t(kW) * kH, 0);
    PaintStage(expected, kRed);
    PaintStage(expected, kBlue, edge);
    ExpectFrame(expected);
}

// The rule mask's left half: the new stage there, the old one on the right.
TEST_F(StageGoldenFrameTest, RenderedIntoATargetTheMaskDecidesWhereTheNewSceneShows) {
    AddMask(*h, "halves");
    Start(1, 1);
    GameSystem& game = Game();
    game.windowSizes.screenOffsetX = kOffsetX;
    game.windowSizes.screenOffsetY = kOffsetY;
    Stage(kRed);
    ASSERT_EQ(h->NextFrame(), 1);
    game.transitionMask.SetStep(100);
    game.transitionMask.SetDuration(200);
    ASSERT_EQ(game.LoadTransitionMask("halves"), 1);
    Begin(TRANSITION_MASK, kBlue);
    ASSERT_EQ(h->NextFrame(), 1);
    std::vector<u32> expected(size_t(kW) * kH, 0);
    PaintStage(expected, kRed);
    PaintStage(expected, kBlue, kW / 2);
    ExpectFrame(expected);
}

}  // namespace
