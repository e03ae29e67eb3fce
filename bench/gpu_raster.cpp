// Frame composition on an 800 x 600 back buffer, pinned to one core: straight
// through the software device's sprite interface, and through the engine's
// graphics manager and quad renderer (numbered image slots, as the game
// draws); beside them (when the benchmark was built with pixman) pixman
// composing the same frame as a pixman user would, and the ratios (ours /
// pixman: below 1.0 is faster).
//
// pixman's side: opaque pictures are x8r8g8b8 and composited with SRC, so an
// opaque background needs no clear under it; the others are premultiplied and
// composited OVER, a constant alpha as a solid mask, and a transformed sprite
// is composited over its bounding box clipped to the screen, not the screen.
//
// Warm: the frame drawn again and again, its pictures in the caches. Cold:
// the caches flushed by a pass over a large buffer before each frame. Each
// figure is the median of the runs' per-frame means, with their range; the
// two sides' runs are interleaved. Both sides' pictures are compared and the
// largest channel difference printed (bilinear filters differ a little).
//
// The typical frame, back to front: an opaque background; three 400 x 600
// characters with soft-edged alpha at x = 0, 200, 400; a message window
// 800 x 180 at y = 420 at alpha 0.8; 120 glyphs of 24 x 24; 8 buttons of
// 120 x 40. Separately: one character scaled 1.5 and rotated 10 degrees about
// its centre (bilinear), and a crossfade of two opaque pictures at alpha 0.5.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/frame_bench.h"
#include "engine/graphics/graphics_manager.h"
#include "host/gpu/headless.h"
#include "host/gpu/matrix.h"
#include "host/sys/backend.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

#if defined(ORVANTO_HAVE_PIXMAN)
#include <pixman.h>
#endif

using namespace host::gpu;
using namespace bench;

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr float kDegToRad = 0.017453292f;

Picture Window() {
    Picture p{800, 180, testsupport::OpaquePicture(800, 180, 9)};
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w; ++x) {
            bool frame = x < 4 || y < 4 || x >= p.w - 4 || y >= p.h - 4;
            u32& v = p.pixels[size_t(y) * p.w + x];
            v = (v & 0xFFFFFF) | (frame ? 0xFF000000u : 0xB4000000u);
        }
    return p;
}

Picture Glyph() {
    Picture p{24, 24, std::vector<u32>(24 * 24)};
    for (u32 y = 0; y < 24; ++y)
        for (u32 x = 0; x < 24; ++x) {
            bool stroke = (x >= 10 && x < 14) || (y >= 4 && y < 7) || (y >= 17 && y < 20 && x > 3 && x < 21);
            bool edge = !stroke && ((x == 9 || x == 14) || y == 3 || y == 7);
            u32 a = stroke ? 255 : (edge ? 96 : 0);
            p.pixels[y * 24 + x] = (a << 24) | 0xFFFFFF;
        }
    return p;
}

Picture Button() { return Picture{120, 40, testsupport::SoftPicture(120, 40, 3, 5)}; }

struct Draw {
    int picture;
    float x, y, alpha, scale, rotation;
};

// The quad renderer's sprite transform: about the region's centre, rotated, then
// scaled, placed with the region's top-left at (x, y) when unrotated.
Matrix SpriteTransform(float x, float y, float w, float h, float scale, float rotation) {
    Matrix m, t;
    float cx = w * 0.5f, cy = h * 0.5f;
    MatrixTranslation(&m, -cx, -cy, 1.0f);
    if (rotation != 0.0f) MatrixMultiply(&m, m, *MatrixRotationZ(&t, rotation * kDegToRad));
    if (scale != 1.0f) MatrixMultiply(&m, m, *MatrixScaling(&t, scale, scale, 0.001f));
    MatrixMultiply(&m, m, *MatrixTranslation(&t, cx + x, cy + y, 0.0f));
    return m;
}

struct Scene {
    std::vector<Picture> pictures;
    std::vector<Draw> typical, rotated, crossfade;
};

