// The rasterizer through the device and sprite interfaces: fast paths against
// the general path, SIMD builds against each other, blending and stage tables,
// culling, clipping and where texels land.
#include "host/gpu/detail/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "host/gpu/detail/raster_workers.h"
#include "host/gpu/device.h"
#include "host/gpu/matrix.h"
#include "host/gpu/sprite.h"
#include "host/sys/backend.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;
using testsupport::MaxChannelDiff;
using testsupport::ReadSurfacePixels;
using testsupport::WriteSurfacePixels;

namespace {

constexpr float kDeg = 0.017453292f;

// The quad renderer's sprite transform: about the centre, rotated, scaled,
// then placed with the region's top-left at (x, y) when unrotated.
Matrix SpriteMatrix(float x, float y, float w, float h, float sx, float sy, float rotZ) {
    Matrix m, t;
    float cx = w * 0.5f, cy = h * 0.5f;
    MatrixTranslation(&m, -cx, -cy, 1.0f);
    if (rotZ != 0.0f) MatrixMultiply(&m, m, *MatrixRotationZ(&t, rotZ * kDeg));
    if (sx != 1.0f || sy != 1.0f) MatrixMultiply(&m, m, *MatrixScaling(&t, sx, sy, 0.001f));
    MatrixMultiply(&m, m, *MatrixTranslation(&t, cx + x, cy + y, 0.0f));
    return m;
}

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        raster::SetOptions(raster::Options{});
        Make(64, 48, Format::A8R8G8B8);
    }
    void TearDown() override { raster::SetOptions(raster::Options{}); }

    void Make(u32 w, u32 h, Format f) {
        sprite.reset();
        device = testsupport::MakeGpuDevice(w, h, f);
        ASSERT_TRUE(device);
        ASSERT_EQ(RESULT_OK, CreateSprite(device, &sprite));
        testsupport::SetEngineDrawStates(*device);
        device->GetBackBuffer(0, &back);
    }
    TexturePtr Texture(u32 w, u32 h, const std::vector<u32>& px, Format f = Format::A8R8G8B8) {
        return testsupport::MakeGpuTexture(*device, w, h, px, f);
    }
    void Background(u32 seed) {
        std::vector<u32> px = testsupport::NoisePicture(back->Desc().width, back->Desc().height, seed);
        WriteSurfacePixels(*back, px);
    }
    void DrawSprite(const TexturePtr& t, const Rect& src, const Matrix& m, u32 colour) {
        ASSERT_EQ(RESULT_OK, device->BeginScene());
        ASSERT_EQ(RESULT_OK, sprite->DrawTransform(t, &src, m, colour));
        ASSERT_EQ(RESULT_OK, device->EndScene());
    }
    std::vector<u32> Pixels() { return ReadSurfacePixels(*back); }

    DevicePtr device;
    SpritePtr sprite;
    SurfacePtr back;
};

struct StripVertex {
    float x, y, z;
    u32 diffuse;
    float u, v;
};

struct FastCase {
    const char* what;
    raster::PathTaken path;
    int tolerance;
    u32 colour;
    Format textureFormat;
    std::function<void(Device&)> states;
    float x, y, sx, sy;
    Rect src;
    float rotation = 0;
};

std::vector<FastCase> FastCases() {
    auto none = [](Device&) {};
    auto noBlend = [](Device& d) { d.SetRenderState(RenderState::AlphaBlendEnable, 0u); };
    auto additive = [](Device& d) { d.SetRenderState(RenderState::DestBlend, Blend::One); };
    auto point = [](Device& d) {
        d.SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Point);
        d.SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Point);
    };
    const Rect whole{0, 0, 32, 32};
    return {
        {"opaque copy", raster::PathTaken::Copy, 0, 0xFFFFFFFFu, Format::A8R8G8B8, noBlend, 5, 7, 1, 1, whole},
        {"texture without alpha", raster::PathTaken::Copy, 0, 0xFFFFFFFFu, Format::X8R8G8B8, none, 5, 7, 1, 1, whole},
        {"source alpha", raster::PathTaken::BlendRow, 0, 0xFFFFFFFFu, Format::A8R8G8B8, none, 5, 7, 1, 1, whole},
        {"constant alpha fade", raster::PathTaken::BlendRow, 1, 0x80FFFFFFu, Format::A8R8G8B8, none, 5, 7, 1, 1, whole},
        {"fade without texture alpha", raster::PathTaken::BlendRow, 1, 0xCCFFFFFFu, Format::X8R8G8B8, none, 0, 0, 1, 1,
         whole},
        {"tinted", raster::PathTaken::Unscaled, 0, 0xC080FF40u, Format::A8R8G8B8, none, 5, 7, 1, 1, whole},
        {"additive", raster::PathTaken::Unscaled, 0, 0xFFFFFFFFu, Format::A8R8G8B8, additive, 5, 7, 1, 1, whole},
        // The separable path samples where the general path does, to the bit.
        {"scaled up", raster::PathTaken::Separable, 0, 0xFFFFFFFFu, Format::A8R8G8B8, none, 3.25f, 2, 1.5f, 1.25f,
         whole},
        {"scaled down, point", raster::PathTaken::Separable, 0, 0xE0FFFFFFu, Format::A8R8G8B8, point, 1, 1, 0.37f, 0.6f,
         whole},
        // Pixel centres that map exactly onto texel boundaries: point sampling
        // must take the same texel on both paths.
        {"a third, point", raster::PathTaken::Separable, 0, 0xFFFFFFFFu, Format::A8R8G8B8, point, -10.5f, 3.25f,
         1.0f / 3, 1.0f / 3, whole},
        {"one and a half, point", raster::PathTaken::Separable, 0, 0xFFFFFFFFu, Format::A8R8G8B8, point, 0.5f, 1.25f,
         1.5f, 1.5f, whole},
        {"mirrored", raster::PathTaken::Separable, 0, 0xFFFFFFFFu, Format::A8R8G8B8, none, 10, 4, -1, 1, whole},
        {"source past the texture", raster::PathTaken::Separable, 0, 0xFFFFFFFFu, Format::A8R8G8B8, none, 0, 0, 1, 1,
         Rect{-4, 20, 40, 44}},
        {"half-pixel position", raster::PathTaken::Separable, 0, 0xFFFFFFFFu, Format::A8R8G8B8, none, 5.5f, 7.5f, 1, 1,
         whole},
        {"rotated", raster::PathTaken::General, 1, 0xFFFFFFFFu, Format::A8R8G8B8, none, 12, 6, 1, 1, whole, 20},
    };
}

