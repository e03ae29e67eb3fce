#include "host/gpu/surface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "host/gpu/detail/raster.h"
#include "host/gpu/device.h"
#include "host/gpu/headless.h"
#include "host/gpu/matrix.h"
#include "host/gpu/pixel_format.h"
#include "host/gpu/sprite.h"
#include "host/sys/backend.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;
using testsupport::ReadSurfacePixels;
using testsupport::WriteSurfacePixels;

namespace {

class GpuSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        device = testsupport::MakeGpuDevice(64, 64);
        ASSERT_TRUE(device);
    }
    SurfacePtr RenderTarget(u32 w, u32 h, Format f = Format::A8R8G8B8) {
        TexturePtr t;
        EXPECT_EQ(RESULT_OK, device->CreateTexture(w, h, USAGE_RENDERTARGET, f, Pool::Default, &t));
        return t ? t->Level0() : nullptr;
    }
    // Draws through a sprite with the engine's states onto the back buffer.
    bool UseSprite() {
        testsupport::SetEngineDrawStates(*device);
        return CreateSprite(device, &sprite) == RESULT_OK && device->GetBackBuffer(0, &back) == RESULT_OK;
    }
    // One frame: the back buffer cleared, the texture drawn, what it shows.
    std::vector<u32> DrawFrame(const TexturePtr& t, const Rect* source, const Matrix& transform, u32 diffuse) {
        EXPECT_EQ(RESULT_OK, device->Clear(0, nullptr, CLEAR_TARGET, 0xFF203040u, 1.0f, 0));
        EXPECT_EQ(RESULT_OK, device->BeginScene());
        EXPECT_EQ(RESULT_OK, sprite->DrawTransform(t, source, transform, diffuse));
        EXPECT_EQ(RESULT_OK, device->EndScene());
        return ReadSurfacePixels(*back);
    }
    // A 40 x 30 picture in the top left corner of a side x side layout, the rest pad.
    static std::vector<u32> CornerLayout(const std::vector<u32>& picture, u32 side, u32 pad = 0) {
        std::vector<u32> layout(size_t(side) * side, pad);
        for (u32 y = 0; y < 30; ++y)
            for (u32 x = 0; x < 40; ++x) layout[y * side + x] = picture[y * 40 + x];
        return layout;
    }
    SurfacePtr SystemSurface(u32 w, u32 h, Format f = Format::A8R8G8B8) {
        SurfacePtr s;
        EXPECT_EQ(RESULT_OK, device->CreateOffscreenPlainSurface(w, h, f, Pool::SystemMem, &s));
        return s;
    }
    DevicePtr device;
    SpritePtr sprite;
    SurfacePtr back;
};

TEST_F(GpuSurfaceTest, LockPitchIsWidthTimesBytesPerPixel) {
    struct Case {
        u32 w, h;
        Format f;
        Pool pool;
    };
    const Case cases[] = {{300, 200, Format::A8R8G8B8, Pool::Managed},
                          {1, 1, Format::X8R8G8B8, Pool::Managed},
                          {77, 3, Format::R5G6B5, Pool::SystemMem},
                          {33, 9, Format::X1R5G5B5, Pool::Managed},
                          {1024, 1024, Format::A8R8G8B8, Pool::SystemMem}};
    for (const Case& c : cases) {
        TexturePtr t;
        ASSERT_EQ(RESULT_OK, device->CreateTexture(c.w, c.h, 0, c.f, c.pool, &t));
        SurfaceDesc d;
        t->GetDesc(&d);
        EXPECT_EQ(c.w, d.width);  // exactly the size asked for
        EXPECT_EQ(c.h, d.height);
        LockedRect lr;
        ASSERT_EQ(RESULT_OK, t->Lock(&lr, nullptr, 0));
        EXPECT_EQ(i32(c.w * BytesPerPixel(c.f)), lr.pitch);
        u8* whole = static_cast<u8*>(lr.bits);
        // Writing every byte of every row stays inside the allocation (checked by ASan).
        for (u32 y = 0; y < c.h; ++y) std::fill(whole + size_t(y) * lr.pitch, whole + size_t(y + 1) * lr.pitch, u8(y));
        ASSERT_EQ(RESULT_OK, t->Unlock());
        // A rectangle starts at its own top-left with the same pitch.
        Rect r{i32(c.w) - 1, i32(c.h) - 1, i32(c.w), i32(c.h)};
        ASSERT_EQ(RESULT_OK, t->Lock(&lr, &r, 0));
        EXPECT_EQ(whole + size_t(c.h - 1) * (c.w * BytesPerPixel(c.f)) + size_t(c.w - 1) * BytesPerPixel(c.f), lr.bits);
        EXPECT_EQ(u8(c.h - 1), *static_cast<u8*>(lr.bits));
        t->Unlock();
    }
}

TEST_F(GpuSurfaceTest, LocksThatCannotBeHadAreRefused) {
    TexturePtr managed, def;
    ASSERT_EQ(RESULT_OK, device->CreateTexture(8, 8, 0, Format::A8R8G8B8, Pool::Managed, &managed));
    ASSERT_EQ(RESULT_OK, device->CreateTexture(8, 8, 0, Format::A8R8G8B8, Pool::Default, &def));
    SurfacePtr rt = RenderTarget(8, 8), depth;
    ASSERT_EQ(RESULT_OK, device->CreateDepthStencilSurface(8, 8, Format::D16, &depth));
    LockedRect lr;
    EXPECT_EQ(ERR_INVALIDCALL, def->Lock(&lr, nullptr, 0));
    EXPECT_EQ(ERR_INVALIDCALL, rt->Lock(&lr, nullptr, 0));
    EXPECT_EQ(ERR_INVALIDCALL, depth->Lock(&lr, nullptr, 0));
    const Rect outside[] = {{0, 0, 9, 8}, {-1, 0, 4, 4}, {4, 4, 4, 6}, {2, 5, 6, 3}};
    for (const Rect& r : outside) EXPECT_EQ(ERR_INVALIDCALL, managed->Lock(&lr, &r, 0));
    ASSERT_EQ(RESULT_OK, managed->Lock(&lr, nullptr, 0));
    EXPECT_EQ(ERR_INVALIDCALL, managed->Lock(&lr, nullptr, 0));  // already locked
    EXPECT_EQ(RESULT_OK, managed->Unlock());
    EXPECT_EQ(ERR_INVALIDCALL, managed->Unlock());
    headless::FailLocks(1);
    EXPECT_EQ(ERR_INVALIDCALL, managed->Lock(&lr, nullptr, 0));
    EXPECT_EQ(RESULT_OK, managed->Lock(&lr, nullptr, 0));
    managed->Unlock();

    // The back buffer locks only when it was made lockable.
    SurfacePtr back;
    device->GetBackBuffer(0, &back);
    EXPECT_EQ(RESULT_OK, back->Lock(&lr, nullptr, 0));
    back->Unlock();
    DriverPtr driver = CreateDriver();
    PresentParams p;
    p.backBufferWidth = p.backBufferHeight = 8;
    DevicePtr plain;
    ASSERT_EQ(RESULT_OK,
              driver->CreateDevice(0, DeviceType::Hal, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, &p, &plain));
    plain->GetBackBuffer(0, &back);
    EXPECT_EQ(ERR_INVALIDCALL, back->Lock(&lr, nullptr, 0));
}

