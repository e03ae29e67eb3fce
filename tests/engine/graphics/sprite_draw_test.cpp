/*
 * Checks how a SpriteState becomes draw arguments, first as plain arithmetic and then through a
 * camera on a real device object. The first test feeds State() to SpriteModeArgs and needs no
 * window. The others run on a fixture whose Open makes a window and then a device on it, after
 * which quads are placed from pixel positions. The device has to be released before its window is
 * destroyed.
 */
#include "engine/graphics/sprite_draw.h"

#include <gtest/gtest.h>

#include "engine/graphics/graphics_device.h"
#include "host/sys/backend.h"
#include "host/window/window.h"

namespace {

// Values differ within each group (position, rotation, rectangle, scale), so swapping two axes
// fails a check.
SpriteState State() {
    SpriteState s;
    s.Reset(1);
    s.x = 10;
    s.y = 20;
    s.z = 3;
    s.rotX = 1;
    s.rotY = 2;
    s.rotZ = 4;
    s.rectX = 5;
    s.rectY = 6;
    s.rectWidth = 200;
    s.rectHeight = 100;
    s.alpha = 0.5f;
    s.scaleX = 2;
    s.scaleY = 3;
    return s;
}

TEST(SpriteDraw, SpriteModeTurnsAndPlacesBySource) {
    struct Case {
        SpriteSource source;
        float rotationZ, centreX;
    };
    // The centre passed in is 7, and it comes through for the target source alone; the other three
    // get kDrawCentreMiddle. Rotation about z changes sign for text and target.
    for (const Case& c :
         {Case{SPRITE_SOURCE_IMAGE, 4, kDrawCentreMiddle}, Case{SPRITE_SOURCE_MOVIE, 4, kDrawCentreMiddle},
          Case{SPRITE_SOURCE_TEXT, -4, kDrawCentreMiddle}, Case{SPRITE_SOURCE_TARGET, -4, 7}}) {
        SCOPED_TRACE(c.source);
        const SpriteDrawArgs a = SpriteModeArgs(c.source, State(), ScreenOffset{100, 50}, 7, 8);
        // The screen offset is added to the position: 10 + 100 = 110 and 20 + 50 = 70.
        EXPECT_EQ(110, a.x);
        EXPECT_EQ(70, a.y);
        EXPECT_EQ(3, a.z);
        EXPECT_EQ(-1, a.rotationX);
        EXPECT_EQ(2, a.rotationY);
        EXPECT_EQ(c.rotationZ, a.rotationZ);
        EXPECT_EQ(c.centreX, a.centreX);
        EXPECT_EQ(5, a.sourceX);
        EXPECT_EQ(6, a.sourceY);
        EXPECT_EQ(200, a.sourceWidth);
        EXPECT_EQ(100, a.sourceHeight);
        EXPECT_EQ(0.5f, a.alpha);
        EXPECT_EQ(2, a.scaleX);
        EXPECT_EQ(3, a.scaleY);
    }
}

class WorldQuadTest : public ::testing::Test {
protected:
    void Open(u32 w, u32 h) {
        host::UseHeadless();
        host::window::WindowDesc d;
        d.className = "WorldQuadTest";
        d.title = "world";
        d.outerWidth = int(w);
        d.outerHeight = int(h);
        window = host::window::CreateWindow(d);
        ASSERT_NE(nullptr, window);
        ASSERT_EQ(1, gd.Create(window, nullptr, w, h, 0));
    }
    // Also runs after a test that has already released the device and cleared the window, hence
    // the null check.
    void TearDown() override {
        gd.Release();
        if (window) host::window::DestroyWindow(window);
    }
    host::window::WindowHandle window = nullptr;
    GraphicsDevice gd;
};

TEST_F(WorldQuadTest, TheDefaultCameraSeesTheScreenMiddleAtTheOrigin) {
    struct Case {
        u32 w, h;
    };
    for (const Case& c : {Case{800, 600}, Case{1024, 768}}) {
        SCOPED_TRACE(c.w);
        Open(c.w, c.h);
        WorldQuadPlacement p;
        ASSERT_EQ(1, PlaceWorldQuad(gd.device.get(), float(c.w) * 0.5f + 0.5f, float(c.h) * 0.5f + 0.5f, 1, 1, &p));
        EXPECT_NEAR(0, p.x, 1e-3);
        EXPECT_NEAR(0, p.y, 1e-3);
        // A pixel is a thousandth of a unit to within what the camera was tuned to.
        EXPECT_NEAR(1, p.scaleX, 1e-3);
        EXPECT_NEAR(1, p.scaleY, 1e-3);
        // Right and down on screen: the renderer takes x negated, y as it is.
        ASSERT_EQ(1, PlaceWorldQuad(gd.device.get(), float(c.w) * 0.5f + 100.5f, float(c.h) * 0.5f + 50.5f, 2, 1, &p));
        // Results count in pixels from the middle. The tolerance is wider than at the origin
        // because a small scale error is multiplied by the distance.
        EXPECT_NEAR(-100, p.x, 0.05);
        EXPECT_NEAR(50, p.y, 0.05);
        EXPECT_NEAR(2, p.scaleX, 2e-3);
        // The next pass opens into the same members, so this pair must go first. The null stops
        // TearDown from destroying the window twice.
        gd.Release();
        host::window::DestroyWindow(window);
        window = nullptr;
    }
    // The output pointer is null too, so the refusal must come before anything is written.
    EXPECT_EQ(0, PlaceWorldQuad(nullptr, 0, 0, 1, 1, nullptr));
}

TEST_F(WorldQuadTest, AStateLandsWhereTheSpriteModePutsIt) {
    Open(1024, 768);
    SpriteState s;
    s.Reset(1);
    s.rectWidth = 800;
    s.rectHeight = 600;
    SpriteDrawArgs a;
    // A game picture centred in the back buffer: its middle is the screen's,
    // less the half pixel between the sprite's edges and the device's centres.
    ASSERT_EQ(1, WorldQuadArgs(gd.device.get(), s, ScreenOffset{112, 84}, &a));
    // The offset is (1024 - 800) / 2 = 112, so the middle lies at 112 + 400 = 512. The origin is
    // at 512.5, half a pixel further right, and negating x gives +0.5.
    EXPECT_NEAR(0.5, a.x, 0.05);
    EXPECT_NEAR(-0.5, a.y, 0.05);
    // At the top left of the back buffer instead.
    ASSERT_EQ(1, WorldQuadArgs(gd.device.get(), s, ScreenOffset{}, &a));
    // The middle is now at 400, 300: 400 - 512.5 = -112.5, negated to 112.5, and 300 - 384.5 =
    // -84.5.
    EXPECT_NEAR(112.5, a.x, 0.05);
    EXPECT_NEAR(-84.5, a.y, 0.05);
}

}  // namespace
