#include "engine/graphics/transition_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "host/gpu/sprite.h"
#include "host/sys/backend.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;

namespace {

// Any frame time will do; not 0, which a sprite keeps for "never started".
constexpr u32 kStart = 100000;
constexpr u32 kA8R8G8B8 = 21;

std::unique_ptr<TransitionEffect> MakeTransition(i32 width, i32 height) {
    auto t = std::make_unique<TransitionEffect>();
    t->Resize(width, height);
    return t;
}

void Begin(TransitionEffect& t, u32 number) {
    ASSERT_EQ(1, t.Prepare(number, 0, 1));
    ASSERT_EQ(1, t.Start(kStart));
}

// One update per millisecond from the start up to and including `ms`.
void RunTo(TransitionEffect& t, u32 from, u32 ms) {
    for (u32 m = from; m <= ms; ++m) t.Update(kStart + m, 0);
}

// One update per millisecond until the transition ends: the time of the update
// in which it did. Every update until then reports it as running.
u32 RunToEnd(TransitionEffect& t, u32 limit = 10000) {
    for (u32 ms = 0; ms <= limit; ++ms) {
        EXPECT_EQ(1, t.Update(kStart + ms, 0)) << ms;
        if (!t.running) return ms;
    }
    return limit + 1;
}

TEST(TransitionEffectTest, EveryBuiltInEffectEndsOnTime) {
    struct Case {
        u32 number;
        int sprites;
        u8 drawKind;
        u32 endMs;
    };
    const Case cases[] = {
        {1, 1, 0, 500},     {2, 1, 0, 2000},    {3, 1, 0, 5000},    {4, 50, 4, 1625}, {5, 50, 4, 1625},
        {6, 40, 4, 1375},   {7, 40, 4, 1375},   {8, 50, 4, 800},    {9, 50, 4, 800},  {10, 40, 4, 800},
        {11, 40, 4, 800},   {12, 1, 0, 1000},   {13, 1, 1, 1000},   {14, 1, 0, 1000}, {15, 1, 1, 1000},
        {16, 2, 5, 1000},   {17, 2, 4, 1000},   {18, 2, 5, 1000},   {19, 2, 4, 1000}, {20, 300, 4, 4300},
        {21, 300, 4, 4300}, {22, 300, 4, 4300}, {23, 300, 4, 4300}, {24, 1, 0, 1000}, {25, 1, 0, 1000},
        {26, 1, 0, 1000},   {27, 1, 0, 1000},   {28, 1, 1, 1000},   {29, 1, 1, 1000}, {30, 1, 1, 1000},
        {31, 1, 1, 1000},   {32, 1, 7, 1602},   {33, 1, 7, 1501},   {34, 2, 3, 2000}, {35, 1, 0, 500},
        {36, 1, 1, 500},    {37, 1, 0, 500},    {38, 1, 1, 500},    {39, 2, 5, 1000}, {40, 2, 4, 1000},
        {41, 2, 5, 1000},   {42, 2, 4, 1000},   {43, 50, 4, 295},   {44, 50, 4, 295}, {45, 1, 0, 300},
        {46, 1, 0, 300},
    };
    auto t = MakeTransition(800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Begin(*t, c.number);
        EXPECT_EQ(c.sprites, t->effectCount);
        EXPECT_EQ(c.drawKind, t->drawKind);
        EXPECT_EQ(c.endMs, RunToEnd(*t));
        EXPECT_EQ(TRANSITION_DRAW_IDLE, t->drawKind);
        EXPECT_EQ(0u, t->prepared);
        EXPECT_EQ(0, t->Update(kStart + c.endMs + 1, 0));
    }
}

TEST(TransitionEffectTest, StripsAndTilesGrowFromTheirEdge) {
    struct Case {
        u32 number;
        int sprite;
        u32 ms;
        float x, y;
        i32 rectX, rectY, rectWidth, rectHeight;
    };
    const Case cases[] = {
        // The last of 50 strips from the left waits 49 x 25 ms, then takes 400.
        {4, 49, 1225, 784, 0, 784, 0, 0, 600},
        {4, 49, 1425, 784, 0, 784, 0, 8, 600},
        {4, 49, 1625, 784, 0, 784, 0, 16, 600},
        // From the right a strip grows leftward from its right edge.
        {5, 0, 200, 792, 0, 792, 0, 8, 600},
        {5, 49, 1625, 0, 0, 0, 0, 16, 600},
        // From the bottom: rows 15 apart, 16 high, growing upward.
        {7, 39, 1175, 0, 7, 0, 7, 800, 8},
        {7, 0, 400, 0, 584, 0, 584, 800, 16},
        // Tiles of 40 in a wave 100 ms per diagonal step.
        {20, 299, 3300, 760, 560, 760, 560, 0, 0},
        {20, 299, 3800, 760, 560, 760, 560, 20, 20},
        {20, 299, 4300, 760, 560, 760, 560, 40, 40},
        {21, 0, 500, 780, 0, 780, 0, 20, 20},
        {22, 0, 500, 780, 580, 780, 580, 20, 20},
        {22, 0, 1000, 760, 560, 760, 560, 40, 40},
        {22, 299, 4300, 0, 0, 0, 0, 40, 40},
        {23, 0, 500, 0, 580, 0, 580, 20, 20},
        // Halves anchored at the far edge.
        {39, 1, 500, 600, 0, 600, 0, 200, 600},
        {40, 1, 500, 600, 0, 600, 0, 200, 600},
        {40, 1, 1000, 400, 0, 400, 0, 400, 600},
        {41, 1, 500, 0, 450, 0, 450, 800, 150},
        {42, 0, 500, 0, 0, 0, 0, 800, 150},
        // Doors.
        {16, 1, 500, 600, 0, 400, 0, 400, 600},
        {19, 0, 500, 0, -150, 0, 0, 800, 300},
    };
    auto t = MakeTransition(800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " sprite " << c.sprite << " at " << c.ms);
        t->Reset();
        Begin(*t, c.number);
        RunTo(*t, 0, c.ms);
        const SpriteState& s = t->effectSprites[c.sprite].current;
        EXPECT_FLOAT_EQ(c.x, s.x);
        EXPECT_FLOAT_EQ(c.y, s.y);
        EXPECT_EQ(c.rectX, s.rectX);
        EXPECT_EQ(c.rectY, s.rectY);
        EXPECT_EQ(c.rectWidth, s.rectWidth);
        EXPECT_EQ(c.rectHeight, s.rectHeight);
    }
}