TEST_F(RasterTest, FastPathsMatchTheGeneralPath) {
    std::vector<u32> picture = testsupport::NoisePicture(32, 32, 11);
    for (const FastCase& c : FastCases()) {
        if (c.path == raster::PathTaken::General) continue;
        std::vector<u32> result[2];
        for (int fast = 0; fast < 2; ++fast) {
            raster::SetOptions(raster::Options{fast == 1, raster::SimdLevel::Avx2});
            Make(64, 48, Format::A8R8G8B8);
            c.states(*device);
            Background(5);
            TexturePtr t = Texture(32, 32, picture, c.textureFormat);
            float w = float(c.src.right - c.src.left), h = float(c.src.bottom - c.src.top);
            DrawSprite(t, c.src, SpriteMatrix(c.x, c.y, w, h, c.sx, c.sy, 0), c.colour);
            EXPECT_EQ(fast ? c.path : raster::PathTaken::General, raster::LastPath()) << c.what;
            result[fast] = Pixels();
        }
        EXPECT_LE(MaxChannelDiff(result[0], result[1]), c.tolerance) << c.what;
        EXPECT_NE(testsupport::NoisePicture(64, 48, 5), result[1]) << c.what << " drew nothing";
    }
}

// A clear of the whole target is held back and written by the first draw
// (outside it at once, under it row by row): the pixels must be those of a
// clear written straight away, on every path, with the draw covering part of
// the target or (on a target the size of the texture, at 0, 0) all of it.
TEST_F(RasterTest, HeldBackClearGivesThePixelsOfAClearWrittenAtOnce) {
    // Noise with runs of clear and of opaque texels, short and whole rows.
    std::vector<u32> picture = testsupport::NoisePicture(32, 32, 11);
    for (u32 y = 0; y < 20; ++y)
        for (u32 x = 0; x < 32; ++x) {
            u32& p = picture[y * 32 + x];
            if ((y < 8 && x < 16) || (y >= 8 && y < 12)) p &= 0xFFFFFFu;
            if ((y >= 12 && y < 16) || (y >= 16 && x >= 16)) p |= 0xFF000000u;
        }
    // The case drawn over a clear that is held back, or written at once as two halves.
    auto draw = [&](const FastCase& c, Format target, bool whole, bool held) {
        const i32 w = whole ? 32 : 64, h = whole ? 32 : 48;
        Make(u32(w), u32(h), target);
        c.states(*device);
        Background(5);
        const u32 colour = 0xFF204060u;
        const Rect halves[2] = {{0, 0, w, h / 2}, {0, h / 2, w, h}};
        EXPECT_EQ(RESULT_OK, device->Clear(held ? 0 : 2, held ? nullptr : halves, CLEAR_TARGET, colour, 1.0f, 0));
        TexturePtr t = Texture(32, 32, picture, c.textureFormat);
        float sw = float(c.src.right - c.src.left), sh = float(c.src.bottom - c.src.top);
        DrawSprite(t, c.src, SpriteMatrix(whole ? 0 : c.x, whole ? 0 : c.y, sw, sh, c.sx, c.sy, c.rotation), c.colour);
        if (whole && c.path == raster::PathTaken::Copy) {
            EXPECT_EQ(c.path, raster::LastPath()) << c.what;
        }
        return Pixels();
    };
    for (raster::SimdLevel level : {raster::SimdLevel::Scalar, raster::SimdLevel::Sse2, raster::SimdLevel::Avx2}) {
        raster::SetOptions(raster::Options{true, level});
        for (const FastCase& c : FastCases()) {
            for (Format target : {Format::X8R8G8B8, Format::A8R8G8B8}) {
                for (bool whole : {false, true}) {
                    EXPECT_EQ(draw(c, target, whole, false), draw(c, target, whole, true))
                        << c.what << (whole ? ", whole target" : "") << ", level " << int(level) << ", target format "
                        << int(target);
                }
            }
        }
    }
}