TEST_F(GpuSurfaceTest, StretchRectTakesThePixelUnderEachCentre) {
    SurfacePtr src = RenderTarget(4, 4), dst = RenderTarget(8, 8);
    std::vector<u32> pixels(16);
    for (u32 i = 0; i < 16; ++i) pixels[i] = 0xFF000000u | i;
    WriteSurfacePixels(*src, pixels);

    // Up: every source pixel becomes a 2 x 2 block.
    ASSERT_EQ(RESULT_OK, device->StretchRect(src, nullptr, dst, nullptr, TextureFilter::Point));
    std::vector<u32> up = ReadSurfacePixels(*dst);
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x) EXPECT_EQ(0xFF000000u | ((y / 2) * 4 + x / 2), up[y * 8 + x]) << x << "," << y;

    // Down: pixels 1 and 3 of each row and column of the 8 x 8 picture.
    WriteSurfacePixels(*dst, [] {
        std::vector<u32> v(64);
        for (u32 i = 0; i < 64; ++i) v[i] = 0xFF000000u | i;
        return v;
    }());
    ASSERT_EQ(RESULT_OK, device->StretchRect(dst, nullptr, src, nullptr, TextureFilter::None));
    std::vector<u32> down = ReadSurfacePixels(*src);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x) EXPECT_EQ(0xFF000000u | ((2 * y + 1) * 8 + 2 * x + 1), down[y * 4 + x]);

    // A rectangle into a rectangle leaves the rest alone.
    WriteSurfacePixels(*dst, std::vector<u32>(64, 0xFF00FF00u));
    Rect sr{1, 1, 3, 2}, dr{5, 6, 7, 7};
    ASSERT_EQ(RESULT_OK, device->StretchRect(src, &sr, dst, &dr, TextureFilter::Point));
    std::vector<u32> patched = ReadSurfacePixels(*dst);
    EXPECT_EQ(down[1 * 4 + 1], patched[6 * 8 + 5]);
    EXPECT_EQ(down[1 * 4 + 2], patched[6 * 8 + 6]);
    EXPECT_EQ(0xFF00FF00u, patched[6 * 8 + 4]);
    EXPECT_EQ(0xFF00FF00u, patched[7 * 8 + 5]);
}

