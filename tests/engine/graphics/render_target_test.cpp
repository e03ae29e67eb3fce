/*
 * Checks RenderTarget, an off-screen texture with its own depth surface and viewport, on a
 * headless device of 32 x 16 pixels. Create rounds the texture up to powers of two while the
 * viewport keeps the asked size, and many of the checks turn on that gap. Begin switches the
 * device's target, depth surface and viewport, and End puts them back, so the two come in pairs
 * after a successful Create. Pixels go in and out through the write and read calls, and the
 * headless counters and failure switches show what was held or refused on the way.
 */
#include "engine/graphics/render_target.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;

namespace {

constexpr u32 kA8R8G8B8 = 21;

// Gives each test a fresh device whose back buffer is 32 x 16. Tests lean on that size: a viewport
// 32 wide means the device's own is back.
class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        device = testsupport::MakeGpuDevice(32, 16, Format::A8R8G8B8, true);
        ASSERT_TRUE(device);
    }
    SurfacePtr CurrentTarget() {
        SurfacePtr s;
        device->GetRenderTarget(0, &s);
        return s;
    }
    // Fills the back buffer with one colour.
    void PaintBackBuffer(u32 colour) {
        // ASSERT_EQ leaves only this helper, not the test that called it, and it needs the void
        // return type.
        SurfacePtr back;
        ASSERT_EQ(RESULT_OK, device->GetBackBuffer(0, &back));
        testsupport::WriteSurfacePixels(*back, std::vector<u32>(32 * 16, colour));
    }

    DevicePtr device;
};

// Both 800 and 600 round up to 1024, the next power of two. The depth surface has to follow the
// texture's rounded size, not the viewport's.
TEST_F(RenderTargetTest, CreateRoundsTheTextureAndKeepsTheViewportAtTheAskedSize) {
    RenderTarget rt;
    ASSERT_EQ(1, rt.Create(device.get(), 800, 600, kA8R8G8B8));
    EXPECT_EQ(1024u, rt.textureWidth);
    EXPECT_EQ(1024u, rt.textureHeight);
    SurfaceDesc d;
    rt.depthSurface->GetDesc(&d);
    EXPECT_EQ(1024u, d.width);
    EXPECT_EQ(1024u, d.height);
    EXPECT_EQ(Format::D16, d.format);
    rt.texture->GetDesc(&d);
    EXPECT_EQ(Pool::Default, d.pool);
    EXPECT_EQ(800u, rt.viewport.width);
    EXPECT_EQ(600u, rt.viewport.height);

    // Made again it lets go of what it held.
    const int live = headless::LiveSurfaces();
    ASSERT_EQ(1, rt.Create(device.get(), 30, 10, kA8R8G8B8));
    EXPECT_EQ(live, headless::LiveSurfaces());
    rt.Release();
    // The target accounts for two live surfaces, the texture's and the depth surface.
    EXPECT_EQ(live - 2, headless::LiveSurfaces());

    // The next resource creation is made to fail. Create then reports 0 and leaves both pointers
    // null, so no half-made target remains.
    headless::FailResourceCreation(1);
    EXPECT_EQ(0, rt.Create(device.get(), 30, 10, kA8R8G8B8));
    EXPECT_EQ(nullptr, rt.texture);
    EXPECT_EQ(nullptr, rt.depthSurface);
}

TEST_F(RenderTargetTest, CaptureModeTakesOnlyZeroOrOne) {
    RenderTarget rt;
    EXPECT_EQ(1, rt.SetCaptureMode(1));
    // A refused mode leaves the last accepted one in force.
    EXPECT_EQ(0, rt.SetCaptureMode(2));
    EXPECT_EQ(1u, rt.captureMode);
}