TEST(TransitionEffectTest, EffectsStayWithinTheirSpritesOnLargerScreens) {
    // 1280 x 960 would make 768 tiles and 80 strips; the table holds 600.
    auto t = MakeTransition(1280, 960);
    Begin(*t, 20);
    EXPECT_EQ(kTransitionSpriteCount, t->effectCount);
    t->Reset();
    Begin(*t, 4);
    EXPECT_EQ(80, t->effectCount);
    // A screen smaller than one tile has none, and the transition ends at once.
    auto tiny = MakeTransition(30, 30);
    Begin(*tiny, 21);
    EXPECT_EQ(0, tiny->effectCount);
    EXPECT_EQ(1, tiny->Update(kStart, 0));
    EXPECT_EQ(0u, tiny->running);
}

TEST(TransitionEffectTest, CardSwapChangesPlacesHalfWay) {
    auto t = MakeTransition(800, 600);
    Begin(*t, 34);
    RunTo(*t, 0, 500);
    EXPECT_FLOAT_EQ(-125, t->effectSprites[0].current.x);
    EXPECT_FLOAT_EQ(0.75f, t->effectSprites[0].current.scaleX);
    EXPECT_FLOAT_EQ(125, t->effectSprites[1].current.x);
    EXPECT_FLOAT_EQ(0.375f, t->effectSprites[1].current.scaleY);
    RunTo(*t, 501, 1000);
    EXPECT_EQ(TRANSITION_DRAW_NEW_IN_FRONT, t->drawKind);
    EXPECT_EQ(TRANSITION_STEP_SPRITES, t->stepKind);
    RunTo(*t, 1001, 1500);
    EXPECT_FLOAT_EQ(125, t->effectSprites[0].current.x);
    EXPECT_FLOAT_EQ(0.75f, t->effectSprites[0].current.scaleX);
    EXPECT_FLOAT_EQ(-125, t->effectSprites[1].current.x);
    EXPECT_FLOAT_EQ(0.375f, t->effectSprites[1].current.scaleX);
}