TEST_F(GpuSurfaceTest, StretchRectConvertsFormatsAndRefusesWhatItCannotCopy) {
    SurfacePtr back, rt = RenderTarget(64, 64), rt16 = RenderTarget(64, 64, Format::R5G6B5);
    device->GetBackBuffer(0, &back);
    ASSERT_EQ(RESULT_OK, device->Clear(0, nullptr, CLEAR_TARGET, 0x80FF8040u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, device->StretchRect(back, nullptr, rt16, nullptr, TextureFilter::Point));
    ASSERT_EQ(RESULT_OK, device->StretchRect(rt16, nullptr, rt, nullptr, TextureFilter::Point));
    EXPECT_EQ(0xFFFF8242u, ReadSurfacePixels(*rt)[100]);

    SurfacePtr sys = SystemSurface(64, 64);
    const Rect bad[] = {{0, 0, 65, 64}, {10, 10, 10, 20}, {-1, 0, 5, 5}};
    for (const Rect& r : bad) {
        EXPECT_EQ(ERR_INVALIDCALL, device->StretchRect(back, &r, rt, nullptr, TextureFilter::Point));
        EXPECT_EQ(ERR_INVALIDCALL, device->StretchRect(back, nullptr, rt, &r, TextureFilter::Point));
    }
    EXPECT_EQ(ERR_INVALIDCALL, device->StretchRect(rt, nullptr, rt, nullptr, TextureFilter::Point));
    EXPECT_EQ(ERR_INVALIDCALL, device->StretchRect(sys, nullptr, rt, nullptr, TextureFilter::Point));
    EXPECT_EQ(ERR_INVALIDCALL, device->StretchRect(back, nullptr, sys, nullptr, TextureFilter::Point));
    EXPECT_EQ(ERR_INVALIDCALL, device->StretchRect(back, nullptr, rt, nullptr, TextureFilter::Linear));
}

// Rows of a surface nothing can lock need not lie width x 4 apart: a
// power-of-two target's would be 4 KiB apart, every column in the same cache
// sets. Whatever may be locked keeps the pitch the lock promises.
TEST_F(GpuSurfaceTest, RowsOfUnlockableSurfacesNeverLieAMultipleOf4KiBApart) {
    TexturePtr plain;
    ASSERT_EQ(RESULT_OK, device->CreateTexture(1024, 4, 0, Format::A8R8G8B8, Pool::Default, &plain));
    SurfacePtr system = SystemSurface(1024, 4), offscreen;
    ASSERT_EQ(RESULT_OK, device->CreateOffscreenPlainSurface(2048, 4, Format::X8R8G8B8, Pool::Default, &offscreen));
    struct Case {
        const char* name;
        SurfacePtr surface;
        bool lockable;
    };
    const Case cases[] = {{"render target", RenderTarget(1024, 4), false},
                          {"render target without alpha", RenderTarget(2048, 2, Format::X8R8G8B8), false},
                          {"default texture", plain->Level0(), false},
                          {"default off-screen surface", offscreen, false},
                          {"system memory", system, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.surface);
        const i32 row = i32(c.surface->Desc().width * 4);
        if (c.lockable) {
            EXPECT_EQ(row, c.surface->Pitch());
        } else {
            EXPECT_GE(c.surface->Pitch(), row);
            EXPECT_NE(0, c.surface->Pitch() % 4096);
            EXPECT_EQ(0, c.surface->Pitch() % 64);
        }
    }
    // Rows that are not 4 KiB multiples keep their pitch.
    EXPECT_EQ(800 * 4, RenderTarget(800, 2)->Pitch());
}

// At a narrow width and at one whose unlockable rows are laid out wider than
// the lockable ones.
TEST_F(GpuSurfaceTest, ReadBackAndUploadRoundTrip) {
    for (const u32 w : {16u, 1024u}) {
        SCOPED_TRACE(w);
        const u32 h = 8;
        const size_t n = size_t(w) * h;
        SurfacePtr rt = RenderTarget(w, h);
        std::vector<u32> picture = testsupport::NoisePicture(w, h, 3);
        WriteSurfacePixels(*rt, picture);

        SurfacePtr sys = SystemSurface(w, h);
        ASSERT_EQ(RESULT_OK, device->GetRenderTargetData(rt, sys));
        EXPECT_EQ(picture, ReadSurfacePixels(*sys));
        EXPECT_EQ(ERR_INVALIDCALL, device->GetRenderTargetData(rt, SystemSurface(w, 4)));
        EXPECT_EQ(ERR_INVALIDCALL, device->GetRenderTargetData(rt, SystemSurface(w, h, Format::X8R8G8B8)));
        EXPECT_EQ(ERR_INVALIDCALL, device->GetRenderTargetData(sys, rt));

        // Whole surface back, then one rectangle to another place.
        WriteSurfacePixels(*sys, std::vector<u32>(n, 0xFF123456u));
        ASSERT_EQ(RESULT_OK, device->UpdateSurface(sys, nullptr, rt, nullptr));
        EXPECT_EQ(std::vector<u32>(n, 0xFF123456u), ReadSurfacePixels(*rt));
        WriteSurfacePixels(*sys, picture);
        Rect r{0, 0, 2, 1};
        Point at{i32(w) - 2, i32(h) - 1};
        ASSERT_EQ(RESULT_OK, device->UpdateSurface(sys, &r, rt, &at));
        std::vector<u32> now = ReadSurfacePixels(*rt);
        EXPECT_EQ(picture[0], now[(h - 1) * w + w - 2]);
        EXPECT_EQ(picture[1], now[(h - 1) * w + w - 1]);
        EXPECT_EQ(0xFF123456u, now[(h - 1) * w + w - 3]);
        const Point outside[] = {{i32(w) - 1, i32(h) - 1}, {-1, 0}, {0x7FFFFFFF, 0}, {0, 0x7FFFFFFF}};
        for (const Point& p : outside)
            EXPECT_EQ(ERR_INVALIDCALL, device->UpdateSurface(sys, &r, rt, &p)) << p.x << "," << p.y;

        // A texture upload, as a movie frame goes from system memory to the drawn texture.
        TexturePtr from, to, wrong;
        ASSERT_EQ(RESULT_OK, device->CreateTexture(w, h, 0, Format::A8R8G8B8, Pool::SystemMem, &from));
        ASSERT_EQ(RESULT_OK, device->CreateTexture(w, h, 0, Format::A8R8G8B8, Pool::Default, &to));
        ASSERT_EQ(RESULT_OK, device->CreateTexture(8, 8, 0, Format::A8R8G8B8, Pool::Default, &wrong));
        WriteSurfacePixels(*from->Level0(), picture);
        ASSERT_EQ(RESULT_OK, device->UpdateTexture(from, to));
        EXPECT_EQ(picture, ReadSurfacePixels(*to->Level0()));
        EXPECT_EQ(ERR_INVALIDCALL, device->UpdateTexture(from, wrong));
        EXPECT_EQ(ERR_INVALIDCALL, device->UpdateTexture(to, from));
    }
}

// A part of a target read into a surface only as large as the part: the
// rows start where the part does, not at the target's edge.
TEST_F(GpuSurfaceTest, APartOfATargetReadsBackIntoASurfaceOfItsSize) {
    const u32 w = 16, h = 8;
    SurfacePtr rt = RenderTarget(w, h);
    const std::vector<u32> picture = testsupport::NoisePicture(w, h, 5);
    WriteSurfacePixels(*rt, picture);

    const Rect part{3, 2, 8, 6};  // 5 x 4
    SurfacePtr sys = SystemSurface(5, 4);
    ASSERT_EQ(RESULT_OK, device->GetRenderTargetPart(rt, part, sys));
    const std::vector<u32> got = ReadSurfacePixels(*sys);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 5; ++x) EXPECT_EQ(picture[(y + 2) * w + x + 3], got[y * 5 + x]) << x << "," << y;

    // A larger surface takes the part at its top left and keeps the rest.
    SurfacePtr wide = SystemSurface(8, 8);
    WriteSurfacePixels(*wide, std::vector<u32>(64, 0xFF00FF00u));
    ASSERT_EQ(RESULT_OK, device->GetRenderTargetPart(rt, part, wide));
    const std::vector<u32> inWide = ReadSurfacePixels(*wide);
    EXPECT_EQ(picture[2 * w + 3], inWide[0]);
    EXPECT_EQ(picture[5 * w + 7], inWide[3 * 8 + 4]);
    EXPECT_EQ(0xFF00FF00u, inWide[5]);
    EXPECT_EQ(0xFF00FF00u, inWide[4 * 8]);

    struct Refused {
        const char* what;
        SurfacePtr from, to;
        Rect rect;
    };
    const Refused refused[] = {
        {"surface smaller than the part", rt, SystemSurface(4, 4), part},
        {"part past the target", rt, SystemSurface(16, 8), Rect{10, 0, 17, 2}},
        {"empty part", rt, SystemSurface(5, 4), Rect{3, 2, 3, 6}},
        {"other format", rt, SystemSurface(5, 4, Format::X8R8G8B8), part},
        {"from system memory", sys, SystemSurface(5, 4), Rect{0, 0, 5, 4}},
        {"into a target", rt, RenderTarget(16, 8), part},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(ERR_INVALIDCALL, device->GetRenderTargetPart(r.from, r.rect, r.to)) << r.what;
}

TEST_F(GpuSurfaceTest, ClearWritesEachFormatAndKeepsToItsRectangles) {
    struct Case {
        Format f;
        u32 colour;
        u32 readBack;
    };
    const Case cases[] = {{Format::A8R8G8B8, 0x12345678u, 0x12345678u},
                          {Format::X8R8G8B8, 0x12345678u, 0xFF345678u},
                          {Format::R5G6B5, 0xFFFFFFFFu, 0xFFFFFFFFu},
                          {Format::X1R5G5B5, 0xFF808080u, 0xFF848484u}};
    for (const Case& c : cases) {
        SurfacePtr rt = RenderTarget(8, 8, c.f);
        ASSERT_EQ(RESULT_OK, device->SetRenderTarget(0, rt));
        Rect rects[2] = {{0, 0, 2, 2}, {6, 6, 20, 20}};  // the second is cut to the target
        ASSERT_EQ(RESULT_OK, device->Clear(2, rects, CLEAR_TARGET, c.colour, 1.0f, 0));
        std::vector<u32> px = ReadSurfacePixels(*rt);
        EXPECT_EQ(c.readBack, px[0]);
        EXPECT_EQ(c.readBack, px[63]);
        EXPECT_EQ(ReadSurfacePixels(*RenderTarget(1, 1, c.f))[0], px[3 * 8 + 3]);  // untouched: as created
    }
}

}  // namespace

namespace {

Matrix DrawMatrix(float x, float y, float scale, float radians) {
    Matrix m, t;
    MatrixScaling(&m, scale, scale, 1.0f);
    if (radians != 0.0f) MatrixMultiply(&m, m, *MatrixRotationZ(&t, radians));
    MatrixMultiply(&m, m, *MatrixTranslation(&t, x, y, 0.0f));
    return m;
}

}  // namespace