Scene MakeScene() {
    Scene s;
    s.pictures.push_back(Picture{800, 600, testsupport::OpaquePicture(800, 600, 1)});  // 0 background
    s.pictures.push_back(Character(2));                                                // 1-3 characters
    s.pictures.push_back(Character(3));
    s.pictures.push_back(Character(4));
    s.pictures.push_back(Window());                                                    // 4
    s.pictures.push_back(Glyph());                                                     // 5
    s.pictures.push_back(Button());                                                    // 6
    s.pictures.push_back(Picture{800, 600, testsupport::OpaquePicture(800, 600, 7)});  // 7 second picture

    s.typical.push_back({0, 0, 0, 1, 1, 0});
    for (int i = 0; i < 3; ++i) s.typical.push_back({1 + i, 200.0f * i, 0, 1, 1, 0});
    s.typical.push_back({4, 0, 420, 0.8f, 1, 0});
    for (int i = 0; i < 120; ++i)
        s.typical.push_back({5, 40.0f + (i % 30) * 24.0f, 440.0f + (i / 30) * 30.0f, 1, 1, 0});
    for (int i = 0; i < 8; ++i) s.typical.push_back({6, 20.0f + (i % 4) * 190.0f, 20.0f + (i / 4) * 60.0f, 1, 1, 0});

    s.rotated.push_back({1, 200, 0, 1, 1.5f, 10});

    s.crossfade.push_back({0, 0, 0, 1, 1, 0});
    s.crossfade.push_back({7, 0, 0, 0.5f, 1, 0});
    return s;
}

// Draws through the device, the way the engine does: one sprite draw each.
struct DeviceRun {
    DevicePtr device;
    SpritePtr sprite;
    std::vector<TexturePtr> textures;

    explicit DeviceRun(const Scene& s) {
        device = testsupport::MakeGpuDevice(kScreenW, kScreenH);
        CreateSprite(device, &sprite);
        testsupport::SetEngineDrawStates(*device);
        for (const Picture& p : s.pictures) {
            u32 tw = NextPow2(p.w), th = NextPow2(p.h);
            std::vector<u32> full(size_t(tw) * th, Padding(p));
            for (u32 y = 0; y < p.h; ++y)
                std::copy(&p.pixels[size_t(y) * p.w], &p.pixels[size_t(y) * p.w] + p.w, &full[size_t(y) * tw]);
            textures.push_back(testsupport::MakeGpuTexture(*device, tw, th, full));
        }
    }

    void Frame(const Scene& s, const std::vector<Draw>& draws) {
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        for (const Draw& d : draws) {
            const Picture& p = s.pictures[size_t(d.picture)];
            Rect src{0, 0, i32(p.w), i32(p.h)};
            u32 a = d.alpha >= 1.0f ? 255u : u32(d.alpha * 255.0f);
            Matrix m = SpriteTransform(d.x, d.y, float(p.w), float(p.h), d.scale, d.rotation);
            sprite->DrawTransform(textures[size_t(d.picture)], &src, m, (a << 24) | 0xFFFFFFu);
        }
        device->EndScene();
    }

    std::vector<u32> Pixels() const {
        SurfacePtr back;
        device->GetBackBuffer(0, &back);
        return testsupport::ReadSurfacePixels(*back);
    }
};

// Draws through the engine: each picture in an image slot of the graphics
// manager, each draw one GraphicsManager::DrawTexture with the centre in the
// middle of the picture, inside the device's frame.
struct EngineRun {
    host::window::WindowHandle window = nullptr;
    GraphicsManager manager;

    explicit EngineRun(const Scene& s) {
        window = OpenBenchWindow(kScreenW, kScreenH);
        if (!window || !manager.Init(window, nullptr, kScreenW, kScreenH, 0)) {
            window = nullptr;
            return;
        }
        for (size_t i = 0; i < s.pictures.size(); ++i) {
            const Picture& p = s.pictures[i];
            const int slot = int(i);
            manager.CreateTexture(slot, p.w, p.h, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED);
            const u32 pad = Padding(p);
            manager.GetTexture(slot)->Fill(u8(pad >> 16), u8(pad >> 8), u8(pad), u8(pad >> 24));
            manager.GetTexture(slot)->Blit(0, 0, int(p.w), int(p.h), p.pixels.data(), BLIT_ARGB32);
        }
    }
    ~EngineRun() {
        manager.Release(1);
        if (window) host::window::DestroyWindow(window);
    }