TEST(TransitionEffectTest, MosaicThenFadeStartsTheFadeWhenTheRampHasEnded) {
    auto t = MakeTransition(800, 600);
    Begin(*t, 33);
    RunTo(*t, 0, 500);
    EXPECT_EQ(5, t->rampValue);
    RunTo(*t, 501, 1000);
    EXPECT_EQ(10, t->rampValue);
    EXPECT_EQ(TRANSITION_DRAW_OLD_MOSAIC, t->drawKind);
    RunTo(*t, 1001, 1001);
    EXPECT_EQ(TRANSITION_FADE, t->effectNumber);
    EXPECT_EQ(TRANSITION_DRAW_NEW_OVER_OLD, t->drawKind);
    EXPECT_FLOAT_EQ(0.0f, t->effectSprites[0].current.alpha);
    RunTo(*t, 1002, 1251);
    EXPECT_FLOAT_EQ(0.5f, t->effectSprites[0].current.alpha);
}

TEST(TransitionEffectTest, MosaicInAndOutKeepsItsBlocksBetweenTheStages) {
    auto t = MakeTransition(800, 600);
    Begin(*t, 32);
    EXPECT_EQ(TRANSITION_STEP_RAMP_THEN_MOSAIC, t->stepKind);
    RunTo(*t, 0, 801);
    EXPECT_EQ(TRANSITION_DRAW_NEW_MOSAIC, t->drawKind);
    EXPECT_EQ(TRANSITION_STEP_RAMP_THEN_END, t->stepKind);
    // The new scene is drawn in its largest blocks in the frame the stage
    // changes, not unblocked for one frame.
    EXPECT_EQ(10, t->rampValue);
    RunTo(*t, 802, 1201);
    EXPECT_EQ(5, t->rampValue);
}

TEST(TransitionEffectTest, RampRunsOnTheTimeItIsGiven) {
    struct Case {
        u32 duration;
        i32 from, to;
        u32 ms;
        i32 value;
        int result;
    };
    const Case cases[] = {
        {800, 0, 10, 0, 0, 1},    {800, 0, 10, 400, 5, 1}, {800, 0, 10, 799, 9, 1},  {800, 0, 10, 800, 10, 1},
        {800, 0, 10, 801, 10, 0}, {800, 10, 0, 80, 9, 1},  {800, 10, 0, 5000, 0, 0}, {0, 3, 7, 0, 7, 0},
    };
    auto t = MakeTransition(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " at " << c.ms);
        t->StartRamp(kStart, c.duration, c.from, c.to);
        EXPECT_EQ(c.result, t->RampProgress(kStart + c.ms));
        EXPECT_EQ(c.value, t->rampValue);
    }
    // A start across the clock's wrap.
    t->StartRamp(0xFFFFFF00u, 800, 0, 10);
    EXPECT_EQ(1, t->RampProgress(0x00000090u));
    EXPECT_EQ(5, t->rampValue);
}

TEST(TransitionEffectTest, PrepareFlipsTheTargetsAndIsRefusedUntilTheEnd) {
    auto t = MakeTransition(800, 600);
    EXPECT_EQ(TRANSITION_STEP_SPRITES, t->stepKind);
    EXPECT_EQ(TRANSITION_DRAW_IDLE, t->drawKind);
    ASSERT_EQ(1, t->Prepare(4, 0, 1));
    EXPECT_EQ(1, t->currentTarget);
    EXPECT_EQ(TRANSITION_STEP_PREPARED, t->stepKind);
    EXPECT_EQ(0, t->Prepare(5, 0, 1));   // prepared
    EXPECT_EQ(0, t->Update(kStart, 0));  // prepared is not running
    t->Start(kStart);
    EXPECT_EQ(0, t->Prepare(5, 0, 1));  // running
    EXPECT_EQ(1, t->currentTarget);
    EXPECT_EQ(1, t->Update(kStart + 1, 1));  // finish ends it at once
    EXPECT_EQ(0u, t->running);
    EXPECT_EQ(TRANSITION_DRAW_IDLE, t->drawKind);
    EXPECT_EQ(1, t->Prepare(5, 0, 1));
    EXPECT_EQ(0, t->currentTarget);
}