TEST_F(RasterTest, EverySimdLevelDrawsTheSamePixels) {
    std::vector<u32> soft = testsupport::SoftPicture(40, 30, 6, 2), noise = testsupport::NoisePicture(40, 30, 4);
    auto scene = [&](raster::SimdLevel level) {
        raster::SetOptions(raster::Options{true, level});
        Make(96, 80, Format::A8R8G8B8);
        Background(1);
        TexturePtr a = Texture(40, 30, soft), b = Texture(40, 30, noise);
        TexturePtr opaque = Texture(40, 30, noise, Format::X8R8G8B8);
        Rect r{0, 0, 40, 30};
        device->BeginScene();
        sprite->DrawTransform(a, &r, SpriteMatrix(3, 5, 40, 30, 1, 1, 0), 0xFFFFFFFFu);           // blend row
        sprite->DrawTransform(b, &r, SpriteMatrix(50, 2, 40, 30, 1, 1, 0), 0x9FFFFFFFu);          // fade
        sprite->DrawTransform(opaque, &r, SpriteMatrix(53, 47, 40, 30, 1, 1, 0), 0x81FFFFFFu);    // crossfade
        sprite->DrawTransform(b, &r, SpriteMatrix(20, 30, 40, 30, 1.3f, 0.7f, 0), 0xFF80FFC0u);   // separable
        sprite->DrawTransform(a, &r, SpriteMatrix(30, 20, 40, 30, 1.4f, 1.1f, 23), 0xEEFFFFFFu);  // general
        // At full alpha opaque texels overwrite the target without reading it.
        sprite->DrawTransform(a, &r, SpriteMatrix(8, 12, 40, 30, 1.6f, 1.6f, 12), 0xFFFFFFFFu);   // general
        sprite->DrawTransform(a, &r, SpriteMatrix(44, 40, 40, 30, 1.5f, 1.25f, 0), 0xFFFFFFFFu);  // separable
        device->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Point);
        device->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Point);
        sprite->DrawTransform(b, &r, SpriteMatrix(10, 40, 40, 30, 0.8f, 1.2f, -41), 0xC0FFFFFFu);  // general, point
        device->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
        device->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
        device->SetRenderState(RenderState::DestBlend, Blend::One);
        sprite->DrawTransform(a, &r, SpriteMatrix(45, 35, 40, 30, 1.1f, 1.1f, 67), 0xFF90A0FFu);  // additive
        // A quad in perspective: the divided coordinates of the general path.
        Matrix world, view, proj;
        MatrixRotationY(&world, 50.0f * kDeg);
        MatrixLookAtLH(&view, {0, 0, -1.5f}, {0, 0, 0}, {0, 1, 0});
        MatrixPerspectiveFovLH(&proj, 50.0f * kDeg, 96.0f / 80.0f, 0.1f, 10.0f);
        device->SetTransform(TransformType::World, world);
        device->SetTransform(TransformType::View, view);
        device->SetTransform(TransformType::Projection, proj);
        device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
        device->SetRenderState(RenderState::CullMode, Cull::None);
        device->SetTexture(0, b);
        device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
        const StripVertex quad[4] = {{-0.5f, 0.4f, 0, 0xD0FFFFFFu, 0, 0},
                                     {0.5f, 0.4f, 0, 0xD0FFFFFFu, 1, 0},
                                     {-0.5f, -0.4f, 0, 0xD0FFFFFFu, 0, 1},
                                     {0.5f, -0.4f, 0, 0xD0FFFFFFu, 1, 1}};
        device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(StripVertex));
        device->EndScene();
        return Pixels();
    };
    std::vector<u32> reference = scene(raster::SimdLevel::Scalar);
    EXPECT_EQ(reference, scene(raster::SimdLevel::Sse2));
    if (raster::BestSimdLevel() == raster::SimdLevel::Avx2) {
        EXPECT_EQ(reference, scene(raster::SimdLevel::Avx2));
    }
}

// Rows whose last pixels make no whole group of the wider builds: blended,
// faded and crossfaded, each width from one to a group and a half past the
// 32-pixel runs, over a held-back clear and over drawn pixels.
TEST_F(RasterTest, RowTailsAreTheSameInEverySimdLevel) {
    constexpr u32 kMaxW = 45, kH = 3;
    const std::vector<u32> soft = testsupport::SoftPicture(kMaxW, kH, 2, 1);
    const std::vector<u32> noise = testsupport::NoisePicture(kMaxW, kH, 9);
    auto scene = [&](raster::SimdLevel level, bool held) {
        raster::SetOptions(raster::Options{true, level});
        Make(3 * kMaxW + 8, kMaxW * (kH + 1), Format::A8R8G8B8);
        if (held) {
            device->Clear(0, nullptr, CLEAR_TARGET, 0xFF203040u, 1.0f, 0);
        } else {
            Background(3);
        }
        TexturePtr a = Texture(kMaxW, kH, soft), b = Texture(kMaxW, kH, noise);
        TexturePtr opaque = Texture(kMaxW, kH, noise, Format::X8R8G8B8);
        device->BeginScene();
        for (u32 w = 1; w <= kMaxW; ++w) {
            const Rect r{0, 0, i32(w), i32(kH)};
            const float y = float((w - 1) * (kH + 1));
            sprite->DrawTransform(a, &r, SpriteMatrix(1, y, float(w), kH, 1, 1, 0), 0xFFFFFFFFu);  // blend row
            sprite->DrawTransform(b, &r, SpriteMatrix(float(kMaxW + 3), y, float(w), kH, 1, 1, 0),
                                  0x9FFFFFFFu);  // fade
            sprite->DrawTransform(opaque, &r, SpriteMatrix(float(2 * kMaxW + 6), y, float(w), kH, 1, 1, 0),
                                  0x81FFFFFFu);  // crossfade
        }
        device->EndScene();
        return Pixels();
    };
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "over a held-back clear" : "over drawn pixels");
        const std::vector<u32> reference = scene(raster::SimdLevel::Scalar, held);
        EXPECT_EQ(reference, scene(raster::SimdLevel::Sse2, held));
        if (raster::BestSimdLevel() == raster::SimdLevel::Avx2) {
            EXPECT_EQ(reference, scene(raster::SimdLevel::Avx2, held));
        }
    }
}

