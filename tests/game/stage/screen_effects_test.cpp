// The flash and quake as the game frame runs and draws them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/platform/random.h"
#include "game/game_system.h"
#include "tests/support/headless_game.h"
#include "tests/support/stage_pictures.h"

namespace {

// Runs the whole game in a headless host and judges the flash and the quake by the pixels of
// finished frames. Each test starts an idle script and one frame, calls StartFlash or StartQuake
// between frames, then lets NextFrame advance and draw the effect. The flags in game.screenEffects
// tell whether an effect still runs, and messageText.skipMode both ends running effects and
// refuses new ones.
class StageScreenEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        h->NextFrame();
    }
    GameSystem& Game() { return h->Game(); }
    // The mask drops the top byte, so colours compare as plain 0xRRGGBB values.
    u32 Colour(int x, int y) const { return h->FramePixel(x, y) & 0xFFFFFFu; }

    // Held by pointer so that a test can throw the host away and build a fresh one for each case.
    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

TEST_F(StageScreenEffectsTest, AFlashIsDrawnOverTheStageUntilSkipEndsIt) {
    GameSystem& game = Game();
    ASSERT_EQ(game.StartFlash(FLASH_BLEND_NORMAL, 255, 0, 0, 1000, 1000, 1000), 1);
    ASSERT_EQ(h->NextFrame(), 1);
    EXPECT_EQ(game.screenEffects.flashActive, 1u);
    // Red above 240 after one frame shows the flash near full strength, and green under 10 that
    // nothing else shines through.
    EXPECT_GT((h->FramePixel(400, 300) >> 16) & 0xFF, 240u);
    EXPECT_LT((h->FramePixel(400, 300) >> 8) & 0xFF, 10u);

    ASSERT_EQ(game.StartQuake(5, 100), 1);
    // Set only after both effects have started, since a start under skip is refused. The next
    // frame must then clear both flags, and DrawScreenEffects returns 0 with nothing left to draw.
    game.messageText.skipMode = 1;
    ASSERT_EQ(h->NextFrame(), 1);
    EXPECT_EQ(game.screenEffects.flashActive, 0u);
    EXPECT_EQ(game.screenEffects.quakeActive, 0u);
    EXPECT_EQ(game.DrawScreenEffects(), 0);
}

TEST_F(StageScreenEffectsTest, NeitherEffectStartsWhileSkipping) {
    GameSystem& game = Game();
    game.messageText.skipMode = 1;
    EXPECT_EQ(game.StartFlash(FLASH_BLEND_NORMAL, 255, 255, 255, 100, 0, 300), 0);
    EXPECT_EQ(game.StartQuake(5, 3), 0);
    EXPECT_EQ(game.screenEffects.flashActive, 0u);
    EXPECT_EQ(game.screenEffects.quakeActive, 0u);
    // A refused flash must return before it makes its texture, so the slot of this fresh game is
    // still empty.
    EXPECT_EQ(game.graphicsManager.GetTexture(int(SLOT_FLASH))->texture, nullptr);
}

// The flash fills the game picture, wherever the screen offset puts it, for
// either blend and whether the scene is composed from a target or drawn straight.
TEST_F(StageScreenEffectsTest, TheFlashCoversTheGameAreaWhateverTheScreenOffset) {
    struct Case {
        const char* name;
        u16 blend;
        u8 effects;
        u32 drawType;
    } cases[] = {
        {"normal, captured", FLASH_BLEND_NORMAL, 1, 0}, {"additive, captured", 1, 1, 0},
        {"normal, straight", FLASH_BLEND_NORMAL, 0, 0}, {"additive, straight", 1, 0, 0},
        {"additive, into the target", 1, 1, 1},
    };
    // The two offsets differ, so a mix-up of x and y would show at the probes.
    constexpr int kOffsetX = 40, kOffsetY = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old host is destroyed before the next is made, so two never exist at once. SetUp is
        // called by hand because the framework runs it only once per test.
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
        SetUp();
        GameSystem& game = Game();
        game.variables.sys[SYS_GRAPHIC] = c.effects;
        game.drawType = c.drawType;
        game.windowSizes.screenOffsetX = kOffsetX;
        game.windowSizes.screenOffsetY = kOffsetY;
        ASSERT_EQ(game.StartFlash(c.blend, 0, 255, 0, 1000, 0, 0), 1);
        ASSERT_EQ(h->NextFrame(), 1);
        // Probes sit on both sides of each moved edge: x 40 is inside and 39 outside, y 30 inside
        // and 29 outside. The far corner 799,599 is still covered.
        const struct {
            int x, y;
            bool inside;
        } probes[] = {
            {kOffsetX, kOffsetY, true}, {kOffsetX - 1, 300, false},
            {400, kOffsetY - 1, false}, {400, 300, true},
            {799, 599, true},           {kOffsetX, 599, true},
            {799, kOffsetY, true},      {kOffsetX - 1, kOffsetY - 1, false},
        };
        for (const auto& p : probes) {
            const u32 colour = Colour(p.x, p.y);
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y << ": " << std::hex << colour);
            EXPECT_EQ((colour >> 8 & 0xFF) > 200, p.inside);
            EXPECT_LT(colour >> 16 & 0xFF, 20u);
            EXPECT_LT(colour & 0xFF, 20u);
        }
    }
}