TEST(TransitionEffectTest, NothingToPlayEndsAtTheFirstUpdate) {
    // Effects off turn every number into 0; the targets flip all the same.
    struct Case {
        u32 number;
        int effectsOn;
    };
    const Case cases[] = {{4, 0}, {65535, 0}, {0, 1}, {47, 1}, {1000, 1}, {65534, 1}, {65536, 1}, {0xFFFFFFFFu, 1}};
    auto t = MakeTransition(800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const i32 target = t->currentTarget;
        ASSERT_EQ(1, t->Prepare(c.number, 0, c.effectsOn));
        EXPECT_EQ(1 - target, t->currentTarget);
        if (!c.effectsOn) {
            EXPECT_EQ(0u, t->effectNumber);
        }
        t->Start(kStart);
        EXPECT_EQ(0, t->effectCount);
        EXPECT_EQ(TRANSITION_DRAW_IDLE, t->drawKind);
        EXPECT_EQ(1, t->Update(kStart, 0));
        EXPECT_EQ(0u, t->running);
        EXPECT_EQ(0, t->Update(kStart + 1, 0));
    }
}

// A mask that answers a fixed run of step results, then 0.
class ScriptedMask : public TransitionMask {
public:
    void SetStartTime(u32 now) override { startTime = now; }
    int Step(u32 now) override {
        lastStep = now;
        return next < steps.size() ? steps[next++] : 0;
    }
    const u8* Alpha(i32* w, i32* h) const override {
        *w = width;
        *h = height;
        return alpha.empty() ? nullptr : alpha.data();
    }

    std::vector<int> steps;
    size_t next = 0;
    u32 startTime = 0, lastStep = 0;
    std::vector<u8> alpha;
    i32 width = 0, height = 0;
};

TEST(TransitionEffectTest, MaskTransitionRunsWhileTheMaskSteps) {
    auto t = MakeTransition(800, 600);
    ScriptedMask mask;
    mask.steps = {2, 1, 2};
    t->SetMask(&mask);
    Begin(*t, TRANSITION_MASK);
    EXPECT_EQ(kStart, mask.startTime);
    EXPECT_EQ(1, t->maskTarget);
    EXPECT_EQ(TRANSITION_DRAW_MASK, t->drawKind);
    EXPECT_EQ(1, t->effectCount);
    EXPECT_EQ(3u, RunToEnd(*t));
    EXPECT_EQ(kStart + 3, mask.lastStep);

    // Without a mask it ends in its first frame.
    t->SetMask(nullptr);
    Begin(*t, TRANSITION_MASK);
    EXPECT_EQ(0u, RunToEnd(*t));
}

// The screen size alone takes no buffers: the effects that need them make
// them, opaque black.
TEST(TransitionEffectTest, BuffersAreOpaqueBlackAndSizeCanBeRefused) {
    auto t = MakeTransition(6, 4);
    EXPECT_EQ(nullptr, t->bufferA);
    EXPECT_EQ(nullptr, t->bufferB);
    EXPECT_EQ(6, t->bufferWidth);
    EXPECT_EQ(4, t->bufferHeight);
    ASSERT_EQ(1, t->HaveBuffers());
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(0xFF000000u, t->bufferA[i]);
        EXPECT_EQ(0xFF000000u, t->bufferB[i]);
    }
    EXPECT_EQ(6, t->mainSprite.current.rectWidth);
    EXPECT_EQ(4, t->effectSprites[1].current.rectHeight);
    for (i32 bad : {0, -5, 16385}) {
        EXPECT_EQ(0, t->Resize(4, bad)) << bad;
        EXPECT_EQ(0, t->HaveBuffers()) << bad;
        EXPECT_EQ(0, t->AllocBuffers(bad, 4)) << bad;
        EXPECT_EQ(nullptr, t->bufferA);
        EXPECT_EQ(0, t->bufferWidth);
        EXPECT_EQ(0, t->Mosaic(3));
    }
    t->FreeBuffers();
    EXPECT_EQ(nullptr, t->bufferB);
}