// Bilinear spans near the texture's edges, where one of the two neighbouring
// columns is clamped, on narrow textures (one and two texels wide) and with a
// region smaller than the texture: every SIMD build takes the same texels.
TEST_F(RasterTest, BilinearEdgesAreTheSameInEverySimdLevel) {
    struct Case {
        const char* what;
        u32 w, h;
        Rect region;
        float scale, rotation;
    };
    const Case cases[] = {
        {"one texel wide", 1, 9, Rect{0, 0, 1, 9}, 5.0f, 17},
        {"two texels wide", 2, 7, Rect{0, 0, 2, 7}, 6.0f, -29},
        {"odd width, whole", 33, 21, Rect{0, 0, 33, 21}, 1.7f, 11},
        {"inner region", 33, 21, Rect{3, 2, 29, 19}, 2.3f, 37},
        {"shrunk", 33, 21, Rect{0, 0, 33, 21}, 0.6f, -8},
    };
    for (const Case& c : cases) {
        // Too narrow for a soft edge: noise, alpha included.
        std::vector<u32> soft =
            c.w < 4 ? testsupport::NoisePicture(c.w, c.h, 3) : testsupport::SoftPicture(c.w, c.h, 1, 3);
        auto draw = [&](raster::SimdLevel level) {
            raster::SetOptions(raster::Options{true, level});
            Make(72, 64, Format::A8R8G8B8);
            Background(2);
            TexturePtr t = Texture(c.w, c.h, soft);
            float rw = float(c.region.right - c.region.left), rh = float(c.region.bottom - c.region.top);
            DrawSprite(t, c.region, SpriteMatrix(36 - rw * 0.5f, 32 - rh * 0.5f, rw, rh, c.scale, c.scale, c.rotation),
                       0xFFFFFFFFu);
            DrawSprite(t, c.region, SpriteMatrix(30 - rw * 0.5f, 28 - rh * 0.5f, rw, rh, c.scale, c.scale, -c.rotation),
                       0xB0FFFFFFu);
            return Pixels();
        };
        std::vector<u32> reference = draw(raster::SimdLevel::Scalar);
        EXPECT_EQ(reference, draw(raster::SimdLevel::Sse2)) << c.what;
        if (raster::BestSimdLevel() == raster::SimdLevel::Avx2) {
            EXPECT_EQ(reference, draw(raster::SimdLevel::Avx2)) << c.what;
        }
        EXPECT_NE(testsupport::NoisePicture(72, 64, 2), reference) << c.what << " drew nothing";
    }
}

// One texel (B 200, G 100, R 50, A 128) over one pixel (B 20, G 40, R 60, A 255).
TEST_F(RasterTest, BlendFactorsTable) {
    struct Case {
        Blend src, dst;
        bool enabled;
        u32 colour;
        u32 expected;
    };
    const Case cases[] = {
        {Blend::SrcAlpha, Blend::InvSrcAlpha, false, 0xFFFFFFFFu, 0x803264C8u},  // blending off: the texel
        // s a / 255 + d (255 - a) / 255: 110.35, 70.12, 54.98, 191.25
        {Blend::SrcAlpha, Blend::InvSrcAlpha, true, 0xFFFFFFFFu, 0xBF37466Eu},
        // additive: 120.39, 90.20, 85.10, 319 -> 255
        {Blend::SrcAlpha, Blend::One, true, 0xFFFFFFFFu, 0xFF555A78u},
        {Blend::One, Blend::Zero, true, 0xFFFFFFFFu, 0x803264C8u},
        {Blend::Zero, Blend::One, true, 0xFFFFFFFFu, 0xFF3C2814u},
        {Blend::One, Blend::One, true, 0xFFFFFFFFu, 0xFF6E8CDCu},
        // s + d (255 - a) / 255: 209.96, 119.92, 79.88, 255
        {Blend::One, Blend::InvSrcAlpha, true, 0xFFFFFFFFu, 0xFF5078D2u},
        // diffuse alpha 0x80: source alpha 64.25, factor 0.252: 65.35, 55.12, 57.48, 206.94
        {Blend::SrcAlpha, Blend::InvSrcAlpha, true, 0x80FFFFFFu, 0xCF393741u},
    };
    for (const Case& c : cases) {
        Make(4, 4, Format::A8R8G8B8);
        WriteSurfacePixels(*back, std::vector<u32>(16, 0xFF3C2814u));
        device->SetRenderState(RenderState::AlphaBlendEnable, c.enabled ? 1u : 0u);
        device->SetRenderState(RenderState::SrcBlend, c.src);
        device->SetRenderState(RenderState::DestBlend, c.dst);
        TexturePtr t = Texture(1, 1, {0x803264C8u});
        DrawSprite(t, Rect{0, 0, 1, 1}, SpriteMatrix(1, 1, 1, 1, 1, 1, 0), c.colour);
        std::vector<u32> px = Pixels();
        EXPECT_EQ(c.expected, px[5]) << std::hex << "src " << u32(c.src) << " dst " << u32(c.dst) << " colour "
                                     << c.colour;
        EXPECT_EQ(0xFF3C2814u, px[0]);
        EXPECT_EQ(0xFF3C2814u, px[6]);
    }
}