// A picture at the top left of a larger texture, the rest one value, as the
// engine's loaders leave it: drawn twice it keeps only its box, every draw
// gives the pixels of the whole layout, and a lock sees the whole layout.
TEST_F(GpuSurfaceTest, APaddedPictureKeepsOnlyItsBoxAndDrawsTheSame) {
    ASSERT_TRUE(UseSprite());
    struct Draw {
        const char* what;
        Rect source;
        Matrix transform;
        bool inBox;
    };
    const Draw draws[] = {
        {"unscaled", Rect{0, 0, 40, 30}, DrawMatrix(3, 2, 1, 0), true},
        {"a fade, scaled", Rect{0, 0, 40, 30}, DrawMatrix(1.5f, 2.25f, 1.37f, 0), true},
        {"rotated, bilinear at the picture's edges", Rect{0, 0, 40, 30}, DrawMatrix(20, 1, 1.2f, 0.3f), true},
        {"the whole texture", Rect{0, 0, 64, 64}, DrawMatrix(-2, -3, 1, 0), false},
    };
    struct Picture {
        u32 pad;
        bool opaque;  // then drawn as a texture without alpha
    };
    for (const Picture& pic : {Picture{0x00000000u, false}, Picture{0xFFFFFFFFu, false}, Picture{0xFFFFFFFFu, true}}) {
        const u32 pad = pic.pad;
        SCOPED_TRACE(pic.opaque ? "opaque" : "soft");
        SCOPED_TRACE(pad);
        const std::vector<u32> layout = CornerLayout(
            pic.opaque ? testsupport::OpaquePicture(40, 30, 3) : testsupport::SoftPicture(40, 30, 5, 3), 64, pad);
        TexturePtr t = testsupport::MakeGpuTexture(*device, 64, 64, layout);
        ASSERT_TRUE(t);
        const i64 whole = headless::PixelBytes();
        for (const Draw& d : draws) {
            SCOPED_TRACE(d.what);
            std::vector<u32> seen[3];
            for (std::vector<u32>& pixels : seen) {
                pixels = DrawFrame(t, &d.source, d.transform, d.inBox ? 0xC0FFFFFFu : 0xFFFFFFFFu);
            }
            EXPECT_EQ(seen[0], seen[1]);
            EXPECT_EQ(seen[0], seen[2]);
            if (d.inBox) {
                // 41 x 31 pixels (rows 64-byte aligned) instead of 64 x 64.
                EXPECT_LE(headless::PixelBytes(), whole - 64 * 64 * 4 + 48 * 31 * 4);
            } else {
                EXPECT_EQ(whole, headless::PixelBytes());
            }
        }
        ASSERT_EQ(RESULT_OK, device->BeginScene());
        ASSERT_EQ(RESULT_OK, sprite->DrawTransform(t, &draws[0].source, draws[0].transform, 0xFFFFFFFFu));
        ASSERT_EQ(RESULT_OK, device->EndScene());
        LockedRect lr;
        ASSERT_EQ(RESULT_OK, t->Lock(&lr, nullptr, 0));
        EXPECT_EQ(64 * 4, lr.pitch);
        const u32* p = static_cast<const u32*>(lr.bits);
        EXPECT_EQ(layout, std::vector<u32>(p, p + 64 * 64));
        ASSERT_EQ(RESULT_OK, t->Unlock());
        EXPECT_EQ(whole, headless::PixelBytes());
    }
}

// A large picture packing to its box never holds the whole layout and the box
// at once (the peak a page change reaches), and still draws, and locks, as the
// whole layout does: pictures opaque or not, on padding of zero or not.
TEST_F(GpuSurfaceTest, ALargePicturePacksWithoutHoldingBothLayouts) {
    ASSERT_TRUE(UseSprite());
    constexpr u32 kSide = 256, kW = 200, kH = 100;
    struct Picture {
        u32 pad;
        bool opaque;
    };
    for (const Picture& pic : {Picture{0x00000000u, false}, Picture{0xFFFFFFFFu, false}, Picture{0xFF000000u, true}}) {
        SCOPED_TRACE(pic.opaque ? "opaque" : "soft");
        SCOPED_TRACE(pic.pad);
        std::vector<u32> layout(kSide * kSide, pic.pad);
        const std::vector<u32> picture =
            pic.opaque ? testsupport::OpaquePicture(kW, kH, 3) : testsupport::SoftPicture(kW, kH, 5, 3);
        for (u32 y = 0; y < kH; ++y)
            for (u32 x = 0; x < kW; ++x) layout[y * kSide + x] = picture[y * kW + x];
        TexturePtr t = testsupport::MakeGpuTexture(*device, kSide, kSide, layout);
        ASSERT_TRUE(t);
        const Rect source{0, 0, i32(kW), i32(kH)};
        auto draw = [&] { return DrawFrame(t, &source, DrawMatrix(-70, -20, 0.9f, 0.2f), 0xC0FFFFFFu); };
        const i64 whole = headless::PixelBytes();
        headless::ResetPeakPixelBytes();
        const std::vector<u32> first = draw();
        EXPECT_EQ(first, draw());  // packs here
        EXPECT_LT(headless::PixelBytes(), whole - i64(kSide) * kSide * 4 / 2);
        EXPECT_EQ(whole, headless::PeakPixelBytes());
        EXPECT_EQ(first, draw());

        LockedRect lr;
        ASSERT_EQ(RESULT_OK, t->Lock(&lr, nullptr, 0));
        const u32* p = static_cast<const u32*>(lr.bits);
        EXPECT_EQ(layout, std::vector<u32>(p, p + kSide * kSide));
        ASSERT_EQ(RESULT_OK, t->Unlock());
        EXPECT_EQ(first, draw());
    }
}