    void Frame(const Scene& s, const std::vector<Draw>& draws) {
        manager.device.BeginFrame(1);
        for (const Draw& d : draws) {
            const Picture& p = s.pictures[size_t(d.picture)];
            const ::Texture* t = manager.GetTexture(d.picture);
            manager.DrawTexture(d.picture, d.x, d.y, 0, int(t->textureWidth), int(t->textureHeight), 0, 0, float(p.w),
                                float(p.h), d.alpha, d.scale, d.scale, 0, 0, d.rotation, kDrawCentreMiddle,
                                kDrawCentreMiddle);
        }
        manager.device.EndFrame(0);
    }

    std::vector<u32> Pixels() const {
        SurfacePtr back;
        manager.device.device->GetBackBuffer(0, &back);
        return testsupport::ReadSurfacePixels(*back);
    }
};

#if defined(ORVANTO_HAVE_PIXMAN)
// The same frame with pixman, as its users compose: see the file comment.
struct PixmanRun {
    std::vector<std::vector<u32>> bits;
    std::vector<pixman_image_t*> images;
    std::vector<bool> opaque;
    std::vector<u32> target;
    pixman_image_t* dest = nullptr;

    explicit PixmanRun(const Scene& s) : target(size_t(kScreenW) * kScreenH) {
        for (const Picture& p : s.pictures) {
            bits.push_back(Premultiplied(p));
            opaque.push_back(IsOpaque(p));
        }
        for (size_t i = 0; i < s.pictures.size(); ++i)
            images.push_back(pixman_image_create_bits(opaque[i] ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
                                                      int(s.pictures[i].w), int(s.pictures[i].h), bits[i].data(),
                                                      int(s.pictures[i].w * 4)));
        dest = pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH, target.data(), kScreenW * 4);
    }
    ~PixmanRun() {
        for (pixman_image_t* i : images) pixman_image_unref(i);
        pixman_image_unref(dest);
    }

    bool Covers(const Scene& s, const Draw& d) const {
        const Picture& p = s.pictures[size_t(d.picture)];
        return opaque[size_t(d.picture)] && d.alpha >= 1.0f && d.scale == 1.0f && d.rotation == 0.0f && d.x <= 0 &&
               d.y <= 0 && d.x + p.w >= kScreenW && d.y + p.h >= kScreenH;
    }

    void Frame(const Scene& s, const std::vector<Draw>& draws) {
        if (draws.empty() || !Covers(s, draws[0])) {
            pixman_color_t black{0, 0, 0, 0xFFFF};
            pixman_box32_t all{0, 0, kScreenW, kScreenH};
            pixman_image_fill_boxes(PIXMAN_OP_SRC, dest, &black, 1, &all);
        }
        for (const Draw& d : draws) {
            const Picture& p = s.pictures[size_t(d.picture)];
            pixman_image_t* src = images[size_t(d.picture)];
            pixman_image_t* mask = nullptr;
            if (d.alpha < 1.0f) {
                u16 a = u16(u32(d.alpha * 255.0f) * 257);
                pixman_color_t c{a, a, a, a};
                mask = pixman_image_create_solid_fill(&c);
            }
            const pixman_op_t op = opaque[size_t(d.picture)] && !mask ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
            if (d.scale != 1.0f || d.rotation != 0.0f) {
                // Destination to source: undo the placement, scale and rotation about the centre.
                double cx = p.w * 0.5, cy = p.h * 0.5, rad = -d.rotation * 3.14159265358979 / 180.0;
                pixman_f_transform ft;
                pixman_f_transform_init_identity(&ft);
                pixman_f_transform_translate(&ft, nullptr, -(cx + d.x), -(cy + d.y));
                pixman_f_transform_scale(&ft, nullptr, 1.0 / d.scale, 1.0 / d.scale);
                pixman_f_transform_rotate(&ft, nullptr, std::cos(rad), std::sin(rad));
                pixman_f_transform_translate(&ft, nullptr, cx, cy);
                pixman_transform t;
                pixman_transform_from_pixman_f_transform(&t, &ft);
                // The sprite's corners on screen, clipped: only that box is composited.
                double x0 = kScreenW, y0 = kScreenH, x1 = 0, y1 = 0;
                const double c = std::cos(-rad) * d.scale, sn = std::sin(-rad) * d.scale;
                for (int k = 0; k < 4; ++k) {
                    const double lx = (k & 1 ? p.w : 0) - cx, ly = (k & 2 ? p.h : 0) - cy;
                    const double X = lx * c - ly * sn + cx + d.x, Y = lx * sn + ly * c + cy + d.y;
                    x0 = std::min(x0, X);
                    y0 = std::min(y0, Y);
                    x1 = std::max(x1, X);
                    y1 = std::max(y1, Y);
                }
                const int bx0 = std::max(0, int(std::floor(x0))), by0 = std::max(0, int(std::floor(y0)));
                const int bx1 = std::min(kScreenW, int(std::ceil(x1))), by1 = std::min(kScreenH, int(std::ceil(y1)));
                pixman_image_set_transform(src, &t);
                pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
                if (bx0 < bx1 && by0 < by1)
                    pixman_image_composite32(op, src, mask, dest, bx0, by0, 0, 0, bx0, by0, bx1 - bx0, by1 - by0);
                pixman_image_set_transform(src, nullptr);
                pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
            } else {
                pixman_image_composite32(op, src, mask, dest, 0, 0, 0, 0, int(d.x), int(d.y), int(p.w), int(p.h));
            }
            if (mask) pixman_image_unref(mask);
        }
    }
};
#endif