TEST_F(RasterTest, TextureStageOperationsTable) {
    struct Case {
        const char* what;
        TextureOp colourOp, alphaOp;
        TextureArg arg1, arg2;
        u32 expected;
    };
    // texel 0x80C06020 x diffuse 0x40FF8000, blending off.
    const Case cases[] = {
        {"modulate", TextureOp::Modulate, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse, 0x20C03000u},
        {"texture only", TextureOp::SelectArg1, TextureOp::SelectArg1, TextureArg::Texture, TextureArg::Diffuse,
         0x80C06020u},
        {"diffuse only", TextureOp::SelectArg2, TextureOp::SelectArg2, TextureArg::Texture, TextureArg::Diffuse,
         0x40FF8000u},
        {"texture colour, diffuse alpha", TextureOp::SelectArg1, TextureOp::SelectArg2, TextureArg::Texture,
         TextureArg::Diffuse, 0x40C06020u},
        {"stage disabled", TextureOp::Disable, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse,
         0x40FF8000u},
        {"current is the diffuse", TextureOp::Modulate, TextureOp::SelectArg1, TextureArg::Texture, TextureArg::Current,
         0x80C03000u},
    };
    for (const Case& c : cases) {
        Make(4, 4, Format::A8R8G8B8);
        device->SetRenderState(RenderState::AlphaBlendEnable, 0u);
        device->SetTextureStageState(0, TextureStageState::ColorOp, c.colourOp);
        device->SetTextureStageState(0, TextureStageState::AlphaOp, c.alphaOp);
        device->SetTextureStageState(0, TextureStageState::ColorArg1, c.arg1);
        device->SetTextureStageState(0, TextureStageState::ColorArg2, c.arg2);
        device->SetTextureStageState(0, TextureStageState::AlphaArg1, c.arg1);
        device->SetTextureStageState(0, TextureStageState::AlphaArg2, c.arg2);
        TexturePtr t = Texture(2, 2, std::vector<u32>(4, 0x80C06020u));
        DrawSprite(t, Rect{0, 0, 2, 2}, SpriteMatrix(1, 1, 2, 2, 1, 1, 0), 0x40FF8000u);
        EXPECT_EQ(c.expected, Pixels()[5]) << c.what;
    }
    // Texture x texture is not something the device draws.
    device->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Texture);
    TexturePtr t = Texture(1, 1, {0});
    Rect r{0, 0, 1, 1};
    device->BeginScene();
    EXPECT_EQ(ERR_INVALIDCALL, sprite->DrawTransform(t, &r, SpriteMatrix(0, 0, 1, 1, 1, 1, 0), 0xFFFFFFFFu));
    device->EndScene();
}

TEST_F(RasterTest, CullingFollowsTheWindingOnScreen) {
    // Identity transforms: positions are clip space. In this order the strip is
    // clockwise on screen (the front); reversed pairs make it counter-clockwise.
    const StripVertex clockwise[4] = {{-1, 1, 0.5f, 0x80FFFFFFu, 0, 0},
                                      {1, 1, 0.5f, 0x80FFFFFFu, 1, 0},
                                      {-1, -1, 0.5f, 0x80FFFFFFu, 0, 1},
                                      {1, -1, 0.5f, 0x80FFFFFFu, 1, 1}};
    const StripVertex counter[4] = {clockwise[1], clockwise[0], clockwise[3], clockwise[2]};
    struct Case {
        Cull cull;
        bool clockwiseDrawn, counterDrawn;
    };
    const Case cases[] = {{Cull::None, true, true}, {Cull::CCW, true, false}, {Cull::CW, false, true}};
    for (const Case& c : cases)
        for (int order = 0; order < 2; ++order) {
            Make(16, 12, Format::A8R8G8B8);
            WriteSurfacePixels(*back, std::vector<u32>(16 * 12, 0xFF000000u));
            TexturePtr white = Texture(2, 2, std::vector<u32>(4, 0xFFFFFFFFu));
            device->SetRenderState(RenderState::CullMode, c.cull);
            device->SetTexture(0, white);
            device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
            device->BeginScene();
            ASSERT_EQ(RESULT_OK, device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, order ? counter : clockwise,
                                                         sizeof(StripVertex)));
            device->EndScene();
            bool expected = order ? c.counterDrawn : c.clockwiseDrawn;
            // Both triangles cover every pixel exactly once: half-transparent
            // white over black is 0x80 everywhere, the diagonal included.
            for (u32 p : Pixels()) {
                ASSERT_EQ(expected ? 0xFF808080u : 0xFF000000u, p | 0xFF000000u)
                    << "cull " << u32(c.cull) << " order " << order;
            }
        }
}

