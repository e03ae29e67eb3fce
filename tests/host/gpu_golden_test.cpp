// A small scene drawn by the device (sprites with rotation, scale and alpha,
// and a world quad seen in perspective) against a slow reference renderer
// written out plainly here in double precision: within one step per channel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/gpu/device.h"
#include "host/gpu/matrix.h"
#include "host/gpu/sprite.h"
#include "host/sys/backend.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;

namespace {

constexpr int kW = 160, kH = 120;
constexpr double kRad = 3.14159265358979323846 / 180.0;

struct Picture {
    int w, h;
    std::vector<u32> px;
};

double Channel(u32 p, int ch) { return double((p >> (8 * ch)) & 0xFF); }

// Texel (u, v) in texel units, bilinear around (u - 0.5, v - 0.5), edges clamped.
void Sample(const Picture& p, double u, double v, double out[4]) {
    double x = u - 0.5, y = v - 0.5;
    double fx = std::floor(x), fy = std::floor(y);
    double ax = x - fx, ay = y - fy;
    auto at = [&](double i, double j) {
        int xi = int(std::min(std::max(i, 0.0), double(p.w - 1)));
        int yi = int(std::min(std::max(j, 0.0), double(p.h - 1)));
        return p.px[size_t(yi) * p.w + xi];
    };
    for (int ch = 0; ch < 4; ++ch) {
        double top = Channel(at(fx, fy), ch) * (1 - ax) + Channel(at(fx + 1, fy), ch) * ax;
        double bot = Channel(at(fx, fy + 1), ch) * (1 - ax) + Channel(at(fx + 1, fy + 1), ch) * ax;
        out[ch] = top * (1 - ay) + bot * ay;
    }
}

// Source-alpha blending of texel x diffuse over the target pixel, rounded.
u32 Blend(const double t[4], u32 diffuse, u32 dst) {
    double s[4];
    for (int ch = 0; ch < 4; ++ch) s[ch] = t[ch] * Channel(diffuse, ch) / 255.0;
    double a = s[3] / 255.0;
    u32 r = 0;
    for (int ch = 0; ch < 4; ++ch) {
        double o = s[ch] * a + Channel(dst, ch) * (1 - a);
        long v = std::lround(std::floor(o + 0.5));
        r |= u32(v < 0 ? 0 : (v > 255 ? 255 : v)) << (8 * ch);
    }
    return r;
}

// A planar map from object coordinates (s, t) to screen: X = (a s + b t + c) / (g s + h t + i), Y likewise.
struct Homography {
    double m[3][3];  // rows: s, t, 1; columns: X, Y, W
    bool Invert(double X, double Y, double* s, double* t) const {
        // Solve (s, t, 1) M = w (X, Y, 1) for s, t.
        double a11 = m[0][0] - X * m[0][2], a12 = m[1][0] - X * m[1][2], b1 = X * m[2][2] - m[2][0];
        double a21 = m[0][1] - Y * m[0][2], a22 = m[1][1] - Y * m[1][2], b2 = Y * m[2][2] - m[2][1];
        double det = a11 * a22 - a12 * a21;
        if (std::fabs(det) < 1e-18) return false;
        *s = (b1 * a22 - a12 * b2) / det;
        *t = (a11 * b2 - b1 * a21) / det;
        return true;
    }
};

struct RefDraw {
    const Picture* picture;
    Homography toScreen;    // from object coordinates
    double s0, s1, t0, t1;  // object rectangle
    double u0, v0, du, dv;  // texel coordinates: u = u0 + s du, v = v0 + t dv
    u32 diffuse;
};

void Reference(std::vector<u32>* target, const RefDraw& d, std::vector<char>* ambiguous) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double s, t;
            if (!d.toScreen.Invert(x + 0.5, y + 0.5, &s, &t)) continue;
            // Pixel centres within a hair of an edge may fall either way.
            const double e = 1e-4;
            double lo = std::min(std::fabs(s - d.s0), std::fabs(s - d.s1));
            double lt = std::min(std::fabs(t - d.t0), std::fabs(t - d.t1));
            bool in = s > std::min(d.s0, d.s1) && s < std::max(d.s0, d.s1) && t > std::min(d.t0, d.t1) &&
                      t < std::max(d.t0, d.t1);
            if (lo < e * std::fabs(d.s1 - d.s0) || lt < e * std::fabs(d.t1 - d.t0)) {
                (*ambiguous)[size_t(y) * kW + x] = 1;
                continue;
            }
            if (!in) continue;
            double tex[4];
            Sample(*d.picture, d.u0 + s * d.du, d.v0 + t * d.dv, tex);
            u32& dst = (*target)[size_t(y) * kW + x];
            dst = Blend(tex, d.diffuse, dst);
        }
}

