// Script waits as the game frame runs them.
#include <gtest/gtest.h>

#include <string>

#include "game/game_system.h"
#include "tests/support/headless_game.h"

namespace {

// A flash or a quake ends its batch; the script goes on, with the record after
// it, only once the effect has ended.
TEST(WaitsTest, AFlashOrAQuakeHoldsTheScriptUntilItHasEnded) {
    const struct {
        const char* name;
        const char* effect;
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
            EXPECT_EQ(game.variables.map[99], 0);
            ASSERT_EQ(h.NextFrame(), 1);
            ASSERT_LT(++frames, 100);
        }
        h.RunFrames(2);
        EXPECT_EQ(game.variables.map[99], 1);
        EXPECT_EQ(game.script.frame.position, 3u);
        EXPECT_EQ(game.waitManager.kind, WAIT_NONE);
    }
}

}  // namespace
