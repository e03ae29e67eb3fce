/*
 * Checks ScreenEffects, which runs a flash and a quake as keyframed sprites and decides which
 * sprite state the scene is drawn with. BeginFlash and BeginQuake set an effect going from a start
 * time, Update moves both to the given time once a frame, and Draw puts a running flash on the
 * current target. The first tests look at alpha, position and end times alone. The FlashDrawTest
 * ones draw through a GraphicsManager on the headless backend and read the pixels back.
 */
#include "engine/graphics/screen_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/graphics/graphics_manager.h"
#include "engine/platform/random.h"
#include "host/gpu/types.h"
#include "host/sys/backend.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

namespace {

constexpr u32 kStart = 50000;

TEST(ScreenEffects, FlashFadesToTheHoldAndAway) {
    struct Step {
        u32 at;  // after the start
        u32 active;
        float alpha;
    };
    struct Case {
        const char* what;
        u32 t1, t2, t3;
        std::vector<Step> steps;
    };
    // Alpha falls from 1 to 0.8 over t1, stays there for t2 and falls to 0 over t3. At 250 in the
    // first case the fade out is 150 of 300 ms along, so 0.8 * 0.5 = 0.4. In the last case the
    // frame at 200 still shows 0.8 though the hold ended at 150, because an update takes one key;
    // at 300 the fade out, counted from 150, is half done.
    const Case cases[] = {
        {"no hold", 100, 0, 300, {{0, 1, 1.0f}, {100, 1, 0.8f}, {250, 1, 0.4f}, {399, 1, 0.8f / 300}, {400, 0, 0}}},
        // The hold of no length takes the frame after the first fade, then the
        // fade out goes on from where its time says.
        {"frames every 33 ms",
         100,
         0,
         300,
         {{0, 1, 1.0f},
          {33, 1, 0.934f},
          {66, 1, 0.868f},
          {99, 1, 0.802f},
          {132, 1, 0.8f},
          {165, 1, 0.8f * (1 - 65 / 300.0f)}}},
        {"a late frame past the whole hold",
         100,
         50,
         300,
         {{0, 1, 1.0f}, {50, 1, 0.9f}, {200, 1, 0.8f}, {300, 1, 0.4f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenEffects fx;
        ASSERT_EQ(1, fx.BeginFlash(1, 800, 600, kStart, c.t1, c.t2, c.t3));
        EXPECT_EQ(SLOT_FLASH, fx.flashImageSlot);
        EXPECT_EQ(1, fx.blendKind);
        EXPECT_EQ(800, fx.flashSprite.current.rectWidth);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.at);
            fx.Update(kStart + s.at, 0);
            EXPECT_EQ(s.active, fx.flashActive);
            EXPECT_NEAR(s.alpha, fx.flashSprite.current.alpha, 1e-3);
        }
    }
}

TEST(ScreenEffects, FinishEndsBothAtOnce) {
    ScreenEffects fx;
    fx.BeginFlash(0, 800, 600, kStart, 100, 100, 100);
    fx.BeginQuake(5, 10, 800, 600, kStart);
    EXPECT_EQ(1, fx.Update(kStart + 10, 0));
    // The second argument cuts both effects short, and the update returns 0 as nothing is left
    // running.
    EXPECT_EQ(0, fx.Update(kStart + 20, 1));
    EXPECT_EQ(0u, fx.flashActive);
    EXPECT_EQ(0u, fx.quakeActive);
    EXPECT_EQ(0.0f, fx.flashSprite.current.alpha);
    EXPECT_EQ(0, fx.Update(kStart + 30, 0));
}

// The quake's largest swing along each axis over its run, and how long it ran.
struct QuakeRun {
    float maxX = 0, maxY = 0;
    u32 endedAt = 0;
};

QuakeRun RunQuake(ScreenEffects& fx, i32 direction, i32 count) {
    fx.BeginQuake(direction, count, 800, 600, kStart);
    QuakeRun run;
    // The upper bound ends the loop even if the quake does not stop, and endedAt then stays 0.
    for (u32 t = 0; t <= 100000 && fx.quakeActive; t += 10) {
        fx.Update(kStart + t, 0);
        run.maxX = std::max(run.maxX, std::fabs(fx.quakeSprite.current.x));
        run.maxY = std::max(run.maxY, std::fabs(fx.quakeSprite.current.y));
        if (!fx.quakeActive) run.endedAt = t;
    }
    return run;
}

TEST(ScreenEffects, QuakeShakesAlongItsDirectionForItsCount) {
    struct Case {
        i32 direction, count;
        float maxX, maxY;
        u32 endedAt;
    };
    // One count lasts 100 ms and swings up to 32 pixels. Direction 1 is vertical, 5 and 13 are
    // horizontal, and 3 is a diagonal where each axis gets 32 * 0.7071 = 22.6. Direction 99 runs
    // its full time without moving, and a count of zero or less runs for no time.
    for (const Case& c : {Case{5, 3, 32, 0, 300}, Case{13, 3, 32, 0, 300}, Case{1, 2, 0, 32, 200},
                          Case{3, 1, 32 * 0.7071f, 32 * 0.7071f, 100}, Case{99, 4, 0, 0, 400}, Case{5, 0, 0, 0, 0},
                          Case{5, -3, 0, 0, 0}}) {
        SCOPED_TRACE(c.direction * 1000 + c.count);
        ScreenEffects fx;
        const QuakeRun run = RunQuake(fx, c.direction, c.count);
        EXPECT_NEAR(c.maxX, run.maxX, 0.5f);
        EXPECT_NEAR(c.maxY, run.maxY, 0.5f);
        // The tolerance above would let the swing go slightly past 32, so the limit is checked on
        // its own.
        EXPECT_LE(run.maxX, 32.0f);
        EXPECT_EQ(c.endedAt, run.endedAt);
        EXPECT_EQ(800, fx.quakeSprite.current.rectWidth);
        EXPECT_EQ(600, fx.quakeSprite.current.rectHeight);
    }
}

TEST(ScreenEffects, DirectionZeroTakesOneFromTheEngineGenerator) {
    for (u32 seed : {1u, 2u, 12345u}) {
        SeedRandom(seed);
        // The low four bits give 0 to 15, and adding one lands on directions 1 to 16. Seeding
        // again afterwards lets BeginQuake draw the same number.
        const i32 expected = (Random() & 15) + 1;
        SeedRandom(seed);
        ScreenEffects random, chosen;
        random.BeginQuake(QUAKE_RANDOM, 3, 800, 600, kStart);
        chosen.BeginQuake(expected, 3, 800, 600, kStart);
        EXPECT_EQ(chosen.quakeSprite.keys[0].x, random.quakeSprite.keys[0].x) << seed;
        EXPECT_EQ(chosen.quakeSprite.keys[0].y, random.quakeSprite.keys[0].y) << seed;
    }
}

TEST(ScreenEffects, TheSceneIsDrawnWithTheQuakeWhileItRuns) {
    ScreenEffects fx;
    SpriteState main;
    main.Reset(1);
    // Addresses are compared, since StageState hands back a reference to one of two states, the
    // caller's or the quake's.
    EXPECT_EQ(&main, &fx.StageState(main));
    fx.BeginQuake(5, 2, 800, 600, kStart);
    EXPECT_EQ(&fx.quakeSprite.current, &fx.StageState(main));
    RunQuake(fx, 5, 2);
    EXPECT_EQ(&main, &fx.StageState(main));
}

// Holds the window, graphics manager and effects for tests that look at drawn pixels. A test calls
// Open first, because the window size differs between them; TearDown runs either way.
class FlashDrawTest : public ::testing::Test {
protected:
    void Open(u32 w, u32 h) {
        host::UseHeadless();
        host::window::WindowDesc d;
        d.className = "FlashDrawTest";
        d.title = "flash";
        d.outerWidth = int(w);
        d.outerHeight = int(h);
        window = host::window::CreateWindow(d);
        ASSERT_NE(nullptr, window);
        ASSERT_EQ(1, gm->Init(window, nullptr, w, h, 0));
        width = w;
        height = h;
    }
    void TearDown() override {
        // The manager was set up on the window, so it goes before the window does. The null check
        // covers an Open that failed before there was a window.
        gm.reset();
        if (window) host::window::DestroyWindow(window);
    }
    std::vector<u32> DrawToBackBuffer(ScreenOffset offset) {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(1, gm->device.BeginFrame(1));
        EXPECT_EQ(1, fx.Draw(*gm, offset));
        host::gpu::SurfacePtr back;
        gm->Device3D()->GetBackBuffer(0, &back);
        std::vector<u32> out = testsupport::ReadSurfacePixels(*back);
        gm->device.EndFrame(0);
        return out;
    }
    // Every pixel inside the rectangle is lit, every one outside is black.
    void ExpectLitExactly(const std::vector<u32>& frame, u32 frameWidth, int x0, int y0, int x1, int y1) {
        int wrong = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            const int x = int(i % frameWidth), y = int(i / frameWidth);
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            const u32 red = (frame[i] >> 16) & 0xFF;
            // Inside, red may fall a little short of 255; outside it must be exactly 0. Only red
            // is looked at, so the flash texture needs full red.
            if (inside ? red < 250 : red != 0) {
                // A wholly wrong 1024 x 768 frame has 786432 bad pixels, so the first five are
                // printed and the rest only counted.
                if (wrong++ < 5) ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << frame[i];
            }
        }
        EXPECT_EQ(0, wrong);
    }

    host::window::WindowHandle window = nullptr;
    std::unique_ptr<GraphicsManager> gm = std::make_unique<GraphicsManager>();
    ScreenEffects fx;
    u32 width = 0, height = 0;
};

TEST_F(FlashDrawTest, NormalFlashCoversTheGamePicture) {
    Open(1024, 768);
    ASSERT_EQ(1, ScreenEffects::MakeFlashTexture(*gm, 800, 600, 255, 255, 255));
    fx.BeginFlash(FLASH_BLEND_NORMAL, 800, 600, kStart, 100, 0, 100);
    fx.Update(kStart, 0);
    // The offset centres the picture: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84. At the
    // start time alpha is 1, so the white texture shows at full strength.
    ExpectLitExactly(DrawToBackBuffer(ScreenOffset{112, 84}), width, 112, 84, 912, 684);
}

TEST_F(FlashDrawTest, AdditiveFlashCoversTheGamePictureWhateverTheOffset) {
    Open(1024, 768);
    ASSERT_EQ(1, ScreenEffects::MakeFlashTexture(*gm, 800, 600, 255, 255, 255));
    fx.BeginFlash(1, 800, 600, kStart, 100, 0, 100);
    fx.Update(kStart, 0);
    struct Case {
        ScreenOffset offset;
    };
    // Centred, in the top left corner, and flush with the right edge, as 224 + 800 = 1024.
    for (const Case& c : {Case{{112, 84}}, Case{{0, 0}}, Case{{224, 0}}}) {
        SCOPED_TRACE(c.offset.x * 1000 + c.offset.y);
        ExpectLitExactly(DrawToBackBuffer(c.offset), width, c.offset.x, c.offset.y, c.offset.x + 800, c.offset.y + 600);
        // The normal way of drawing is back for whatever comes next.
        EXPECT_EQ(u32(DRAW_D3DX_SPRITE), gm->quadRenderer.mode);
        u32 dest = 0;
        gm->Device3D()->GetRenderState(host::gpu::RenderState::DestBlend, &dest);
        EXPECT_EQ(u32(host::gpu::Blend::InvSrcAlpha), dest);
    }
}

TEST_F(FlashDrawTest, AdditiveFlashFillsATargetSmallerThanTheScreen) {
    Open(1024, 768);
    ASSERT_EQ(1, ScreenEffects::MakeFlashTexture(*gm, 800, 600, 255, 255, 255));
    ASSERT_EQ(1, gm->CreateRenderTarget(5, 800, 600, TEXTURE_FORMAT_A8R8G8B8));
    fx.BeginFlash(1, 800, 600, kStart, 100, 0, 100);
    fx.Update(kStart, 0);
    ASSERT_EQ(1, gm->device.BeginFrame(1));
    ASSERT_EQ(1, gm->BeginRenderTarget(5, 1));
    // The target is 800 x 600 and the screen 1024 x 768. A quad scaled against the screen would
    // cover only 800 * 800 / 1024 = 625 of the target's 800 columns.
    EXPECT_EQ(1, fx.Draw(*gm, ScreenOffset{}));
    gm->EndRenderTarget(5);
    gm->device.EndFrame(0);
    u32* px = nullptr;
    ASSERT_EQ(1, gm->GetRenderTarget(5)->ReadPixels(gm->Device3D(), &px, 1));
    ExpectLitExactly(std::vector<u32>(px, px + 800 * 600), 800, 0, 0, 800, 600);
    std::free(px);
}

TEST_F(FlashDrawTest, NothingIsDrawnOnceTheFlashHasEnded) {
    Open(800, 600);
    ASSERT_EQ(1, ScreenEffects::MakeFlashTexture(*gm, 800, 600, 255, 0, 0));
    EXPECT_EQ(0, fx.Draw(*gm, ScreenOffset{}));
    fx.BeginFlash(FLASH_BLEND_NORMAL, 800, 600, kStart, 100, 0, 100);
    // One keyframe a frame, however late the frames come.
    for (int frame = 0; frame < 3; ++frame) fx.Update(kStart + 1000, 0);
    // The flash has three keys, fade, hold and fade out, so it takes three updates to end even at
    // a time long past them.
    ASSERT_EQ(0u, fx.flashActive);
    EXPECT_EQ(0, fx.Draw(*gm, ScreenOffset{}));
}

}  // namespace