// A picture whose own edges are blank (a figure with clear space at its side
// and foot) drawn as a whole reaches into the padding past its box: it keeps
// what the draws reach, draws the same, and a draw reaching further takes the
// whole layout back.
TEST_F(GpuSurfaceTest, APictureWithBlankEdgesDrawnWholeKeepsWhatItsDrawsReach) {
    ASSERT_TRUE(UseSprite());
    struct Case {
        const char* what;
        Matrix transform;
    };
    const Case cases[] = {
        {"unscaled", DrawMatrix(3, 2, 1, 0)},
        {"scaled and rotated", DrawMatrix(20, 1, 0.8f, 0.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 48 x 36 image in a 64 x 64 texture; its picture only 40 x 30.
        TexturePtr t =
            testsupport::MakeGpuTexture(*device, 64, 64, CornerLayout(testsupport::SoftPicture(40, 30, 5, 3), 64));
        ASSERT_TRUE(t);
        const i64 whole = headless::PixelBytes();
        auto draw = [&](const Rect& source) { return DrawFrame(t, &source, c.transform, 0xFFFFFFFFu); };
        const Rect image{0, 0, 48, 36};
        const std::vector<u32> first = draw(image);
        EXPECT_EQ(first, draw(image));
        EXPECT_EQ(first, draw(image));
        // At most 50 x 38 texels (rows 64-byte aligned) instead of 64 x 64.
        EXPECT_LE(headless::PixelBytes(), whole - 64 * 64 * 4 + 64 * 38 * 4);

        const Rect further{0, 0, 60, 60};
        const std::vector<u32> wide = draw(further);
        EXPECT_EQ(wide, draw(further));
        EXPECT_EQ(whole, headless::PixelBytes());
        EXPECT_EQ(first, draw(image));
    }
}

// A padded picture written through a lock after it was packed changes (a text
// texture does at every page): it keeps its whole layout from then on, so no
// later lock pays for fresh pages and a copy, and draws give the same pixels.
TEST_F(GpuSurfaceTest, APictureWrittenAfterPackingStaysWhole) {
    ASSERT_TRUE(UseSprite());
    const std::vector<u32> layout = CornerLayout(testsupport::SoftPicture(40, 30, 5, 3), 64);
    TexturePtr t = testsupport::MakeGpuTexture(*device, 64, 64, layout);
    ASSERT_TRUE(t);
    const i64 whole = headless::PixelBytes();
    const Rect source{0, 0, 40, 30};
    auto drawTwice = [&] {
        std::vector<u32> seen;
        for (int i = 0; i < 2; ++i) {
            seen = DrawFrame(t, &source, DrawMatrix(3, 2, 1, 0), 0xFFFFFFFFu);
        }
        return seen;
    };
    const std::vector<u32> first = drawTwice();
    EXPECT_LT(headless::PixelBytes(), whole);  // packed

    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        LockedRect lr;
        ASSERT_EQ(RESULT_OK, t->Lock(&lr, nullptr, 0));
        EXPECT_EQ(layout,
                  std::vector<u32>(static_cast<const u32*>(lr.bits), static_cast<const u32*>(lr.bits) + 64 * 64));
        ASSERT_EQ(RESULT_OK, t->Unlock());
        EXPECT_EQ(first, drawTwice());
        EXPECT_EQ(whole, headless::PixelBytes());
    }
}

// A texture filled with one colour (a colour named for a picture) takes no
// memory until drawn from, then only a small box of the colour, whatever its
// draws reach (every sample of it is that colour); draws and a lock see what
// a texture written with that colour throughout holds, and a lock or a new
// fill takes the whole layout back.
TEST_F(GpuSurfaceTest, ATextureFilledWithOneValueKeepsASmallBoxWhateverItsDrawsReach) {
    ASSERT_TRUE(UseSprite());
    constexpr u32 kSide = 256;
    constexpr i32 kWhole = i32(kSide);
    struct Draw {
        const char* what;
        Rect source;
        Matrix transform;
        u32 diffuse;
        TextureFilter filter;
    };
    const Draw draws[] = {
        {"unscaled", Rect{0, 0, 40, 30}, DrawMatrix(3, 2, 1, 0), 0xC0FFFFFFu, TextureFilter::Linear},
        {"scaled, faded and rotated", Rect{0, 0, 40, 30}, DrawMatrix(20, 1, 1.37f, 0.3f), 0xC0FFFFFFu,
         TextureFilter::Linear},
        {"the whole texture, shrunk", Rect{0, 0, kWhole, kWhole}, DrawMatrix(-2, -3, 0.25f, 0), 0xC0FFFFFFu,
         TextureFilter::Linear},
        {"the whole texture over the screen, opaque", Rect{0, 0, kWhole, kWhole}, DrawMatrix(-2, -3, 1, 0), 0xFFFFFFFFu,
         TextureFilter::Linear},
        {"the whole texture over the screen, faded", Rect{0, 0, kWhole, kWhole}, DrawMatrix(-100, -70, 1, 0),
         0x40FFFFFFu, TextureFilter::Point},
        {"the far corner, magnified", Rect{200, 180, kWhole, kWhole}, DrawMatrix(-5, -4, 3.3f, 0), 0xFFFFFFFFu,
         TextureFilter::Linear},
        {"the far corner, magnified, point", Rect{200, 180, kWhole, kWhole}, DrawMatrix(-5, -4, 3.3f, 0), 0xFF80C0FFu,
         TextureFilter::Point},
        {"the whole texture, rotated and stretched", Rect{0, 0, kWhole, kWhole}, DrawMatrix(-60, -90, 1.6f, 0.7f),
         0xE0FFFFFFu, TextureFilter::Linear},
    };
    auto drawOnce = [&](const TexturePtr& t, const Draw& d) {
        device->SetSamplerState(0, SamplerState::MinFilter, d.filter);
        device->SetSamplerState(0, SamplerState::MagFilter, d.filter);
        return DrawFrame(t, &d.source, d.transform, d.diffuse);
    };
    for (u32 value : {0xFF336699u, 0x80FFFFFFu, 0x00000000u}) {
        SCOPED_TRACE(value);
        for (const Draw& d : draws) {
            SCOPED_TRACE(d.what);
            // Drawn once only, so that it keeps its whole layout.
            const TexturePtr reference =
                testsupport::MakeGpuTexture(*device, kSide, kSide, std::vector<u32>(kSide * kSide, value));
            ASSERT_TRUE(reference);
            const std::vector<u32> expected = drawOnce(reference, d);
            TexturePtr t;
            ASSERT_EQ(RESULT_OK, device->CreateTexture(kSide, kSide, 0, Format::A8R8G8B8, Pool::Managed, &t));
            ASSERT_EQ(RESULT_OK, t->Fill(value));
            EXPECT_EQ(0, headless::ResidentPixelBytes(*t->Level0()));
            const i64 whole = headless::PixelBytes();
            EXPECT_EQ(expected, drawOnce(t, d));
            EXPECT_EQ(expected, drawOnce(t, d));
            // 16 x 16 texels (rows 64-byte aligned) instead of 256 x 256.
            EXPECT_LE(headless::PixelBytes(), whole - i64(kSide) * kSide * 4 + 16 * 16 * 4);
            LockedRect lr;
            ASSERT_EQ(RESULT_OK, t->Lock(&lr, nullptr, 0));
            const u32* p = static_cast<const u32*>(lr.bits);
            EXPECT_EQ(std::vector<u32>(kSide * kSide, value), std::vector<u32>(p, p + kSide * kSide));
            ASSERT_EQ(RESULT_OK, t->Unlock());
            EXPECT_EQ(expected, drawOnce(t, d));
            EXPECT_EQ(whole, headless::PixelBytes());
        }
    }
}

// A picture packed to its box, then filled with one colour after another
// (the last zero, which fresh pages hold already): after each fill it takes
// no memory until drawn from, the draws show the new colour from a small box,
// and a lock sees the last colour throughout, nothing of the picture.
TEST_F(GpuSurfaceTest, APackedTextureFilledAgainShowsOnlyItsNewColour) {
    ASSERT_TRUE(UseSprite());
    constexpr u32 kSide = 256;
    auto draw = [&](const TexturePtr& t, const Rect& source) {
        return DrawFrame(t, &source, DrawMatrix(-2, -3, 1, 0), 0xFFFFFFFFu);
    };
    TexturePtr t =
        testsupport::MakeGpuTexture(*device, kSide, kSide, CornerLayout(testsupport::SoftPicture(40, 30, 5, 3), kSide));
    ASSERT_TRUE(t);
    const i64 whole = headless::PixelBytes();
    draw(t, Rect{0, 0, 40, 30});
    draw(t, Rect{0, 0, 40, 30});
    ASSERT_LT(headless::PixelBytes(), whole);  // packed

    const Rect all{0, 0, i32(kSide), i32(kSide)};
    for (u32 value : {0xFF336699u, 0x80FFFFFFu, 0x00000000u}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(RESULT_OK, t->Fill(value));
        // Nothing of what the box held is copied back into the whole layout.
        EXPECT_EQ(0, headless::ResidentPixelBytes(*t->Level0()));
        const TexturePtr reference =
            testsupport::MakeGpuTexture(*device, kSide, kSide, std::vector<u32>(kSide * kSide, value));
        ASSERT_TRUE(reference);
        const std::vector<u32> expected = draw(reference, all);
        const i64 unpacked = headless::PixelBytes();
        EXPECT_EQ(expected, draw(t, all));
        EXPECT_LE(headless::PixelBytes(), unpacked - i64(kSide) * kSide * 4 + 16 * 16 * 4);
    }
    LockedRect lr;
    ASSERT_EQ(RESULT_OK, t->Lock(&lr, nullptr, 0));
    const u32* p = static_cast<const u32*>(lr.bits);
    EXPECT_EQ(std::vector<u32>(kSide * kSide, 0u), std::vector<u32>(p, p + kSide * kSide));
    ASSERT_EQ(RESULT_OK, t->Unlock());
}

namespace {

// A target larger than what is drawn on it (a power-of-two texture for a
// smaller screen) and a depth surface nothing reads: only the rows written
// take memory, also where the target was cleared to zero (as made) first.
TEST_F(GpuSurfaceTest, PixelsNothingWroteTakeNoMemory) {
    SpritePtr sprite;
    ASSERT_EQ(RESULT_OK, CreateSprite(device, &sprite));
    TexturePtr t = testsupport::MakeGpuTexture(*device, 64, 8, testsupport::OpaquePicture(64, 8, 1));
    ASSERT_TRUE(t);
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared to zero first" : "drawn on as made");
        SurfacePtr rt = RenderTarget(1024, 1024), depth;
        ASSERT_EQ(RESULT_OK, device->CreateDepthStencilSurface(1024, 1024, Format::D16, &depth));
        EXPECT_EQ(0, headless::ResidentPixelBytes(*rt));
        EXPECT_EQ(0, headless::ResidentPixelBytes(*depth));
        ASSERT_EQ(RESULT_OK, device->SetRenderTarget(0, rt));
        ASSERT_EQ(RESULT_OK, device->SetDepthStencilSurface(depth));
        if (cleared) {
            ASSERT_EQ(RESULT_OK, device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0, 0.0f, 0));
        }
        ASSERT_EQ(RESULT_OK, device->BeginScene());
        ASSERT_EQ(RESULT_OK, sprite->DrawTransform(t, nullptr, DrawMatrix(0, 0, 1, 0), 0xFFFFFFFFu));
        ASSERT_EQ(RESULT_OK, device->EndScene());
        // Eight rows of 4 KiB, a page either way where the pixels do not start
        // on one.
        const i64 rows = 8 * 1024 * 4, page = sysconf(_SC_PAGESIZE);
        EXPECT_GE(headless::ResidentPixelBytes(*rt), rows - page);
        EXPECT_LE(headless::ResidentPixelBytes(*rt), rows + page);
        EXPECT_EQ(0, headless::ResidentPixelBytes(*depth));
    }
}

