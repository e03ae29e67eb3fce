#include "host/window/detail/frame_scale.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace hw = host::window;

namespace {

// A destination with a row gap after every row, so a scale that ignores the
// pitch or writes past a row shows up in the gap.
struct Target {
    static constexpr u32 kGap = 0xDEADBEEF;
    int width, height, pitchPixels;
    std::vector<u32> pixels;
    Target(int w, int h) : width(w), height(h), pitchPixels(w + 3), pixels(size_t(pitchPixels) * h, kGap) {}
    void Scale(const std::vector<u32>& src, int srcWidth, int srcHeight) {
        hw::ScaleFrame(src.data(), srcWidth, srcHeight, pixels.data(), width, height, pitchPixels * 4);
    }
    u32 At(int x, int y) const { return pixels[size_t(y) * pitchPixels + x]; }
    bool GapsUntouched() const {
        for (int y = 0; y < height; ++y)
            for (int x = width; x < pitchPixels; ++x)
                if (At(x, y) != kGap) return false;
        return true;
    }
};

TEST(FrameScaleTest, SameSizeIsAnExactCopy) {
    std::vector<u32> src = {0x80112233, 0xFF445566, 0x00778899, 0x12ABCDEF, 0xFFFFFFFF, 0x00000000};
    Target t(3, 2);
    t.Scale(src, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(t.At(x, y), src[size_t(y) * 3 + x]) << x << "," << y;
    EXPECT_TRUE(t.GapsUntouched());
}

// Each channel, alpha included, is weighed on its own: no carry from one into
// the next, and a flat picture stays exactly flat at any size.
TEST(FrameScaleTest, AFlatFrameStaysFlatAtAnySize) {
    const u32 colours[] = {0xFFFFFFFF, 0x00000000, 0x80FF01FE, 0xFF0000FF, 0x7F7F7F7F};
    const struct {
        int sw, sh, dw, dh;
    } sizes[] = {{3, 2, 7, 5}, {8, 6, 3, 2}, {5, 5, 5, 9}, {1, 1, 4, 3}, {640, 480, 1024, 768}};
    for (u32 c : colours) {
        for (const auto& s : sizes) {
            std::vector<u32> src(size_t(s.sw) * s.sh, c);
            Target t(s.dw, s.dh);
            t.Scale(src, s.sw, s.sh);
            bool flat = true;
            for (int y = 0; y < s.dh; ++y)
                for (int x = 0; x < s.dw; ++x) flat = flat && t.At(x, y) == c;
            EXPECT_TRUE(flat) << std::hex << c << std::dec << " " << s.sw << "x" << s.sh << " to " << s.dw << "x"
                              << s.dh;
            EXPECT_TRUE(t.GapsUntouched());
        }
    }
}

// Pixel centres map onto pixel centres: doubling a ramp keeps its ends and
// puts the new pixels a quarter and three quarters of the way; halving
// averages neighbours.
TEST(FrameScaleTest, BilinearFromPixelCentres) {
    const struct {
        std::vector<u32> src;
        int sw, dw;
        std::vector<u32> want;
    } cases[] = {
        {{0xFF000000, 0xFFFFFFFF}, 2, 4, {0xFF000000, 0xFF404040, 0xFFBFBFBF, 0xFFFFFFFF}},
        {{0x00000000, 0xFC000000}, 2, 4, {0x00000000, 0x3F000000, 0xBD000000, 0xFC000000}},
        {{0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF000000}, 4, 2, {0xFF008080, 0xFF800000}},
        {{0xFF102030, 0xFF506070, 0xFF90A0B0}, 3, 1, {0xFF506070}},
    };
    for (const auto& c : cases) {
        Target across(c.dw, 1);
        across.Scale(c.src, c.sw, 1);
        // The same ramp standing up goes through the vertical pass.
        Target down(1, c.dw);
        down.Scale(c.src, 1, c.sw);
        for (int i = 0; i < c.dw; ++i) {
            EXPECT_EQ(across.At(i, 0), c.want[size_t(i)]) << "across " << i;
            EXPECT_EQ(down.At(0, i), c.want[size_t(i)]) << "down " << i;
        }
    }
}

// Full screen: a frame stretched over a larger window of another shape keeps
// its corners and its halves where they were.
TEST(FrameScaleTest, StretchesOverTheWholeDestination) {
    const int sw = 8, sh = 6, dw = 20, dh = 9;
    const u32 left = 0xFF2040A0, right = 0xFFA04020;
    std::vector<u32> src(size_t(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) src[size_t(y) * sw + x] = x < sw / 2 ? left : right;
    src[0] = 0xFF000000;
    src[size_t(sh) * sw - 1] = 0xFFFFFFFF;
    Target t(dw, dh);
    t.Scale(src, sw, sh);
    EXPECT_EQ(t.At(0, 0), 0xFF000000u);
    EXPECT_EQ(t.At(dw - 1, dh - 1), 0xFFFFFFFFu);
    for (int y = 2; y < dh - 2; ++y) {
        for (int x = 2; x < dw / 2 - 2; ++x) EXPECT_EQ(t.At(x, y), left) << x << "," << y;
        for (int x = dw / 2 + 2; x < dw - 2; ++x) EXPECT_EQ(t.At(x, y), right) << x << "," << y;
    }
    EXPECT_TRUE(t.GapsUntouched());
}

TEST(FrameScaleTest, RefusesSizesItCannotFill) {
    std::vector<u32> src = {0xFF000000};
    Target t(2, 2);
    hw::ScaleFrame(src.data(), 1, 1, t.pixels.data(), 2, 2, 4);  // pitch shorter than a row
    hw::ScaleFrame(src.data(), 0, 1, t.pixels.data(), 2, 2, t.pitchPixels * 4);
    hw::ScaleFrame(nullptr, 1, 1, t.pixels.data(), 2, 2, t.pitchPixels * 4);
    for (u32 p : t.pixels) EXPECT_EQ(p, Target::kGap);
}

// Window surfaces come in whatever layout the display has; colours keep their
// channels and a frame's alpha never makes the window see-through.
TEST(FrameScaleTest, FillsSurfacesOfEveryLayoutOpaque) {
    const std::vector<u32> frame = {0x00FF0000, 0x4000FF00, 0x800000FF, 0x00FFFFFF};
    const u32 layouts[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                           SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGB565,   SDL_PIXELFORMAT_RGB24};
    for (u32 format : layouts) {
        const char* name = SDL_GetPixelFormatName(format);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, SDL_BITSPERPIXEL(format), format);
        ASSERT_NE(s, nullptr) << name;
        std::vector<u32> staging;
        ASSERT_TRUE(hw::FillSurface(frame.data(), 2, 2, s, &staging)) << name;
        const u8 bytes = s->format->BytesPerPixel;
        auto at = [&](int x, int y) {
            const u8* p = static_cast<const u8*>(s->pixels) + y * s->pitch + x * bytes;
            u32 v = 0;
            std::memcpy(&v, p, bytes);
            u8 r, g, b, a;
            SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
            return std::vector<int>{r, g, b, a};
        };
        // Corners of the doubled frame are its own pixels.
        EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0, 255})) << name;
        EXPECT_EQ(at(3, 0), (std::vector<int>{0, 255, 0, 255})) << name;
        EXPECT_EQ(at(0, 1), (std::vector<int>{0, 0, 255, 255})) << name;
        EXPECT_EQ(at(3, 1), (std::vector<int>{255, 255, 255, 255})) << name;
        SDL_FreeSurface(s);
    }
}