void Report(const char* name, const char* path, bool cold, const Figure& ours, const Figure& theirs, int difference) {
    std::printf("%-15s %-6s %-4s", name, path, cold ? "cold" : "warm");
    PrintFigure("ours", ours);
    if (theirs.median > 0) {
        PrintFigure("pixman", theirs);
        std::printf("  ratio %.2f  picture difference %d", ours.median / theirs.median, difference);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    host::UseHeadless();
    PinToOneCore();
    Scene scene = MakeScene();
    DeviceRun dev(scene);
    EngineRun engine(scene);
    if (!dev.device || !dev.sprite || !engine.window) {
        std::printf("no device\n");
        return 1;
    }
    const std::vector<Draw>* sets[3] = {&scene.typical, &scene.rotated, &scene.crossfade};
    const char* names[3] = {"typical frame", "rotated sprite", "crossfade"};
    const char* keys[3] = {"typical", "rotated", "crossfade"};
    host::gpu::headless::SetRasterThreads(1);
    // "bench_gpu_raster typical" draws only that frame, through the device, for
    // a profiler to look at.
    if (argc > 1) {
        for (int i = 0; i < 3; ++i)
            if (std::string(argv[1]) == keys[i]) {
                for (bool cold : {false, true}) {
                    const Figure f = TimeAll({[&] { dev.Frame(scene, *sets[i]); }}, cold)[0];
                    Report(names[i], "device", cold, f, Figure{}, 0);
                }
                return 0;
            }
        std::printf("scenes: typical, rotated, crossfade\n");
        return 1;
    }
    std::printf(
        "%d runs (warm: %d frames each, cold: %d frames each after a cache flush), %d x %d, one thread "
        "pinned to one core; median [range] per frame\n",
        kRuns, kWarmFrames, kColdFrames, kScreenW, kScreenH);
#if defined(ORVANTO_HAVE_PIXMAN)
    PixmanRun pix(scene);
#endif
    for (int i = 0; i < 3; ++i) {
        std::function<void()> theirs;
        int devDiff = 0, engDiff = 0;
#if defined(ORVANTO_HAVE_PIXMAN)
        theirs = [&] { pix.Frame(scene, *sets[i]); };
        dev.Frame(scene, *sets[i]);
        engine.Frame(scene, *sets[i]);
        pix.Frame(scene, *sets[i]);
        devDiff = FrameDifference(dev.Pixels(), pix.target);

        engDiff = FrameDifference(engine.Pixels(), pix.target);
#endif
        for (bool cold : {false, true}) {
            // Each of ours is paired with pixman on its own: three frames interleaved
            // would not fit the caches together and would measure the cache, not the drawing.
            const std::vector<Figure> d = TimeAll({[&] { dev.Frame(scene, *sets[i]); }, theirs}, cold);
            const std::vector<Figure> e = TimeAll({[&] { engine.Frame(scene, *sets[i]); }, theirs}, cold);
            Report(names[i], "device", cold, d[0], d[1], devDiff);
            Report(names[i], "engine", cold, e[0], e[1], engDiff);
        }
    }
    return 0;
}