TEST_F(RenderTargetTest, BeginRedirectsDrawingAndEndPutsTheDeviceTargetBack) {
    RenderTarget rt;
    EXPECT_EQ(0, rt.Begin(device.get(), 1));  // nothing to draw into yet
    ASSERT_EQ(1, rt.Create(device.get(), 20, 10, kA8R8G8B8));
    const SurfacePtr own = CurrentTarget();
    SurfacePtr ownDepth;
    device->GetDepthStencilSurface(&ownDepth);
    // End without a Begin has no saved target to go back to.
    EXPECT_EQ(0, rt.End(device.get()));

    ASSERT_EQ(1, rt.Begin(device.get(), 1));
    ASSERT_EQ(1, rt.Begin(device.get(), 1));  // closes the first: the device's own target is saved once
    EXPECT_EQ(rt.surface, CurrentTarget());
    Viewport vp;
    device->GetViewport(&vp);
    EXPECT_EQ(20u, vp.width);
    EXPECT_EQ(10u, vp.height);
    // Had the second Begin saved the target current at that moment, this would be rt.surface, and
    // End would leave the device drawing into the texture.
    EXPECT_EQ(own, rt.savedRenderTarget);
    EXPECT_EQ(1, rt.End(device.get()));
    EXPECT_EQ(own, CurrentTarget());
    SurfacePtr depth;
    device->GetDepthStencilSurface(&depth);
    EXPECT_EQ(ownDepth, depth);
    device->GetViewport(&vp);
    EXPECT_EQ(32u, vp.width);
    // The first End used up the saved target, so a second one has nothing to restore.
    EXPECT_EQ(0, rt.End(device.get()));
}