TEST(TransitionEffectTest, MosaicFillsWholeBlocksWithTheirCentre) {
    constexpr i32 kW = 7, kH = 5;
    auto t = MakeTransition(kW, kH);
    ASSERT_EQ(1, t->HaveBuffers());
    auto a = [](i32 x, i32 y) { return 0xFF000000u | u32(y) << 8 | u32(x); };
    for (i32 y = 0; y < kH; ++y)
        for (i32 x = 0; x < kW; ++x) t->bufferA[size_t(y) * kW + x] = a(x, y);
    struct Case {
        i32 block;
        // The pixel of A each pixel of B shows, as (x, y) -> source.
        u32 (*expect)(i32 x, i32 y);
    };
    const Case cases[] = {
        // 0 and 1 copy A.
        {0, [](i32 x, i32 y) { return 0xFF000000u | u32(y) << 8 | u32(x); }},
        {1, [](i32 x, i32 y) { return 0xFF000000u | u32(y) << 8 | u32(x); }},
        // Blocks of 2: centres at offset 1; column 6 and row 4 keep A.
        {2,
         [](i32 x, i32 y) {
             if (x >= 6 || y >= 4) return 0xFF000000u | u32(y) << 8 | u32(x);
             return 0xFF000000u | u32(y / 2 * 2 + 1) << 8 | u32(x / 2 * 2 + 1);
         }},
        // Blocks of 3: one row of two blocks, centres at offset 1.
        {3,
         [](i32 x, i32 y) {
             if (x >= 6 || y >= 3) return 0xFF000000u | u32(y) << 8 | u32(x);
             return 0xFF000000u | u32(1) << 8 | u32(x / 3 * 3 + 1);
         }},
        // Larger than the buffer: no whole block, a plain copy.
        {6, [](i32 x, i32 y) { return 0xFF000000u | u32(y) << 8 | u32(x); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        std::fill(t->bufferB.get(), t->bufferB.get() + kW * kH, 0u);
        ASSERT_EQ(1, t->Mosaic(c.block));
        for (i32 y = 0; y < kH; ++y)
            for (i32 x = 0; x < kW; ++x) EXPECT_EQ(c.expect(x, y), t->bufferB[size_t(y) * kW + x]) << x << "," << y;
    }
}

// The stage's two targets on a small headless device: the old scene red, the
// new one blue, composed onto a green back buffer.
class TransitionDrawTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 32;
    static constexpr u32 kOld = 0xFFFF0000u, kNew = 0xFF0000FFu, kBack = 0xFF00FF00u;

    void SetUp() override {
        host::UseHeadless();
        device = testsupport::MakeGpuDevice(kW, kH);
        ASSERT_TRUE(device);
        testsupport::SetEngineDrawStates(*device);
        ASSERT_EQ(RESULT_OK, CreateSprite(device, &sprite));
        quad.SetDevice(device.get(), sprite.get());
        for (RenderTarget& rt : targets) ASSERT_EQ(1, rt.Create(device.get(), kW, kH, kA8R8G8B8));
        transition = MakeTransition(kW, kH);
        canvas.device = device.get();
        canvas.renderer = &quad;
        canvas.targets[0] = &targets[0];
        canvas.targets[1] = &targets[1];
    }
    // After a preparation the new scene is in the current target.
    void PaintScenes() {
        Paint(transition->currentTarget, std::vector<u32>(kW * kH, kNew));
        Paint(1 - transition->currentTarget, std::vector<u32>(kW * kH, kOld));
    }
    void Paint(int target, const std::vector<u32>& pixels) {
        testsupport::WriteSurfacePixels(*targets[target].surface, pixels);
    }
    std::vector<u32> TargetPixels(int target) { return testsupport::ReadSurfacePixels(*targets[target].surface); }
    std::vector<u32> Compose() {
        device->Clear(0, nullptr, CLEAR_TARGET, kBack, 1.0f, 0);
        EXPECT_EQ(RESULT_OK, device->BeginScene());
        transition->Draw(canvas, transition->mainSprite.current);
        device->EndScene();
        SurfacePtr back;
        device->GetBackBuffer(0, &back);
        return testsupport::ReadSurfacePixels(*back);
    }
    static u32 At(const std::vector<u32>& px, int x, int y) { return px[size_t(y) * kW + x]; }

    DevicePtr device;
    SpritePtr sprite;
    QuadRenderer quad;
    RenderTarget targets[2];
    std::unique_ptr<TransitionEffect> transition;
    TransitionCanvas canvas;
};

TEST_F(TransitionDrawTest, PartsOfBothScenesShowWhereTheEffectPutsThem) {
    struct Case {
        u32 number;
        u32 ms;
        // Colours at x = 4, 28, 36 and 60 on the middle row.
        u32 at[4];
    };
    const Case cases[] = {
        {0, 0, {kNew, kNew, kNew, kNew}},     // idle: the new scene
        {12, 500, {kNew, kNew, kOld, kOld}},  // wipe from the left, half way
        {13, 500, {kOld, kOld, kNew, kNew}},  // the old scene wipes away leftward
        {16, 500, {kOld, kNew, kNew, kOld}},  // the old scene's doors half open
        {17, 500, {kNew, kOld, kOld, kNew}},  // the new scene's doors half closed
        {4, 200, {kNew, kOld, kNew, kOld}},   // strips from the left, each at its own width
        {24, 500, {kNew, kNew, kOld, kOld}},  // the new scene half slid in from the left
        {28, 500, {kOld, kOld, kNew, kNew}},  // the old scene half slid out to the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        transition->Reset();
        ASSERT_EQ(1, transition->Prepare(c.number, 0, 1));
        transition->Start(kStart);
        PaintScenes();
        RunTo(*transition, 0, c.ms);
        const std::vector<u32> px = Compose();
        const int xs[4] = {4, 28, 36, 60};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.at[i], At(px, xs[i], kH / 2)) << "x " << xs[i];
    }
}

