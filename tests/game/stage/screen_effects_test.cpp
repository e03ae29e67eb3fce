// The flash and quake as the game frame runs and draws them.
#include <gtest/gtest.h>

#include <memory>

#include "game/game_system.h"
#include "tests/support/headless_game.h"

namespace {

class StageScreenEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        h->NextFrame();
    }
    GameSystem& Game() { return h->Game(); }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

TEST_F(StageScreenEffectsTest, AFlashIsDrawnOverTheStageUntilSkipEndsIt) {
    GameSystem& game = Game();
    ASSERT_EQ(ScreenEffects::MakeFlashTexture(game.graphicsManager, 800, 600, 255, 0, 0), 1);
    game.screenEffects.BeginFlash(FLASH_BLEND_NORMAL, 800, 600, game.frameTime, 1000, 1000, 1000);
    ASSERT_EQ(h->NextFrame(), 1);
    EXPECT_EQ(game.screenEffects.flashActive, 1u);
    EXPECT_GT((h->FramePixel(400, 300) >> 16) & 0xFF, 240u);
    EXPECT_LT((h->FramePixel(400, 300) >> 8) & 0xFF, 10u);

    game.screenEffects.BeginQuake(5, 100, 800, 600, game.frameTime);
    game.messageText.skipMode = 1;
    ASSERT_EQ(h->NextFrame(), 1);
    EXPECT_EQ(game.screenEffects.flashActive, 0u);
    EXPECT_EQ(game.screenEffects.quakeActive, 0u);
    EXPECT_EQ(game.DrawScreenEffects(), 0);
}

}  // namespace