// A failure at any step of the switch leaves the device drawing where it drew
// before: its own target, depth surface and viewport.
TEST_F(RenderTargetTest, AFailedSwitchPutsEverythingBack) {
    RenderTarget rt;
    ASSERT_EQ(1, rt.Create(device.get(), 20, 10, kA8R8G8B8));
    const SurfacePtr own = CurrentTarget();
    SurfacePtr ownDepth;
    device->GetDepthStencilSurface(&ownDepth);
    ASSERT_TRUE(ownDepth);
    struct Case {
        const char* step;
        void (*fail)(int);
    } cases[] = {
        {"target", headless::FailRenderTargetSets},
        {"depth surface", headless::FailDepthSurfaceSets},
        {"viewport", headless::FailViewportSets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Just one failure is armed, so the calls that put things back can go through.
        c.fail(1);
        EXPECT_EQ(0, rt.Begin(device.get(), 1));
        EXPECT_EQ(own, CurrentTarget());
        SurfacePtr depth;
        device->GetDepthStencilSurface(&depth);
        EXPECT_EQ(ownDepth, depth);
        Viewport vp;
        device->GetViewport(&vp);
        EXPECT_EQ(32u, vp.width);
        EXPECT_EQ(16u, vp.height);
        EXPECT_EQ(0, rt.End(device.get()));  // nothing was saved to go back to
    }
    // After three failed tries the same target still switches normally, so none of them left
    // anything behind in it.
    ASSERT_EQ(1, rt.Begin(device.get(), 1));
    EXPECT_EQ(rt.surface, CurrentTarget());
    EXPECT_EQ(1, rt.End(device.get()));
}

TEST_F(RenderTargetTest, WorksOnADeviceWithoutDepthBuffer) {
    device = testsupport::MakeGpuDevice(32, 16, Format::A8R8G8B8, false);
    RenderTarget rt;
    ASSERT_EQ(1, rt.Create(device.get(), 20, 10, kA8R8G8B8));
    const SurfacePtr own = CurrentTarget();
    ASSERT_EQ(1, rt.Begin(device.get(), 1));
    EXPECT_EQ(rt.surface, CurrentTarget());
    ASSERT_EQ(1, rt.End(device.get()));
    EXPECT_EQ(own, CurrentTarget());
    SurfacePtr depth;
    // The device had no depth surface to begin with, and it must not be left holding the target's.
    EXPECT_EQ(ERR_NOTFOUND, device->GetDepthStencilSurface(&depth));

    // The capture clears the back buffer's colour only.
    PaintBackBuffer(0xFF112233u);
    // No capture mode was set here, and the back buffer turns opaque black just as it does for
    // mode 0 in the next test.
    ASSERT_EQ(1, rt.CaptureBackBuffer(device.get()));
    u32* px = nullptr;
    // With 1 as the last argument ReadPixels allocates the buffer and the caller frees it with
    // std::free; with 0 it fills the buffer that px already points to.
    ASSERT_EQ(1, rt.ReadPixels(device.get(), &px, 1));
    EXPECT_EQ(0xFF112233u, px[0]);
    std::free(px);
    SurfacePtr back;
    device->GetBackBuffer(0, &back);
    EXPECT_EQ(0xFF000000u, testsupport::ReadSurfacePixels(*back)[0]);
}

TEST_F(RenderTargetTest, CaptureModesCopyTheBackBufferAndReportSuccess) {
    struct Case {
        u32 mode;
        u32 backAfter;
    };
    // Mode 0 leaves the back buffer opaque black after the copy, mode 1 leaves its colour alone.
    // The captured pixels are the same in both.
    for (const Case& c : {Case{0, 0xFF000000u}, Case{1, 0xFF445566u}}) {
        SCOPED_TRACE(c.mode);
        RenderTarget rt;
        ASSERT_EQ(1, rt.Create(device.get(), 32, 16, kA8R8G8B8));
        rt.SetCaptureMode(c.mode);
        PaintBackBuffer(0xFF445566u);
        ASSERT_EQ(1, rt.CaptureBackBuffer(device.get()));
        u32* px = nullptr;
        ASSERT_EQ(1, rt.ReadPixels(device.get(), &px, 1));
        EXPECT_EQ(std::vector<u32>(32 * 16, 0xFF445566u), std::vector<u32>(px, px + 32 * 16));
        std::free(px);
        SurfacePtr back;
        device->GetBackBuffer(0, &back);
        EXPECT_EQ(c.backAfter, testsupport::ReadSurfacePixels(*back)[5]);
    }
    RenderTarget empty;
    EXPECT_EQ(0, empty.CaptureBackBuffer(device.get()));
}

TEST_F(RenderTargetTest, PixelsGoOutAndInAtTheAskedSize) {
    RenderTarget rt;
    ASSERT_EQ(1, rt.Create(device.get(), 3, 2, kA8R8G8B8));  // texture 4 x 2
    const std::vector<u32> in = {0x01000001u, 0x02000002u, 0x03000003u, 0x04000004u, 0x05000005u, 0x06000006u};
    ASSERT_EQ(1, rt.WritePixels(device.get(), in.data()));
    std::vector<u32> mine(6, 0);
    u32* out = mine.data();
    ASSERT_EQ(1, rt.ReadPixels(device.get(), &out, 0));  // into the caller's buffer
    EXPECT_EQ(mine.data(), out);
    EXPECT_EQ(in, mine);

    // Alpha bytes per pixel, row i x width + j; a larger array is cut to the target.
    const u8 alpha[5 * 3] = {10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34};
    // The alpha array is 5 wide and the target 3, so row 1 starts at index 5 with 20, which turns
    // 0x04000004 into 0x14000004. Indexing by the target's width would have picked 13 instead.
    ASSERT_EQ(1, rt.WriteAlpha(device.get(), alpha, 5, 3));
    ASSERT_EQ(1, rt.ReadPixels(device.get(), &out, 0));
    EXPECT_EQ((std::vector<u32>{0x0A000001u, 0x0B000002u, 0x0C000003u, 0x14000004u, 0x15000005u, 0x16000006u}), mine);

    // The texture's padding column is not the target's: its alpha stays.
    const std::vector<u32> texels = testsupport::ReadSurfacePixels(*rt.surface);
    // Texels lie 4 to a row, so indices 3 and 4 + 3 are the padding column of rows 0 and 1.
    EXPECT_EQ(0u, texels[3] >> 24);
    EXPECT_EQ(0u, texels[4 + 3] >> 24);

    headless::FailLocks(1);
    EXPECT_EQ(0, rt.ReadPixels(device.get(), &out, 0));
    // With 0 as the last argument the caller must bring a buffer, and a null one is refused.
    u32* none = nullptr;
    EXPECT_EQ(0, rt.ReadPixels(device.get(), &none, 0));
}

// Transfers go through memory for the viewport's pixels only, however far
// the texture was rounded up.
TEST_F(RenderTargetTest, TransfersHoldOnlyTheViewportsPixels) {
    RenderTarget rt;
    ASSERT_EQ(1, rt.Create(device.get(), 17, 9, kA8R8G8B8));  // texture 32 x 16
    // Taken after Create, so the texture and depth surface are already counted and the differences
    // below show the transfers alone.
    const i64 before = headless::PixelBytes();
    std::vector<u32> pixels(17 * 9);
    // The largest i gives 152 * 7919 = 1203688, below 0x1000000, so the alpha byte stays 0xFF and
    // each pixel has its own colour.
    for (u32 i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | i * 7919u;
    ASSERT_EQ(1, rt.WritePixels(device.get(), pixels.data()));
    // 17 * 9 * 4 is 612 bytes, where the whole 32 x 16 texture would take 2048. The figure must
    // not grow with the transfers that follow either.
    EXPECT_EQ(17 * 9 * 4, headless::PixelBytes() - before);
    std::vector<u32> back(17 * 9, 0);
    u32* out = back.data();
    ASSERT_EQ(1, rt.ReadPixels(device.get(), &out, 0));
    EXPECT_EQ(pixels, back);
    EXPECT_EQ(17 * 9 * 4, headless::PixelBytes() - before);
    const u8 alpha[17 * 9] = {};
    ASSERT_EQ(1, rt.WriteAlpha(device.get(), alpha, 17, 9));
    ASSERT_EQ(1, rt.ReadPixels(device.get(), &out, 0));
    EXPECT_EQ(0x00FFFFFFu & pixels[17 * 9 - 1], back[17 * 9 - 1]);
    EXPECT_EQ(17 * 9 * 4, headless::PixelBytes() - before);
}

TEST_F(RenderTargetTest, AlphaStaysOnTheTargetWhereTheTextureIsWider) {
    RenderTarget rt;
    ASSERT_EQ(1, rt.Create(device.get(), 3, 2, kA8R8G8B8));  // texture 4 x 2
    // Fills the padding column too, so that an alpha write straying there would show as something
    // other than 0x11.
    testsupport::WriteSurfacePixels(*rt.surface, std::vector<u32>(4 * 2, 0x11223344u));
    const u8 alpha[5 * 3] = {10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34};
    ASSERT_EQ(1, rt.WriteAlpha(device.get(), alpha, 5, 3));
    EXPECT_EQ((std::vector<u32>{0x0A223344u, 0x0B223344u, 0x0C223344u, 0x11223344u, 0x14223344u, 0x15223344u,
                                0x16223344u, 0x11223344u}),
              testsupport::ReadSurfacePixels(*rt.surface));
}

TEST_F(RenderTargetTest, BuffersOfTheirOwnSizeMoveOnlyTheOverlap) {
    RenderTarget rt;
    ASSERT_EQ(1, rt.Create(device.get(), 4, 3, kA8R8G8B8));
    std::vector<u32> start(4 * 4);
    for (u32 i = 0; i < start.size(); ++i) start[i] = 0xFF000000u | i;
    testsupport::WriteSurfacePixels(*rt.surface, start);  // texture 4 x 4

    struct Case {
        u32 width, height;
    };
    // The buffers are smaller than the 4 x 3 target, larger both ways, and of the same size. With
    // 6 x 5 the rows lie 6 apart and 30 - 12 = 18 entries must keep the filler value.
    for (const Case& c : {Case{2, 2}, Case{6, 5}, Case{4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The case before wrote into the texels, so each one starts by putting them back.
        testsupport::WriteSurfacePixels(*rt.surface, start);
        // Read: the overlap lands rows `width` apart, the rest stays as it was.
        std::vector<u32> buffer(size_t(c.width) * c.height, 0xDEADBEEFu);
        ASSERT_EQ(1, rt.ReadPixelsInto(device.get(), buffer.data(), c.width, c.height));
        for (u32 y = 0; y < c.height; ++y)
            for (u32 x = 0; x < c.width; ++x) {
                const bool on = x < 4 && y < 3;
                EXPECT_EQ(on ? start[y * 4 + x] : 0xDEADBEEFu, buffer[y * c.width + x]) << x << "," << y;
            }
        // Write: only the overlap reaches the target.
        for (u32& p : buffer) p ^= 0x00FFFFFFu;
        ASSERT_EQ(1, rt.WritePixelsFrom(device.get(), buffer.data(), c.width, c.height));
        const std::vector<u32> after = testsupport::ReadSurfacePixels(*rt.surface);
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x) {
                // Row 3 exists in the 4 x 4 texture but not in the 4 x 3 target, so even the 6 x 5
                // buffer must leave it alone.
                const bool written = x < c.width && y < c.height && x < 4 && y < 3;
                EXPECT_EQ(written ? buffer[y * c.width + x] : start[y * 4 + x], after[y * 4 + x]) << x << "," << y;
            }
    }
    EXPECT_EQ(0, rt.ReadPixelsInto(device.get(), nullptr, 4, 3));
    EXPECT_EQ(0, rt.WritePixelsFrom(device.get(), nullptr, 4, 3));
    RenderTarget empty;
    u32 one = 0;
    EXPECT_EQ(0, empty.ReadPixelsInto(device.get(), &one, 1, 1));
}

}  // namespace