TEST_F(TransitionDrawTest, AFadeBlendsTheScenesAndTheOffsetMovesThem) {
    ASSERT_EQ(1, transition->Prepare(1, 0, 1));
    transition->Start(kStart);
    PaintScenes();
    RunTo(*transition, 0, 250);
    const u32 mid = At(Compose(), 20, 10);
    EXPECT_NEAR(0x7F, int(mid >> 16 & 0xFF), 2);
    EXPECT_NEAR(0x7F, int(mid & 0xFF), 2);

    transition->Update(kStart + 251, 1);
    canvas.offsetX = 8;
    canvas.offsetY = 4;
    const std::vector<u32> px = Compose();
    EXPECT_EQ(kBack, At(px, 4, 10));
    EXPECT_EQ(kBack, At(px, 20, 2));
    EXPECT_EQ(kNew, At(px, 12, 6));
}

TEST_F(TransitionDrawTest, TheMaskDecidesWhereTheNewSceneShows) {
    ScriptedMask mask;
    mask.steps = {2, 2};
    // Wider than the targets: only what lies on them is written.
    mask.width = kW + 16;
    mask.height = kH;
    mask.alpha.assign(size_t(mask.width) * kH, 0);
    for (i32 y = 0; y < kH; ++y)
        for (i32 x = kW / 2; x < mask.width; ++x) mask.alpha[size_t(y) * mask.width + x] = 255;
    transition->SetMask(&mask);
    ASSERT_EQ(1, transition->Prepare(TRANSITION_MASK, 0, 1));
    transition->Start(kStart);
    PaintScenes();
    transition->Update(kStart, 0);
    const std::vector<u32> px = Compose();
    EXPECT_EQ(kOld, At(px, 10, 10));
    EXPECT_EQ(kNew, At(px, 50, 10));
}