// The scene capture copies the screen into the top of a power-of-two target
// every frame: the pixels come over as they are, and only the pages of the
// rows written take memory, wherever in the target they lie.
TEST_F(GpuSurfaceTest, ACopyIntoPartOfATargetTakesMemoryForItsRowsOnly) {
    const std::vector<u32> picture = testsupport::OpaquePicture(800, 600, 3);
    SurfacePtr screen = RenderTarget(800, 600);
    ASSERT_TRUE(screen);
    WriteSurfacePixels(*screen, picture);
    struct Case {
        const char* name;
        Rect to;
    };
    const Case cases[] = {{"the screen's part", {0, 0, 800, 600}},
                          {"rows lower down", {0, 300, 800, 900}},
                          {"a strip to the right", {900, 0, 1024, 600}},
                          {"the bottom rows", {224, 424, 1024, 1024}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr rt = RenderTarget(1024, 1024);
        ASSERT_TRUE(rt);
        const Rect from{0, 0, c.to.right - c.to.left, c.to.bottom - c.to.top};
        ASSERT_EQ(RESULT_OK, device->StretchRect(screen, &from, rt, &c.to, TextureFilter::Point));
        const i64 pitch = rt->Pitch(), page = sysconf(_SC_PAGESIZE);
        const i64 span = (c.to.bottom - 1 - c.to.top) * pitch + (c.to.right - c.to.left) * 4;
        EXPECT_GE(headless::ResidentPixelBytes(*rt), span - 2 * page);
        EXPECT_LE(headless::ResidentPixelBytes(*rt), span + 2 * page);
        const std::vector<u32> px = ReadSurfacePixels(*rt);
        int wrong = 0;
        for (i32 y = c.to.top; y < c.to.bottom; ++y)
            for (i32 x = c.to.left; x < c.to.right; ++x)
                wrong +=
                    px[size_t(y) * 1024 + size_t(x)] != picture[size_t(y - c.to.top) * 800 + size_t(x - c.to.left)];
        EXPECT_EQ(0, wrong);
        // Beside the rectangle the target is as made.
        const size_t beside = c.to.left > 0 ? size_t(c.to.top) * 1024 + size_t(c.to.left) - 1
                                            : size_t(c.to.bottom - 1) * 1024 + size_t(c.to.right);
        EXPECT_EQ(0u, px[beside]);
    }
}

// A picture written through a lock into the top rows of a larger texture
// (the power-of-two one a loader makes): only those rows take memory.
TEST_F(GpuSurfaceTest, ALockedTextureTakesMemoryForTheRowsWrittenOnly) {
    for (Pool pool : {Pool::Managed, Pool::SystemMem}) {
        SCOPED_TRACE(int(pool));
        TexturePtr t;
        ASSERT_EQ(RESULT_OK, device->CreateTexture(1024, 1024, 0, Format::A8R8G8B8, pool, &t));
        LockedRect lr;
        ASSERT_EQ(RESULT_OK, t->Lock(&lr, nullptr, 0));
        for (int y = 0; y < 8; ++y) std::fill_n(static_cast<u32*>(lr.bits) + size_t(y) * 1024, 800, 0xFF336699u);
        ASSERT_EQ(RESULT_OK, t->Unlock());
        const i64 rows = 8 * 1024 * 4, page = sysconf(_SC_PAGESIZE);
        EXPECT_LE(headless::ResidentPixelBytes(*t->Level0()), rows + page);
        if (pool != Pool::Managed) continue;
        // Drawn twice it keeps its box; locked again, its whole layout comes
        // back, the rows past the box as untouched as before.
        SpritePtr sprite;
        ASSERT_EQ(RESULT_OK, CreateSprite(device, &sprite));
        const Rect source{0, 0, 800, 8};
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(RESULT_OK, device->BeginScene());
            ASSERT_EQ(RESULT_OK, sprite->DrawTransform(t, &source, DrawMatrix(0, 0, 1, 0), 0xFFFFFFFFu));
            ASSERT_EQ(RESULT_OK, device->EndScene());
        }
        ASSERT_LT(headless::PixelBytes(), 1024 * 1024 * 4);
        ASSERT_EQ(RESULT_OK, t->Lock(&lr, nullptr, 0));
        EXPECT_EQ(0xFF336699u, static_cast<const u32*>(lr.bits)[7 * 1024 + 799]);
        EXPECT_EQ(0u, static_cast<const u32*>(lr.bits)[7 * 1024 + 800]);
        EXPECT_EQ(0u, static_cast<const u32*>(lr.bits)[1023 * 1024 + 1023]);
        ASSERT_EQ(RESULT_OK, t->Unlock());
        EXPECT_LE(headless::ResidentPixelBytes(*t->Level0()), rows + 2 * page);
    }
}

