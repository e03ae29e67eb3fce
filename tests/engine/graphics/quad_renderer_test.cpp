/*
 * Tests the renderer that draws one textured region, either through the device's sprite object or
 * as a quad in world space. The smaller tests pin the pieces of a draw: the alpha colour, the
 * winding, the placement matrix and the quad's vertices. The larger ones draw and read the back
 * buffer, ending with a scene compared against a slow reference written out in this file. A draw
 * needs SetDevice first and an open scene, and a centre of 9990 stands for the middle of the
 * region.
 */
#include "engine/graphics/quad_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/graphics_device.h"
#include "host/gpu/sprite.h"
#include "host/sys/backend.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;

namespace {

constexpr int kW = 160, kH = 120;

class QuadRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        device = testsupport::MakeGpuDevice(kW, kH);
        ASSERT_TRUE(device);
        // The pixel comparisons depend on the blending and sampling states set here, so this has
        // to come before any draw.
        testsupport::SetEngineDrawStates(*device);
        ASSERT_EQ(RESULT_OK, CreateSprite(device, &sprite));
        quad.SetDevice(device.get(), sprite.get());
    }
    std::vector<u32> BackBuffer() {
        SurfacePtr back;
        device->GetBackBuffer(0, &back);
        return testsupport::ReadSurfacePixels(*back);
    }
    void ClearBackBuffer(u32 colour) { device->Clear(0, nullptr, CLEAR_TARGET, colour, 1.0f, 0); }

    // The renderer is handed raw pointers to the device and the sprite. Both are declared before
    // it and so are destroyed after it.
    DevicePtr device;
    SpritePtr sprite;
    QuadRenderer quad;
};