TEST_F(TransitionDrawTest, MosaicsGoThroughTheTargetsWhateverTheBufferSize) {
    // Noise in the new target; a mosaic blocks it up in place, and where no
    // whole block fits (blocks of 5: columns 60 on, rows 30 on) it stays.
    ASSERT_EQ(1, transition->Prepare(32, 0, 1));
    transition->Start(kStart);
    PaintScenes();
    const std::vector<u32> noise = testsupport::NoisePicture(kW, kH, 7);
    transition->stepKind = TRANSITION_STEP_RAMP_THEN_END;
    transition->drawKind = TRANSITION_DRAW_NEW_MOSAIC;
    std::vector<u32> after;
    for (int block : {5, 4}) {
        SCOPED_TRACE(block);
        Paint(transition->currentTarget, noise);
        transition->rampValue = block;
        Compose();
        after = TargetPixels(transition->currentTarget);
        const int blockedW = kW / block * block, blockedH = kH / block * block, half = block / 2;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool blocked = x < blockedW && y < blockedH;
                const size_t from = blocked ? size_t(y / block * block + half) * kW + size_t(x / block * block + half)
                                            : size_t(y) * kW + size_t(x);
                ASSERT_EQ(noise[from], after[size_t(y) * kW + x]) << x << "," << y;
            }
    }

    // Buffers of another size than the targets: only the overlap moves.
    for (auto size : {std::pair<i32, i32>{kW / 2, kH / 2}, std::pair<i32, i32>{kW * 2, kH + 3}}) {
        SCOPED_TRACE(size.first);
        ASSERT_EQ(1, transition->AllocBuffers(size.first, size.second));
        Paint(transition->currentTarget, noise);
        Compose();
        after = TargetPixels(transition->currentTarget);
        EXPECT_EQ(noise[size_t(2) * kW + 2], after[0]);
        if (size.first < kW) {
            EXPECT_EQ(noise[size_t(kH - 1) * kW + kW - 1], after[size_t(kH - 1) * kW + kW - 1]);
        }
    }

    // The old scene's mosaic is made from what was read at the start.
    ASSERT_EQ(1, transition->AllocBuffers(kW, kH));
    const int old = 1 - transition->currentTarget;
    Paint(old, noise);
    ASSERT_EQ(1, transition->ReadOldScene(canvas));
    Paint(old, std::vector<u32>(kW * kH, kOld));
    transition->drawKind = TRANSITION_DRAW_OLD_MOSAIC;
    transition->rampValue = 2;
    Compose();
    after = TargetPixels(old);
    EXPECT_EQ(noise[size_t(1) * kW + 1], after[0]);
    EXPECT_EQ(noise[size_t(1) * kW + 1], after[size_t(1) * kW + 1]);
    EXPECT_EQ(noise[size_t(3) * kW + 3], after[size_t(2) * kW + 3]);
}

// The old scene dissolves from the copy read at its start, in three bytes a
// pixel when all its pixels have one alpha; B only lives while new blocks
// are written, and blocks the target still holds are not written again. The
// new scene's mosaic is blocked up where it was read and holds A alone, also
// when it follows the old one's. Each holds the staging copy of its own
// target only.
TEST_F(TransitionDrawTest, MosaicsHoldOnlyTheCopiesTheyNeed) {
    constexpr i64 kPixels = i64(kW) * kH;
    struct Case {
        const char* name;
        u32 alphaMask, alphaSet;  // applied to the noise of the old scene
        i64 oldSceneBytes;
    };
    const Case cases[] = {
        {"opaque", 0x00FFFFFFu, 0xFF000000u, 3 * kPixels},
        {"one alpha", 0x00FFFFFFu, 0x80000000u, 3 * kPixels},
        {"alphas vary", 0xFFFFFFFFu, 0, 4 * kPixels},
    };
    // The old scene blocked up as the target should show it.
    auto blockedUp = [](const std::vector<u32>& scene, int block) {
        std::vector<u32> out(scene.size());
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool whole = x < kW / block * block && y < kH / block * block;
                const int half = block / 2;
                const size_t from = whole ? size_t(y / block * block + half) * kW + size_t(x / block * block + half)
                                          : size_t(y) * kW + size_t(x);
                out[size_t(y) * kW + x] = scene[from];
            }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transition->Reset();
        Compose();
        ASSERT_EQ(1, transition->Prepare(32, 0, 1));
        transition->Start(kStart);
        PaintScenes();
        std::vector<u32> scene = testsupport::NoisePicture(kW, kH, 11);
        for (u32& p : scene) p = (p & c.alphaMask) | c.alphaSet;
        const int oldIndex = 1 - transition->currentTarget;
        Paint(oldIndex, scene);
        ASSERT_EQ(1, transition->ReadOldScene(canvas));
        EXPECT_EQ(c.oldSceneBytes, transition->HeldBufferBytes());

        transition->drawKind = TRANSITION_DRAW_OLD_MOSAIC;
        const RenderTarget& oldTarget = targets[oldIndex];
        const RenderTarget& newTarget = targets[transition->currentTarget];
        for (int block : {3, 4}) {
            SCOPED_TRACE(block);
            transition->rampValue = block;
            Compose();
            EXPECT_EQ(c.oldSceneBytes, transition->HeldBufferBytes());
            EXPECT_TRUE(oldTarget.staging);
            EXPECT_EQ(blockedUp(scene, block), TargetPixels(oldIndex));
            const u64 written = oldTarget.surface->Version();
            Compose();
            EXPECT_EQ(written, oldTarget.surface->Version());
        }
        // Pixels put into the target otherwise get the blocks back.
        Paint(oldIndex, std::vector<u32>(kW * kH, kOld));
        Compose();
        EXPECT_EQ(blockedUp(scene, 4), TargetPixels(oldIndex));

        // The old target's staging copy goes with the old scene's mosaic.
        transition->drawKind = TRANSITION_DRAW_NEW_MOSAIC;
        for (int frame = 0; frame < 2; ++frame) {
            Compose();
            EXPECT_NE(nullptr, transition->bufferA);
            EXPECT_EQ(4 * kPixels, transition->HeldBufferBytes());
            EXPECT_FALSE(oldTarget.staging);
            EXPECT_TRUE(newTarget.staging);
        }
    }
}