// The sprite interface's mapping: local (lx, ly) of the source region through the
// 4 x 4 transform (z 0), divided by w.
Homography FromMatrix(const Matrix& m) {
    Homography h;
    for (int c = 0; c < 3; ++c) {
        int col = c == 2 ? 3 : c;
        h.m[0][c] = m.m[0][col];
        h.m[1][c] = m.m[1][col];
        h.m[2][c] = m.m[3][col];
    }
    return h;
}

Matrix SpriteMatrix(float x, float y, float w, float h, float sx, float sy, float rotZ) {
    Matrix m, t;
    float cx = w * 0.5f, cy = h * 0.5f;
    MatrixTranslation(&m, -cx, -cy, 1.0f);
    if (rotZ != 0.0f) MatrixMultiply(&m, m, *MatrixRotationZ(&t, rotZ * 0.017453292f));
    if (sx != 1.0f || sy != 1.0f) MatrixMultiply(&m, m, *MatrixScaling(&t, sx, sy, 0.001f));
    MatrixMultiply(&m, m, *MatrixTranslation(&t, cx + x, cy + y, 0.0f));
    return m;
}

struct QuadVertex {
    float x, y, z;
    u32 diffuse;
    float u, v;
};

TEST(GpuGolden, SceneMatchesTheDoublePrecisionReference) {
    host::UseHeadless();
    DevicePtr device = testsupport::MakeGpuDevice(kW, kH);
    ASSERT_TRUE(device);
    SpritePtr sprite;
    ASSERT_EQ(RESULT_OK, CreateSprite(device, &sprite));
    testsupport::SetEngineDrawStates(*device);

    Picture bg{kW, kH, testsupport::OpaquePicture(kW, kH, 1)};
    Picture soft{48, 40, testsupport::SoftPicture(48, 40, 7, 3)};
    Picture panel{64, 32, testsupport::SoftPicture(64, 32, 2, 6)};
    auto upload = [&](const Picture& p) { return testsupport::MakeGpuTexture(*device, p.w, p.h, p.px); };
    TexturePtr tBg = upload(bg), tSoft = upload(soft), tPanel = upload(panel);

    std::vector<u32> ref(size_t(kW) * kH, 0xFF000000u);
    std::vector<char> ambiguous(size_t(kW) * kH, 0);

    struct SpriteDraw {
        const Picture* picture;
        TexturePtr texture;
        float x, y, sx, sy, rot;
        u32 colour;
    };
    const SpriteDraw draws[] = {
        {&bg, tBg, 0, 0, 1, 1, 0, 0xFFFFFFFFu},
        {&panel, tPanel, 70, 80, 1, 1, 0, 0xB2FFFFFFu},              // a fade at alpha 0.7
        {&soft, tSoft, 20, 15, 1.6f, 1.3f, 17.5f, 0xFFFFFFFFu},      // rotated and scaled
        {&soft, tSoft, 90, 30, 0.7f, 0.9f, -123.0f, 0xC0FFFFFFu},    // turned past 90 degrees, faded
        {&panel, tPanel, 5.25f, 90.5f, 1.7f, 0.8f, 0, 0xFFFFFFFFu},  // axis-aligned, scaled, off the pixel grid
    };
    ASSERT_EQ(RESULT_OK, device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, device->BeginScene());
    for (const SpriteDraw& d : draws) {
        Rect r{0, 0, d.picture->w, d.picture->h};
        Matrix m = SpriteMatrix(d.x, d.y, float(d.picture->w), float(d.picture->h), d.sx, d.sy, d.rot);
        ASSERT_EQ(RESULT_OK, sprite->DrawTransform(d.texture, &r, m, d.colour));
        Reference(
            &ref,
            RefDraw{d.picture, FromMatrix(m), 0, double(d.picture->w), 0, double(d.picture->h), 0, 0, 1, 1, d.colour},
            &ambiguous);
    }

    // A world quad turned 40 degrees about y, seen through a perspective camera.
    Matrix world, view, proj, t;
    MatrixRotationY(&world, 40.0f * 0.017453292f);
    MatrixMultiply(&world, world, *MatrixTranslation(&t, 0.1f, -0.05f, 0.0f));
    MatrixLookAtLH(&view, {0, 0, -2.0f}, {0, 0, 0}, {0, 1, 0});
    MatrixPerspectiveFovLH(&proj, 45.0f * 0.017453292f, float(kW) / kH, 0.1f, 100.0f);
    device->SetTransform(TransformType::World, world);
    device->SetTransform(TransformType::View, view);
    device->SetTransform(TransformType::Projection, proj);
    device->SetRenderState(RenderState::CullMode, Cull::None);
    device->SetTexture(0, tSoft);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    const float hw = 0.6f, hh = 0.5f;
    const QuadVertex quad[4] = {{-hw, hh, 0, 0xE0FFFFFFu, 0, 0},
                                {hw, hh, 0, 0xE0FFFFFFu, 1, 0},
                                {-hw, -hh, 0, 0xE0FFFFFFu, 0, 1},
                                {hw, -hh, 0, 0xE0FFFFFFu, 1, 1}};
    ASSERT_EQ(RESULT_OK, device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(QuadVertex)));
    ASSERT_EQ(RESULT_OK, device->EndScene());

    // Reference: object (s, t) -> clip through world x view x projection, then
    // the viewport (screen x = (ndc + 1) / 2 width, pixel centres at integers).
    Matrix wv, wvp;
    MatrixMultiply(&wv, world, view);
    MatrixMultiply(&wvp, wv, proj);
    Homography h;
    const int col[3] = {0, 1, 3};
    for (int c = 0; c < 3; ++c) {
        h.m[0][c] = wvp.m[0][col[c]];
        h.m[1][c] = wvp.m[1][col[c]];
        h.m[2][c] = wvp.m[3][col[c]];
    }
    Homography screen;
    for (int r = 0; r < 3; ++r) {
        double X = h.m[r][0], Y = h.m[r][1], W = h.m[r][2];
        screen.m[r][0] = (X + W) * 0.5 * kW + 0.5 * W;
        screen.m[r][1] = (W - Y) * 0.5 * kH + 0.5 * W;
        screen.m[r][2] = W;
    }
    Reference(&ref,
              RefDraw{&soft, screen, -hw, hw, -hh, hh, soft.w * 0.5, soft.h * 0.5, soft.w / (2.0 * hw),
                      -soft.h / (2.0 * hh), 0xE0FFFFFFu},
              &ambiguous);

    SurfacePtr back;
    device->GetBackBuffer(0, &back);
    std::vector<u32> got = testsupport::ReadSurfacePixels(*back);
    int worst = 0, compared = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (ambiguous[i]) continue;
        ++compared;
        for (int ch = 0; ch < 32; ch += 8) {
            int d = std::abs(int((got[i] >> ch) & 0xFF) - int((ref[i] >> ch) & 0xFF));
            if (d > worst) worst = d;
            EXPECT_LE(d, 1) << "pixel " << i % kW << "," << i / kW << " channel " << ch / 8;
            if (d > 1) return;
        }
    }
    EXPECT_GT(compared, kW * kH * 9 / 10);
}

}  // namespace