TEST_F(QuadRendererTest, DrawColourCarriesTheAlpha) {
    struct Case {
        float alpha;
        u32 colour;
    };
    // The alpha is scaled by 255, cut to a whole number and capped: 0.5 gives 127.5 and so 0x7F,
    // 0.999 gives 254.7 and so 0xFE, and 1.5 stays at 0xFF. The colour bytes remain white.
    for (const Case& c : {Case{0.5f, 0x7FFFFFFFu}, Case{1.0f, 0xFFFFFFFFu}, Case{1.5f, 0xFFFFFFFFu},
                          Case{0.999f, 0xFEFFFFFFu}, Case{0.001f, 0x00FFFFFFu}}) {
        EXPECT_EQ(c.colour, quad.DrawColour(c.alpha)) << c.alpha;
    }
    const TexturePtr t = testsupport::MakeGpuTexture(*device, 4, 4, std::vector<u32>(16, 0xFFFFFFFFu));
    ASSERT_EQ(RESULT_OK, device->BeginScene());
    EXPECT_EQ(1, quad.Draw(t, 0, 0, 0, 4, 4, 0, 0, 4, 4, 0.5f, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(0x7FFFFFFFu, quad.drawColour);
    // Zero, negative and NaN alphas all make Draw return 0. NaN fails every ordered comparison, so
    // a check written as alpha <= 0 would let it through.
    for (float alpha : {0.0f, -1.0f, std::nanf("")})
        EXPECT_EQ(0, quad.Draw(t, 0, 0, 0, 4, 4, 0, 0, 4, 4, alpha, 1, 1, 0, 0, 0, 0, 0)) << alpha;
    EXPECT_EQ(0, quad.Draw(nullptr, 0, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0));
    // Without SetDevice a draw must be refused in both modes rather than reach a null pointer.
    QuadRenderer bare;
    EXPECT_EQ(0, bare.Draw(t, 0, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0));
    bare.SetMode(DRAW_WORLD_QUAD);
    EXPECT_EQ(0, bare.Draw(t, 0, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0));
    device->EndScene();
}

TEST_F(QuadRendererTest, WindingFollowsTheWorldQuadMode) {
    EXPECT_EQ(u32(DRAW_D3DX_SPRITE), quad.mode);
    EXPECT_EQ(1u, quad.winding);
    quad.SetMode(DRAW_WORLD_QUAD);
    EXPECT_EQ(2u, quad.winding);
    // Leaving the world quad mode and entering it again must give winding 2 once more, not a value
    // that moves on with each switch.
    quad.SetMode(DRAW_D3DX_SPRITE);
    quad.SetMode(DRAW_WORLD_QUAD);
    EXPECT_EQ(2u, quad.winding);
    quad.Reset();
    EXPECT_EQ(1u, quad.winding);
    EXPECT_EQ(nullptr, quad.sprite);
    EXPECT_EQ(u32(DRAW_D3DX_SPRITE), quad.mode);
}

// Takes a point of the region through the matrix. The result's w is dropped without a division,
// which suits only matrices that leave w at 1.
Vector3 Apply(const Matrix& m, float x, float y) {
    const Vector4 p = TransformPoint(Vector3{x, y, 0}, m);
    return Vector3{p.x, p.y, p.z};
}

TEST_F(QuadRendererTest, TransformTurnsAboutTheCentre) {
    // Centre 9990 is the middle of a 200 x 100 region: it stays where it is.
    Matrix m = QuadRenderer::BuildTransform(10, 20, 200, 100, 1, 1, 0, 0, 90, 9990, 9990);
    // The region's centre (100, 50) is the fixed point of the turn, so it only moves by the
    // position: (10 + 100, 20 + 50) = (110, 70).
    Vector3 p = Apply(m, 100, 50);
    EXPECT_NEAR(110, p.x, 1e-3);
    EXPECT_NEAR(70, p.y, 1e-3);
    // Relative to the centre the corner is (-100, -50). With y pointing down, 90 degrees takes (x,
    // y) to (-y, x), here (50, -100), and adding (110, 70) gives (160, -30).
    p = Apply(m, 0, 0);  // the top-left corner swings to the top-right
    EXPECT_NEAR(160, p.x, 1e-3);
    EXPECT_NEAR(-30, p.y, 1e-3);
    // Centre 0 turns about the top-left corner.
    m = QuadRenderer::BuildTransform(10, 20, 200, 100, 1, 1, 0, 0, 90, 0, 0);
    p = Apply(m, 0, 0);
    EXPECT_NEAR(10, p.x, 1e-3);
    EXPECT_NEAR(20, p.y, 1e-3);
    p = Apply(m, 200, 0);
    EXPECT_NEAR(10, p.x, 1e-3);
    EXPECT_NEAR(220, p.y, 1e-3);
    // Scaling comes after the turn: unequal scales shear a turned region.
    m = QuadRenderer::BuildTransform(0, 0, 10, 10, 2, 1, 0, 0, 90, 0, 0);
    // The turn takes (10, 0) to (0, 10), and the x scale of 2 then has nothing to stretch. Scaling
    // first would give (20, 0) and end at (0, 20).
    p = Apply(m, 10, 0);
    EXPECT_NEAR(0, p.x, 1e-3);
    EXPECT_NEAR(10, p.y, 1e-3);
}

TEST_F(QuadRendererTest, UnscaledRegionLandsWithItsTopLeftOnThePosition) {
    std::vector<u32> px(8 * 8);
    // Gives each texel a colour of its own, so a shift by a single texel is noticed. The largest
    // product, 63 * 0x030507, stays below 0x1000000 and cannot spill into the alpha byte.
    for (u32 i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | (i * 0x030507u);
    const TexturePtr t = testsupport::MakeGpuTexture(*device, 8, 8, px);
    ClearBackBuffer(0xFF000000u);
    ASSERT_EQ(RESULT_OK, device->BeginScene());
    // The region (2, 1)-(6, 4) at (10, 7).
    ASSERT_EQ(1, quad.Draw(t, 10, 7, 0, 8, 8, 2, 1, 4, 3, 1.0f, 1, 1, 0, 0, 0, 9990, 9990));
    device->EndScene();
    const std::vector<u32> back = BackBuffer();
    // Two pixels around the 4 x 3 region are checked as well, so a region drawn too large is
    // caught too.
    for (int y = 5; y < 12; ++y)
        for (int x = 8; x < 16; ++x) {
            const bool in = x >= 10 && x < 14 && y >= 7 && y < 10;
            // Maps a screen pixel back to its texel: (10, 7) comes from (2, 1), which is px[10].
            // The match has to be exact, so an unscaled draw may not blend neighbouring texels.
            const u32 want = in ? px[size_t(y - 7 + 1) * 8 + (x - 10 + 2)] : 0xFF000000u;
            EXPECT_EQ(want, back[size_t(y) * kW + x]) << x << "," << y;
        }
}

TEST_F(QuadRendererTest, WorldQuadIsCutToTheTextureBeforeTheCentreIsTaken) {
    WorldQuadVertex v[4];
    // 100 wide from x 40 in a 128-wide texture: 88 remain.
    QuadRenderer::BuildWorldQuad(v, 1, 0xFFFFFFFFu, 128, 64, 40, 8, 100, 80, 9990, 9990);
    // Vertex 0 carries the region's bottom right texel corner and vertex 3 its top left. The
    // height is cut like the width, 64 - 8 = 56, and a centre taken from the uncut 100 x 80 would
    // put vertex 0 at (50, 40) instead.
    EXPECT_FLOAT_EQ(44, v[0].x);  // centre 88 / 2
    EXPECT_FLOAT_EQ(28, v[0].y);  // height 56, centre 28
    EXPECT_FLOAT_EQ(1.0f, v[0].u);
    EXPECT_FLOAT_EQ(1.0f, v[0].v);
    EXPECT_FLOAT_EQ(-44, v[3].x);
    EXPECT_FLOAT_EQ(-28, v[3].y);
    EXPECT_FLOAT_EQ(40.0f / 128, v[3].u);
    EXPECT_FLOAT_EQ(8.0f / 64, v[3].v);
    EXPECT_FLOAT_EQ(1.0f, v[1].u);
    EXPECT_FLOAT_EQ(8.0f / 64, v[1].v);
    // Winding 2 swaps the middle two.
    WorldQuadVertex w[4];
    // With centre 0 the cut region spans x from -88 to 0 and y from 0 to 56. Vertices 0 and 3 keep
    // their places under either winding.
    QuadRenderer::BuildWorldQuad(w, 2, 0xFFFFFFFFu, 128, 64, 40, 8, 100, 80, 0, 0);
    EXPECT_FLOAT_EQ(0, w[0].x);
    EXPECT_FLOAT_EQ(56, w[0].y);
    EXPECT_FLOAT_EQ(-88, w[1].x);  // was vertex 2
    EXPECT_FLOAT_EQ(56, w[1].y);
    EXPECT_FLOAT_EQ(0, w[2].x);
    EXPECT_FLOAT_EQ(0, w[2].y);
}

// Uses a real GraphicsDevice on an 800 x 600 window instead of the fixture's small device, because
// the result depends on the camera that GraphicsDevice sets up.
TEST(QuadRendererWorldTest, FullScreenWorldQuadFacesTheDefaultCamera) {
    host::UseHeadless();
    host::window::WindowDesc d;
    d.className = "QuadRendererWorldTest";
    d.title = "world";
    d.outerWidth = 800;
    d.outerHeight = 600;
    host::window::WindowHandle window = host::window::CreateWindow(d);
    ASSERT_NE(nullptr, window);
    GraphicsDevice gd;
    ASSERT_EQ(1, gd.Create(window, nullptr, 800, 600, 0));
    // Left half red, right half blue, top row green.
    std::vector<u32> px(1024 * 1024, 0xFF0000FFu);
    for (u32 y = 0; y < 600; ++y)
        for (u32 x = 0; x < 400; ++x) px[y * 1024 + x] = 0xFFFF0000u;
    // Texture rows 0 and 1 both turn green, so a sample that falls between them is still pure
    // green.
    for (u32 x = 0; x < 800; ++x) px[x] = px[1024 + x] = 0xFF00FF00u;
    const TexturePtr t = testsupport::MakeGpuTexture(*gd.device, 1024, 1024, px);
    QuadRenderer quad;
    quad.SetDevice(gd.device.get(), gd.sprite.get());
    quad.SetMode(DRAW_WORLD_QUAD);
    ASSERT_EQ(1, gd.BeginFrame(1));
    ASSERT_EQ(1, quad.Draw(t, 0, 0, 0, 1024, 1024, 0, 0, 800, 600, 1.0f, 1, 1, 0, 0, 0, 9990, 9990));
    SurfacePtr back;
    gd.device->GetBackBuffer(0, &back);
    const std::vector<u32> out = testsupport::ReadSurfacePixels(*back);
    gd.EndFrame(0);
    // Red on the left and blue on the right show that the quad is not mirrored, the point near the
    // far corner that it fills the screen, and the green top row that it is not upside down.
    EXPECT_EQ(0xFFFF0000u, out[300 * 800 + 100]);
    EXPECT_EQ(0xFF0000FFu, out[300 * 800 + 700]);
    EXPECT_EQ(0xFF0000FFu, out[597 * 800 + 797]);
    EXPECT_EQ(0xFF00FF00u, out[200]);
    // The device was created on this window and is released before the window goes.
    gd.Release();
    host::window::DestroyWindow(window);
}

// The reference: each pixel centre is taken back through the sprite's
// placement in double precision (about the centre, turned, scaled, placed),
// sampled bilinearly with clamped edges and blended with source alpha.
struct RefSprite {
    // Borrowed, not owned: tw * th texels stored row by row, which must outlive this struct.
    const std::vector<u32>* texels;
    int tw, th;
    // The region and the centre are in texels and rotZ is in degrees. The fields hold the same
    // values that are passed to QuadRenderer::Draw.
    double x, y, left, top, w, h, alpha, scaleX, scaleY, rotZ, centreX, centreY;
};

// Channel 0 is the lowest byte, blue in 0xAARRGGBB, and channel 3 is alpha.
double Channel(u32 p, int ch) { return double((p >> (8 * ch)) & 0xFF); }

void Sample(const RefSprite& s, double u, double v, double out[4]) {
    // Texel centres lie at half coordinates. For u = 2.5, x is 2 and texel 2 is taken alone; for u
    // = 3.0, x is 2.5 and texels 2 and 3 count half each.
    const double x = u - 0.5, y = v - 0.5, fx = std::floor(x), fy = std::floor(y), ax = x - fx, ay = y - fy;
    auto at = [&](double i, double j) {
        // Clamps to the whole texture, not to the drawn region, so samples near the region's edge
        // can take in texels just outside it.
        const int xi = int(std::clamp(i, 0.0, double(s.tw - 1))), yi = int(std::clamp(j, 0.0, double(s.th - 1)));
        return (*s.texels)[size_t(yi) * s.tw + xi];
    };
    for (int ch = 0; ch < 4; ++ch) {
        const double top = Channel(at(fx, fy), ch) * (1 - ax) + Channel(at(fx + 1, fy), ch) * ax;
        const double bottom = Channel(at(fx, fy + 1), ch) * (1 - ax) + Channel(at(fx + 1, fy + 1), ch) * ax;
        out[ch] = top * (1 - ay) + bottom * ay;
    }
}

void DrawReference(std::vector<u32>* target, std::vector<char>* unsure, const RefSprite& s) {
    const double cx = s.centreX >= 9990 ? s.w * 0.5 : s.centreX, cy = s.centreY >= 9990 ? s.h * 0.5 : s.centreY;
    const double a = s.rotZ * 3.14159265358979323846 / 180.0, c = std::cos(a), sn = std::sin(a);
    // Cuts the alpha to a whole byte as DrawColour does: 0.35 * 255 = 89.25 becomes 89. Keeping
    // the fraction would add an error of its own to the comparison.
    const double diffuseAlpha = s.alpha == 1.0 ? 255.0 : std::min(std::trunc(s.alpha * 255.0), 255.0);
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) {
            // Undo the placement, the scale and the turn.
            const double u = (px + 0.5 - cx - s.x) / s.scaleX, v = (py + 0.5 - cy - s.y) / s.scaleY;
            // Multiplying by the transposed rotation undoes the turn, and adding the centre leads
            // back to region coordinates counted from its top left corner.
            const double lx = u * c + v * sn + cx, ly = -u * sn + v * c + cy;
            const double e = 1e-3;
            // On an edge, float and double arithmetic may disagree on whether a pixel is covered,
            // so such pixels are marked and left out of the comparison. The test comes before the
            // range check, so pixels on the extended edge lines outside the sprite are marked too.
            if (std::fabs(lx) < e || std::fabs(lx - s.w) < e || std::fabs(ly) < e || std::fabs(ly - s.h) < e) {
                (*unsure)[size_t(py) * kW + px] = 1;
                continue;
            }
            if (lx < 0 || lx > s.w || ly < 0 || ly > s.h) continue;
            double t[4];
            Sample(s, s.left + lx, s.top + ly, t);
            const double srcA = t[3] * diffuseAlpha / 255.0 / 255.0;
            u32& dst = (*target)[size_t(py) * kW + px];
            u32 out = 0;
            for (int ch = 0; ch < 4; ++ch) {
                // The alpha channel is blended like the colours, so it is weighted by itself: a
                // source alpha of 128 over 255 gives 128 * 128 / 255 + 127, about 191, and not
                // 255.
                const double sc = ch == 3 ? t[3] * diffuseAlpha / 255.0 : t[ch];
                const double o = sc * srcA + Channel(dst, ch) * (1 - srcA);
                // Rounds to whole bytes after each sprite, because the next sprite blends over an
                // 8-bit target and not over exact values.
                out |= u32(std::clamp(std::floor(o + 0.5), 0.0, 255.0)) << (8 * ch);
            }
            dst = out;
        }
}

TEST_F(QuadRendererTest, SceneOfTurnedScaledAndFadedSpritesMatchesAPlainReference) {
    const std::vector<u32> ground = testsupport::OpaquePicture(kW, kH, 1);
    const std::vector<u32> figure = testsupport::SoftPicture(48, 40, 6, 2);
    const std::vector<u32> sheet = testsupport::SoftPicture(64, 64, 8, 3);
    const TexturePtr groundTex = testsupport::MakeGpuTexture(*device, kW, kH, ground);
    const TexturePtr figureTex = testsupport::MakeGpuTexture(*device, 48, 40, figure);
    const TexturePtr sheetTex = testsupport::MakeGpuTexture(*device, 64, 64, sheet);

    // Listed in drawing order. The opaque ground covers the whole target first, and each later
    // sprite blends over what is already there.
    const RefSprite scene[] = {
        {&ground, kW, kH, 0, 0, 0, 0, kW, kH, 1.0, 1, 1, 0, 0, 0},
        {&figure, 48, 40, 20.25, 14.5, 0, 0, 48, 40, 0.6, 1.3, 0.8, 30, 9990, 9990},
        {&figure, 48, 40, 70, 40, 0, 0, 48, 40, 1.0, 2.0, 1.5, 0, 9990, 9990},
        {&sheet, 64, 64, 95.5, 20, 8, 12, 44, 36, 0.35, 1, 1, -20, 0, 0},
        {&sheet, 64, 64, 30, 70, 4, 4, 56, 40, 0.8, 0.7, 0.7, 135, 9990, 9990},
    };
    // Runs parallel to scene: entry i is the texture made from the texels of scene[i].
    const TexturePtr textures[] = {groundTex, figureTex, figureTex, sheetTex, sheetTex};

    ClearBackBuffer(0xFF000000u);
    ASSERT_EQ(RESULT_OK, device->BeginScene());
    std::vector<u32> expected(size_t(kW) * kH, 0xFF000000u);
    std::vector<char> unsure(expected.size(), 0);
    for (size_t i = 0; i < std::size(scene); ++i) {
        const RefSprite& s = scene[i];
        ASSERT_EQ(1, quad.Draw(textures[i], float(s.x), float(s.y), 0, s.tw, s.th, float(s.left), float(s.top),
                               float(s.w), float(s.h), float(s.alpha), float(s.scaleX), float(s.scaleY), 0, 0,
                               float(s.rotZ), float(s.centreX), float(s.centreY)));
        // The reference has to see the sprites in the same order as the device, since its target
        // carries over from one sprite to the next.
        DrawReference(&expected, &unsure, s);
    }
    device->EndScene();
    const std::vector<u32> got = BackBuffer();
    int worst = 0, compared = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (unsure[i]) continue;
        ++compared;
        for (int ch = 0; ch < 4; ++ch)
            worst = std::max(worst, std::abs(int(Channel(got[i], ch)) - int(Channel(expected[i], ch))));
    }
    // A difference of one step per channel is allowed for float against double rounding.
    EXPECT_LE(worst, 1);
    // Keeps the test from passing because too much was left out: more than 17280 of the 19200
    // pixels must have been compared.
    EXPECT_GT(compared, kW * kH * 9 / 10);
}

}  // namespace