// A fade after the old scene's mosaic needs none of its buffers.
TEST_F(TransitionDrawTest, AFadeAfterTheMosaicLetsItsBuffersGo) {
    ASSERT_EQ(1, transition->Prepare(33, 0, 1));
    transition->Start(kStart);
    PaintScenes();
    ASSERT_EQ(1, transition->ReadOldScene(canvas));
    transition->rampValue = 4;
    Compose();
    EXPECT_GT(transition->HeldBufferBytes(), 0);
    transition->drawKind = TRANSITION_DRAW_NEW_OVER_OLD;
    Compose();
    EXPECT_EQ(0, transition->HeldBufferBytes());
}

// A page that waits between transitions holds neither the mosaic's buffers
// nor the targets' staging copies; the next mosaic has them back as before.
TEST_F(TransitionDrawTest, BetweenTransitionsTheirCopiesAreLetGo) {
    ASSERT_EQ(1, transition->Prepare(32, 0, 1));
    transition->Start(kStart);
    PaintScenes();
    const std::vector<u32> noise = testsupport::NoisePicture(kW, kH, 3);
    Paint(transition->currentTarget, noise);
    transition->stepKind = TRANSITION_STEP_RAMP_THEN_END;
    transition->drawKind = TRANSITION_DRAW_NEW_MOSAIC;
    transition->rampValue = 4;
    Compose();
    ASSERT_TRUE(targets[transition->currentTarget].staging);
    transition->Reset();
    Compose();
    EXPECT_EQ(nullptr, transition->bufferA);
    EXPECT_EQ(nullptr, transition->bufferB);
    for (const RenderTarget& rt : targets) EXPECT_FALSE(rt.staging);

    // Made again at the next mosaic, opaque black until read into.
    EXPECT_EQ(1, transition->Mosaic(1));
    ASSERT_NE(nullptr, transition->bufferB);
    EXPECT_EQ(0xFF000000u, transition->bufferB[0]);
    EXPECT_EQ(kW, transition->bufferWidth);
    Paint(transition->currentTarget, noise);
    transition->drawKind = TRANSITION_DRAW_NEW_MOSAIC;
    Compose();
    const std::vector<u32> after = TargetPixels(transition->currentTarget);
    EXPECT_EQ(noise[size_t(2) * kW + 2], after[0]);
    EXPECT_EQ(noise[size_t(kH / 4 * 4 - 2) * kW + 6], after[size_t(kH - 1) * kW + 5]);
}

}  // namespace