// The engine's screen flash: a screen-sized world quad (one pixel 0.001 units,
// an always-applied half turn about z) in front of its default camera with
// counter-clockwise culling. Its second vertex order faces the camera and
// covers the screen; the first is culled.
TEST_F(RasterTest, EngineWorldQuadFacesItsCameraInTheSecondVertexOrder) {
    const float W = 800, H = 600;
    Make(800, 600, Format::A8R8G8B8);
    device->SetRenderState(RenderState::DestBlend, Blend::One);
    device->SetRenderState(RenderState::CullMode, Cull::CCW);
    Matrix view, proj, world, t;
    MatrixLookAtLH(&view, {0, 0, W * 0.00090514123f}, {0, 0, 0}, {0, 1, 0});
    MatrixPerspectiveFovLH(&proj, 45.0f * 0.017453292f, W / H, 0.1f, 1000.0f);
    MatrixScaling(&world, 0.9998f * 0.001f, 0.9998f * 0.001f, 0.001f);
    MatrixMultiply(&world, world, *MatrixRotationZ(&t, (360.0f - 180.0f) * 0.017453292f));
    MatrixMultiply(&world, world, *MatrixRotationY(&t, 360.0f * 0.017453292f));
    MatrixMultiply(&world, world, *MatrixRotationX(&t, 360.0f * 0.017453292f));
    MatrixMultiply(&world, world, *MatrixTranslation(&t, 0, 0, 0));
    device->SetTransform(TransformType::View, view);
    device->SetTransform(TransformType::Projection, proj);
    device->SetTransform(TransformType::World, world);
    TexturePtr flash = Texture(1024, 1024, std::vector<u32>(1024 * 1024, 0xFF4080C0u));
    device->SetTexture(0, flash);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    const float r = 800.0f / 1024, b = 600.0f / 1024;
    const u32 c = 0xCCFFFFFFu;  // alpha 0.8
    StripVertex v[4] = {
        {400, 300, 0, c, r, b}, {400, -300, 0, c, r, 0}, {-400, 300, 0, c, 0, b}, {-400, -300, 0, c, 0, 0}};
    for (int winding = 1; winding <= 2; ++winding) {
        WriteSurfacePixels(*back, std::vector<u32>(800 * 600, 0xFF000000u));
        StripVertex q[4] = {v[0], v[1], v[2], v[3]};
        if (winding == 2) std::swap(q[1], q[2]);
        device->BeginScene();
        ASSERT_EQ(RESULT_OK, device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(StripVertex)));
        device->EndScene();
        std::vector<u32> px = Pixels();
        int flashed = 0, interior = 0;
        for (int y = 2; y < 598; ++y)
            for (int x = 2; x < 798; ++x, ++interior)
                if ((px[size_t(y) * 800 + x] & 0xFFFFFF) == 0x33669Au) ++flashed;  // 0.8 of 40 80 C0
        EXPECT_EQ(winding == 2 ? interior : 0, flashed) << "winding " << winding;
    }
}

TEST_F(RasterTest, ClippingAtTargetAndViewportEdgesKeepsThePixelsInside) {
    std::vector<u32> soft = testsupport::SoftPicture(30, 20, 4, 8);
    struct Case {
        const char* what;
        float x, y, sx, sy, rot;
    };
    const Case cases[] = {{"past the top left, unscaled", -7, -5, 1, 1, 0},
                          {"past the bottom right, unscaled", 28, 20, 1, 1, 0},
                          {"past every edge, scaled", -12, -9, 2.5f, 2.2f, 0},
                          {"rotated across a corner", 25, -6, 1.2f, 1.2f, 37},
                          {"huge", -20000, -20000, 3000, 2000, 5}};
    const std::vector<u32> bigBackground = testsupport::NoisePicture(200, 200, 3);
    for (const Case& c : cases) {
        // Drawn on a large target the whole sprite fits; then into a viewport
        // of a smaller target placed over the same spot. Inside the viewport
        // the pictures agree (within a rounding step, since the positions
        // differ); outside it nothing changes.
        Make(200, 200, Format::A8R8G8B8);
        WriteSurfacePixels(*back, bigBackground);
        TexturePtr t = Texture(30, 20, soft);
        DrawSprite(t, Rect{0, 0, 30, 20}, SpriteMatrix(c.x + 80, c.y + 90, 30, 20, c.sx, c.sy, c.rot), 0xFFFFFFFFu);
        std::vector<u32> big = Pixels();

        Make(48, 40, Format::A8R8G8B8);
        std::vector<u32> before = testsupport::NoisePicture(48, 40, 9);
        for (u32 y = 0; y < 28; ++y)
            for (u32 x = 0; x < 36; ++x) before[(y + 6) * 48 + x + 4] = bigBackground[(y + 90) * 200 + x + 80];
        WriteSurfacePixels(*back, before);
        ASSERT_EQ(RESULT_OK, device->SetViewport(Viewport{4, 6, 36, 28, 0.0f, 1.0f}));
        t = Texture(30, 20, soft);
        DrawSprite(t, Rect{0, 0, 30, 20}, SpriteMatrix(c.x, c.y, 30, 20, c.sx, c.sy, c.rot), 0xFFFFFFFFu);
        std::vector<u32> small = Pixels();
        std::vector<u32> want(before), got(small);
        bool changed = false;
        for (u32 y = 0; y < 40; ++y)
            for (u32 x = 0; x < 48; ++x) {
                size_t i = size_t(y) * 48 + x;
                bool inside = x >= 4 && x < 40 && y >= 6 && y < 34;
                if (!inside) {
                    ASSERT_EQ(before[i], small[i]) << c.what << " wrote outside the viewport at " << x << "," << y;
                    continue;
                }
                want[i] = big[(y - 6 + 90) * 200 + (x - 4 + 80)];
                changed |= small[i] != before[i];
            }
        EXPECT_LE(MaxChannelDiff(want, got), 1) << c.what;
        EXPECT_TRUE(changed) << c.what;
    }
}