// The screen mode's targets are cleared over the screen's part of a
// power-of-two texture, depth with them, long before (if ever) anything
// draws on them: the clears wait until the pixels are reached.
TEST_F(GpuSurfaceTest, ClearsOfAPartWaitUntilThePixelsAreReached) {
    SpritePtr sprite;
    ASSERT_EQ(RESULT_OK, CreateSprite(device, &sprite));
    const std::vector<u32> picture = testsupport::OpaquePicture(64, 8, 2);
    TexturePtr t = testsupport::MakeGpuTexture(*device, 64, 8, picture);
    ASSERT_TRUE(t);
    SurfacePtr rt = RenderTarget(1024, 1024), depth;
    ASSERT_EQ(RESULT_OK, device->CreateDepthStencilSurface(1024, 1024, Format::D16, &depth));
    ASSERT_EQ(RESULT_OK, device->SetRenderTarget(0, rt));
    ASSERT_EQ(RESULT_OK, device->SetDepthStencilSurface(depth));
    ASSERT_EQ(RESULT_OK, device->SetViewport(Viewport{0, 0, 800, 600, 0.0f, 1.0f}));
    ASSERT_EQ(RESULT_OK, device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0));
    EXPECT_EQ(0, headless::ResidentPixelBytes(*rt));
    EXPECT_EQ(0, headless::ResidentPixelBytes(*depth));

    ASSERT_EQ(RESULT_OK, device->BeginScene());
    ASSERT_EQ(RESULT_OK, sprite->DrawTransform(t, nullptr, DrawMatrix(10, 20, 1, 0), 0xFFFFFFFFu));
    ASSERT_EQ(RESULT_OK, device->EndScene());
    EXPECT_EQ(0, headless::ResidentPixelBytes(*depth));
    const std::vector<u32> px = ReadSurfacePixels(*rt);
    EXPECT_EQ(picture[0], px[20 * 1024 + 10]);
    EXPECT_EQ(picture[7 * 64 + 63], px[27 * 1024 + 73]);
    EXPECT_EQ(0xFF102030u, px[19 * 1024 + 10]);
    EXPECT_EQ(0xFF102030u, px[599 * 1024 + 799]);
    EXPECT_EQ(0u, px[599 * 1024 + 800]) << "past the viewport: as made";
    EXPECT_EQ(0u, px[600 * 1024]);

    // A lock sees a clear still held back, and only where it was.
    SurfacePtr back;
    ASSERT_EQ(RESULT_OK, device->GetBackBuffer(0, &back));
    ASSERT_EQ(RESULT_OK, device->SetRenderTarget(0, back));
    WriteSurfacePixels(*back, std::vector<u32>(64 * 64, 0xFFABCDEFu));
    ASSERT_EQ(RESULT_OK, device->SetViewport(Viewport{8, 16, 24, 8, 0.0f, 1.0f}));
    ASSERT_EQ(RESULT_OK, device->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0));
    LockedRect lr;
    ASSERT_EQ(RESULT_OK, back->Lock(&lr, nullptr, 0));
    const u32* locked = static_cast<const u32*>(lr.bits);
    EXPECT_EQ(0xFF0000FFu, locked[16 * 64 + 8]);
    EXPECT_EQ(0xFF0000FFu, locked[23 * 64 + 31]);
    EXPECT_EQ(0xFFABCDEFu, locked[16 * 64 + 7]);
    EXPECT_EQ(0xFFABCDEFu, locked[24 * 64 + 31]);
    ASSERT_EQ(RESULT_OK, back->Unlock());
}