// A change to part of a frame, put onto a surface that shows the frame before
// it, through the part it reaches alone: the surface then holds the new frame
// whole, in every layout and whether the frame is enlarged, shrunk or not.
TEST(FrameScaleTest, APartOfTheFrameFillsWhatItReaches) {
    struct Case {
        int sw, sh, dw, dh;
        hw::FramePart changed;
    };
    const Case cases[] = {
        {16, 12, 16, 12, {3, 4, 5, 2}}, {16, 12, 37, 29, {3, 4, 5, 2}},   {16, 12, 7, 5, {3, 4, 5, 2}},
        {16, 12, 37, 29, {0, 0, 1, 1}}, {16, 12, 37, 29, {15, 11, 1, 1}}, {16, 12, 24, 12, {8, 0, 8, 12}},
    };
    const u32 layouts[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGB565};
    for (const Case& c : cases) {
        std::vector<u32> before(size_t(c.sw) * c.sh), after;
        for (size_t i = 0; i < before.size(); ++i) before[i] = 0xFF000000u | u32(i * 2654435761u >> 8);
        after = before;
        for (int y = c.changed.y; y < c.changed.y + c.changed.height; ++y)
            for (int x = c.changed.x; x < c.changed.x + c.changed.width; ++x)
                after[size_t(y) * c.sw + x] ^= 0x00FFFFFFu;
        for (u32 format : layouts) {
            SCOPED_TRACE(::testing::Message()
                         << c.sw << "x" << c.sh << " onto " << c.dw << "x" << c.dh << " at " << c.changed.x << ","
                         << c.changed.y << " " << SDL_GetPixelFormatName(format));
            SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, SDL_BITSPERPIXEL(format), format);
            SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, SDL_BITSPERPIXEL(format), format);
            ASSERT_TRUE(part && whole);
            std::vector<u32> staging;
            ASSERT_TRUE(hw::FillSurface(before.data(), c.sw, c.sh, part, &staging));
            const hw::FramePart reached = hw::ScaledPart(c.sw, c.sh, c.dw, c.dh, c.changed);
            ASSERT_TRUE(hw::FillSurfacePart(after.data(), c.sw, c.sh, part, reached, &staging));
            ASSERT_TRUE(hw::FillSurface(after.data(), c.sw, c.sh, whole, &staging));
            for (int y = 0; y < c.dh; ++y) {
                const u8* a = static_cast<const u8*>(part->pixels) + y * part->pitch;
                const u8* b = static_cast<const u8*>(whole->pixels) + y * whole->pitch;
                EXPECT_EQ(0, std::memcmp(a, b, size_t(c.dw) * part->format->BytesPerPixel)) << "row " << y;
            }
            // The part is a part: a change in a corner does not reach across.
            if (c.changed.width == 1) {
                EXPECT_LT(reached.width, c.dw / 2);
                EXPECT_LT(reached.height, c.dh / 2);
            }
            SDL_FreeSurface(part);
            SDL_FreeSurface(whole);
        }
    }
}

}  // namespace