TEST_F(RasterTest, TexelsLandWhereTheClassicDevicePutThem) {
    // One row of texels 0, 100, 200 (blue channel), opaque, blending off, linear filter.
    std::vector<u32> row = {0xFF000000u, 0xFF000064u, 0xFF0000C8u};
    Make(8, 4, Format::A8R8G8B8);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    TexturePtr t = Texture(3, 1, row);
    for (bool fast : {true, false}) {
        raster::SetOptions(raster::Options{fast, raster::SimdLevel::Avx2});
        // A whole-pixel position copies the texels.
        WriteSurfacePixels(*back, std::vector<u32>(32, 0));
        DrawSprite(t, Rect{0, 0, 3, 1}, SpriteMatrix(2, 1, 3, 1, 1, 1, 0), 0xFFFFFFFFu);
        std::vector<u32> px = Pixels();
        EXPECT_EQ(0xFF000000u, px[8 + 2]) << fast;
        EXPECT_EQ(0xFF000064u, px[8 + 3]) << fast;
        EXPECT_EQ(0xFF0000C8u, px[8 + 4]) << fast;
        EXPECT_EQ(0u, px[8 + 5]) << fast;
        // Half a pixel to the right: each pixel centre sits between two texels.
        WriteSurfacePixels(*back, std::vector<u32>(32, 0));
        DrawSprite(t, Rect{0, 0, 3, 1}, SpriteMatrix(2.5f, 1, 3, 1, 1, 1, 0), 0xFFFFFFFFu);
        px = Pixels();
        // Pixel 2's centre lies on the left edge (drawn), pixel 5's on the right one (not).
        EXPECT_EQ(0xFF000000u, px[8 + 2]) << fast;  // between texel 0 and its clamped left neighbour
        EXPECT_EQ(0xFF000032u, px[8 + 3]) << fast;
        EXPECT_EQ(0xFF000096u, px[8 + 4]) << fast;
        EXPECT_EQ(0u, px[8 + 5]) << fast;
    }

    // A quad over the whole viewport with coordinates 0..1 samples half a texel
    // up and left of each texel centre, as the original device did.
    raster::SetOptions(raster::Options{});
    Make(3, 1, Format::A8R8G8B8);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    t = Texture(3, 1, row);
    const StripVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFFu, 0, 0},
                                 {1, 1, 0.5f, 0xFFFFFFFFu, 1, 0},
                                 {-1, -1, 0.5f, 0xFFFFFFFFu, 0, 1},
                                 {1, -1, 0.5f, 0xFFFFFFFFu, 1, 1}};
    device->SetTexture(0, t);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    device->BeginScene();
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(StripVertex));
    device->EndScene();
    std::vector<u32> px = Pixels();
    EXPECT_EQ(0xFF000000u, px[0]);
    EXPECT_EQ(0xFF000032u, px[1]);
    EXPECT_EQ(0xFF000096u, px[2]);
}

TEST_F(RasterTest, SpriteDrawPlacesTheRegionByCentrePositionAndTransform) {
    Make(16, 16, Format::A8R8G8B8);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    std::vector<u32> px4(16);
    for (u32 i = 0; i < 16; ++i) px4[i] = 0xFF000000u | (i + 1);
    TexturePtr t = Texture(4, 4, px4);
    Rect src{1, 1, 3, 3};  // texels of values 6, 7 over 10, 11
    Vector3 centre{1, 1, 0}, position{5, 6, 0};
    Matrix shift;
    MatrixTranslation(&shift, 2, 0, 0);
    ASSERT_EQ(RESULT_OK, sprite->SetTransform(shift));
    // Outside a scene nothing is drawn.
    EXPECT_EQ(ERR_INVALIDCALL, sprite->Draw(t, &src, &centre, &position, 0xFFFFFFFFu));
    ASSERT_EQ(RESULT_OK, device->BeginScene());
    EXPECT_EQ(RESULT_OK, sprite->Begin());
    EXPECT_EQ(ERR_INVALIDCALL, sprite->Begin());
    // Top-left = position - centre, then the transform moves it 2 to the right.
    EXPECT_EQ(RESULT_OK, sprite->Draw(t, &src, &centre, &position, 0xFFFFFFFFu));
    EXPECT_EQ(RESULT_OK, sprite->End());
    EXPECT_EQ(ERR_INVALIDCALL, sprite->End());
    ASSERT_EQ(RESULT_OK, device->EndScene());
    std::vector<u32> p = Pixels();
    EXPECT_EQ(0xFF000006u, p[5 * 16 + 6]);
    EXPECT_EQ(0xFF000007u, p[5 * 16 + 7]);
    EXPECT_EQ(0xFF00000Au, p[6 * 16 + 6]);
    EXPECT_EQ(0xFF00000Bu, p[6 * 16 + 7]);
    EXPECT_EQ(0u, p[5 * 16 + 5]);
    EXPECT_EQ(0u, p[7 * 16 + 8]);
}