// The game's scene capture: the stage drawn into the back buffer, copied
// into a power-of-two target, the back buffer cleared and the target drawn
// back over it. A copy of opaque pixels (or of a surface without alpha) is
// drawn as a texture without alpha, and drawn back where it came from while
// neither surface was written since, it leaves the back buffer as it is; every
// way gives the pixels of the general path.
TEST_F(GpuSurfaceTest, ACapturedSceneDrawsBackAsTheGeneralPathDoes) {
    constexpr u32 kW = 100, kH = 60;
    const Rect scene{0, 0, i32(kW), i32(kH)};
    // A figure blended onto an A8R8G8B8 back buffer leaves it translucent.
    enum Scene { STAGE_AND_FIGURE, STAGE, FIGURE };
    enum Between { NOTHING, DRAW_ON_BACK, DRAW_ON_TARGET };
    struct Case {
        const char* what;
        Format back;
        Scene scene;
        Rect source;  // copied from, to the top left
        Between between;
        raster::PathTaken path;
    };
    const Case cases[] = {
        {"kept where it came from", Format::X8R8G8B8, STAGE_AND_FIGURE, scene, NOTHING, raster::PathTaken::Kept},
        {"opaque pixels with alpha", Format::A8R8G8B8, STAGE, scene, NOTHING, raster::PathTaken::Kept},
        {"translucent pixels", Format::A8R8G8B8, STAGE_AND_FIGURE, scene, NOTHING, raster::PathTaken::BlendRow},
        {"the back buffer drawn on since", Format::X8R8G8B8, STAGE_AND_FIGURE, scene, DRAW_ON_BACK,
         raster::PathTaken::Copy},
        {"the target drawn on since", Format::X8R8G8B8, STAGE_AND_FIGURE, scene, DRAW_ON_TARGET,
         raster::PathTaken::BlendRow},
        {"from another place", Format::X8R8G8B8, FIGURE, Rect{0, 1, i32(kW), i32(kH) + 1}, NOTHING,
         raster::PathTaken::Copy},
    };
    const raster::Options before = raster::GetOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u32> drawn[2];
        for (const bool fast : {false, true}) {
            raster::Options o = before;
            o.fastPaths = fast;
            raster::SetOptions(o);
            DevicePtr d = testsupport::MakeGpuDevice(kW, kH + 1, c.back);
            ASSERT_TRUE(d);
            SpritePtr sprite;
            ASSERT_EQ(RESULT_OK, CreateSprite(d, &sprite));
            testsupport::SetEngineDrawStates(*d);
            SurfacePtr back;
            ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &back));
            TexturePtr target;
            ASSERT_EQ(RESULT_OK,
                      d->CreateTexture(128, 128, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &target));
            TexturePtr stage = testsupport::MakeGpuTexture(*d, kW, kH + 1, testsupport::OpaquePicture(kW, kH + 1, 4));
            TexturePtr figure = testsupport::MakeGpuTexture(*d, 30, 20, testsupport::SoftPicture(30, 20, 6, 5));
            ASSERT_TRUE(stage && figure);

            ASSERT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0));
            ASSERT_EQ(RESULT_OK, d->BeginScene());
            if (c.scene != FIGURE) {
                ASSERT_EQ(RESULT_OK, sprite->DrawTransform(stage, nullptr, DrawMatrix(0, 0, 1, 0), ~0u));
            }
            if (c.scene != STAGE) {
                ASSERT_EQ(RESULT_OK, sprite->DrawTransform(figure, nullptr, DrawMatrix(7, 5, 1, 0), ~0u));
            }
            ASSERT_EQ(RESULT_OK, d->StretchRect(back, &c.source, target->Level0(), &scene, TextureFilter::Point));
            ASSERT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0));
            if (c.between == DRAW_ON_BACK) {
                ASSERT_EQ(RESULT_OK, sprite->DrawTransform(figure, nullptr, DrawMatrix(50, 30, 1, 0), ~0u));
            }
            if (c.between == DRAW_ON_TARGET) {
                ASSERT_EQ(RESULT_OK, d->SetRenderTarget(0, target->Level0()));
                ASSERT_EQ(RESULT_OK, sprite->DrawTransform(figure, nullptr, DrawMatrix(60, 10, 1, 0), ~0u));
                ASSERT_EQ(RESULT_OK, d->SetRenderTarget(0, back));
            }
            ASSERT_EQ(RESULT_OK, sprite->DrawTransform(target, &scene, DrawMatrix(0, 0, 1, 0), ~0u));
            if (fast) {
                EXPECT_EQ(c.path, raster::LastPath());
            }
            ASSERT_EQ(RESULT_OK, d->EndScene());
            drawn[fast] = ReadSurfacePixels(*back);
        }
        EXPECT_EQ(drawn[0], drawn[1]);
    }
    raster::SetOptions(before);
}

// A scene captured into a target whose rows lie apart, drawn back shrunk,
// mirrored or faded, row after row of it: the fast paths read each row ahead
// of the one they draw, and give the general path's pixels.
TEST_F(GpuSurfaceTest, ACapturedSceneDrawnScaledOrFadedMatchesTheGeneralPath) {
    constexpr u32 kW = 200, kH = 150;
    const Rect scene{0, 0, i32(kW), i32(kH)};
    struct Case {
        const char* what;
        Matrix transform;
        u32 colour;
        raster::PathTaken path;
    };
    const Case cases[] = {
        {"shrunk to three quarters", DrawMatrix(20, 10, 0.75f, 0), ~0u, raster::PathTaken::Separable},
        {"shrunk to three eighths, moved by a fraction", DrawMatrix(60.5f, 40.25f, 0.375f, 0), ~0u,
         raster::PathTaken::Separable},
        {"mirrored", DrawMatrix(float(kW), float(kH), -1.0f, 0), ~0u, raster::PathTaken::Separable},
        {"faded", DrawMatrix(0, 0, 1, 0), 0x80FFFFFFu, raster::PathTaken::BlendRow},
        {"shrunk and faded", DrawMatrix(30, 20, 0.6f, 0), 0xC0FFFFFFu, raster::PathTaken::Separable},
    };
    const raster::Options before = raster::GetOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u32> drawn[2];
        for (const bool fast : {false, true}) {
            raster::Options o = before;
            o.fastPaths = fast;
            raster::SetOptions(o);
            DevicePtr d = testsupport::MakeGpuDevice(kW, kH, Format::X8R8G8B8);
            ASSERT_TRUE(d);
            SpritePtr sprite;
            ASSERT_EQ(RESULT_OK, CreateSprite(d, &sprite));
            testsupport::SetEngineDrawStates(*d);
            SurfacePtr back;
            ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &back));
            TexturePtr target;
            ASSERT_EQ(RESULT_OK,
                      d->CreateTexture(1024, 256, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &target));
            TexturePtr stage = testsupport::MakeGpuTexture(*d, kW, kH, testsupport::OpaquePicture(kW, kH, 3));
            TexturePtr other = testsupport::MakeGpuTexture(*d, kW, kH, testsupport::OpaquePicture(kW, kH, 8));
            ASSERT_TRUE(stage && other);
            ASSERT_EQ(RESULT_OK, d->BeginScene());
            ASSERT_EQ(RESULT_OK, sprite->DrawTransform(stage, nullptr, DrawMatrix(0, 0, 1, 0), ~0u));
            ASSERT_EQ(RESULT_OK, d->StretchRect(back, &scene, target->Level0(), &scene, TextureFilter::Point));
            ASSERT_EQ(RESULT_OK, sprite->DrawTransform(other, nullptr, DrawMatrix(0, 0, 1, 0), ~0u));
            ASSERT_EQ(RESULT_OK, sprite->DrawTransform(target, &scene, c.transform, c.colour));
            if (fast) {
                EXPECT_EQ(c.path, raster::LastPath());
            }
            ASSERT_EQ(RESULT_OK, d->EndScene());
            drawn[fast] = ReadSurfacePixels(*back);
        }
        EXPECT_EQ(drawn[0], drawn[1]);
    }
    raster::SetOptions(before);
}

}  // namespace