// A quake in a random direction from a seeded generator: the composed stage
// moves along that direction by the quake's offset, and is back when it ends.
TEST_F(StageScreenEffectsTest, AQuakeMovesTheStageAlongItsSeededDirection) {
    GameSystem& game = Game();
    game.variables.sys[SYS_GRAPHIC] = 1;
    constexpr int kX = 390, kY = 290, kSide = 20;
    ASSERT_EQ(testsupport::PutLayerPicture(game, 0, 5, 0, kX, kY, kSide, kSide, 0xFFFFFF), 1);
    constexpr u32 kSeed = 4;
    SeedRandom(kSeed);
    // Draws the direction in advance: the low four bits plus one give 1 to 16, in steps of 22.5
    // degrees. Direction 1 points up and 5 to the right, where one amplitude is zero, so the
    // assertion below wants a slanted one.
    const int direction = (Random() & 15) + 1;
    ASSERT_NE((direction - 1) % 4, 0) << "a seed that moves both axes";
    const double angle = (direction - 1) * 22.5 * 3.14159265358979 / 180.0;
    const double ax = std::sin(angle) * 32.0, ay = -std::cos(angle) * 32.0;

    // Seeding again makes StartQuake draw the same number that was used for the prediction above.
    SeedRandom(kSeed);
    ASSERT_EQ(game.StartQuake(0, 3), 1);
    // The top-left white pixel of the square in the frame.
    auto squareAt = [&](int* x, int* y) {
        // Scans row by row, so the first pure white pixel is the upper left corner. Without one it
        // returns false and leaves x and y untouched.
        for (int py = 0; py < 600; ++py)
            for (int px = 0; px < 800; ++px)
                if (Colour(px, py) == 0xFFFFFFu) {
                    *x = px;
                    *y = py;
                    return true;
                }
        return false;
    };
    double farthest = 0;
    while (true) {
        ASSERT_EQ(h->NextFrame(), 1);
        // Leaves the loop with the first frame after the quake already drawn, which the last
        // checks read.
        if (!game.screenEffects.quakeActive) break;
        // With an offset of s times the amplitudes, q.x * ay and q.y * ax are both s * ax * ay, so
        // their difference is near zero at any moment of the swing.
        const SpriteState& q = game.screenEffects.quakeSprite.current;
        // Along the direction: the offset is a multiple of the amplitudes.
        EXPECT_NEAR(q.x * ay, q.y * ax, 1e-2);
        farthest = std::max(farthest, std::hypot(double(q.x), double(q.y)));
        int x = 0, y = 0;
        ASSERT_TRUE(squareAt(&x, &y));
        EXPECT_NEAR(x, kX + q.x, 1.0);
        EXPECT_NEAR(y, kY + q.y, 1.0);
        // Bounds the loop: a quake that never ended would fail here instead of hanging the test.
        ASSERT_LT(game.frameTime - game.screenEffects.quakeSprite.startTime, 400u);
    }
    // The amplitude is 32 pixels, so a swing beyond 20 proves real movement. A quake that stood
    // still would pass every check inside the loop.
    EXPECT_GT(farthest, 20.0);
    int x = 0, y = 0;
    ASSERT_TRUE(squareAt(&x, &y));
    EXPECT_EQ(x, kX);
    EXPECT_EQ(y, kY);
}

}  // namespace