// A source rectangle as wide as the integer range: its size is taken without
// wrapping, and every texel beyond the texture repeats the edge.
TEST_F(RasterTest, SourceRectangleSpanningTheIntegerRangeRepeatsTheEdge) {
    Make(16, 4, Format::A8R8G8B8);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    TexturePtr t = Texture(2, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
    Matrix identity;
    MatrixIdentity(&identity);
    DrawSprite(t, Rect{-2147483647, 0, 2147483647, 1}, identity, 0xFFFFFFFFu);
    std::vector<u32> p = Pixels();
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(0xFF000001u, p[size_t(x)]) << x;
        EXPECT_EQ(0u, p[16 + size_t(x)]) << x;
    }
}

TEST_F(RasterTest, VertexColoursThatDifferAreInterpolated) {
    Make(8, 2, Format::A8R8G8B8);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    TexturePtr white = Texture(2, 2, std::vector<u32>(4, 0xFFFFFFFFu));
    device->SetTexture(0, white);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    // Blue from 0 at the left edge to 255 at the right one.
    const StripVertex quad[4] = {{-1, 1, 0.5f, 0xFF000000u, 0, 0},
                                 {1, 1, 0.5f, 0xFF0000FFu, 1, 0},
                                 {-1, -1, 0.5f, 0xFF000000u, 0, 1},
                                 {1, -1, 0.5f, 0xFF0000FFu, 1, 1}};
    device->BeginScene();
    ASSERT_EQ(RESULT_OK, device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(StripVertex)));
    device->EndScene();
    EXPECT_EQ(raster::PathTaken::Gouraud, raster::LastPath());
    std::vector<u32> px = Pixels();
    // Pixel i's centre is i / 8 of the way across (pixel centres at whole screen coordinates).
    EXPECT_EQ(0xFF000000u, px[0]);
    EXPECT_EQ(0xFF000040u, px[2]);  // 63.75
    EXPECT_EQ(0xFF0000BFu, px[6]);  // 191.25
    EXPECT_EQ(0xFF0000BFu, px[8 + 6]);
}

TEST_F(RasterTest, SixteenBitTargetsAndTexturesAreConverted) {
    Make(16, 16, Format::R5G6B5);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    TexturePtr t = Texture(4, 4, std::vector<u32>(16, 0xFFFF8040u), Format::X1R5G5B5);
    DrawSprite(t, Rect{0, 0, 4, 4}, SpriteMatrix(2, 2, 4, 4, 1, 1, 0), 0xFFFFFFFFu);
    std::vector<u32> px = Pixels();
    // Green keeps 5 bits through the texture (0x84), then 6 in the target (0x86).
    EXPECT_EQ(0xFFFF8642u, px[3 * 16 + 3]);
    EXPECT_EQ(0xFF000000u, px[0]);
}

}  // namespace

// Large draws split into row bands on worker threads; every band must give the
// pixels one thread gives, on each path a big draw can take.
TEST_F(RasterTest, LargeDrawsOnWorkerThreadsMatchOneThread) {
    auto additive = [](Device& d) { d.SetRenderState(RenderState::DestBlend, Blend::One); };
    std::vector<u32> picture = testsupport::NoisePicture(400, 600, 3);
    std::vector<u32> result[2];
    for (int pass = 0; pass < 2; ++pass) {
        raster::SetRasterThreads(pass == 0 ? 1 : raster::kMaxRasterThreads);
        Make(800, 600, Format::A8R8G8B8);
        Background(9);
        TexturePtr t = Texture(400, 600, picture);
        const Rect whole{0, 0, 400, 600};
        DrawSprite(t, whole, SpriteMatrix(10, 0, 400, 600, 1, 1, 0), 0xFFFFFFFFu);
        EXPECT_EQ(raster::PathTaken::BlendRow, raster::LastPath());
        DrawSprite(t, whole, SpriteMatrix(300, 0, 400, 600, 1, 1, 0), 0xCCFFFFFFu);
        EXPECT_EQ(raster::PathTaken::BlendRow, raster::LastPath());
        DrawSprite(t, whole, SpriteMatrix(200, 3, 400, 597, 1, 1, 0), 0xC080FF40u);
        EXPECT_EQ(raster::PathTaken::Unscaled, raster::LastPath());
        DrawSprite(t, Rect{0, 0, 200, 150}, SpriteMatrix(1.5f, 2.25f, 200, 150, 3.7f, 3.3f, 0), 0xE0FFFFFFu);
        EXPECT_EQ(raster::PathTaken::Separable, raster::LastPath());
        additive(*device);
        DrawSprite(t, whole, SpriteMatrix(390, 0, 400, 600, 1, 1, 0), 0x60FFFFFFu);
        EXPECT_EQ(raster::PathTaken::Unscaled, raster::LastPath());
        result[pass] = Pixels();
    }
    raster::SetRasterThreads(0);
    EXPECT_TRUE(result[0] == result[1]);
    EXPECT_NE(testsupport::NoisePicture(800, 600, 9), result[1]);
}
