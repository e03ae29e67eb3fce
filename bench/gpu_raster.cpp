// Frame composition on an 800 x 600 back buffer, single-threaded, median of
// many runs: straight through the software device's sprite interface, and
// through the engine's graphics manager and quad renderer (numbered image
// slots, as the game draws); beside them (when the benchmark was built with
// pixman) pixman composing the same frame, and the ratios (ours / pixman:
// below 1.0 is faster).
//
// The typical frame, back to front: an opaque background; three 400 x 600
// characters with soft-edged alpha at x = 0, 200, 400; a message window
// 800 x 180 at y = 420 at alpha 0.8; 120 glyphs of 24 x 24; 8 buttons of
// 120 x 40. Separately: one character scaled 1.5 and rotated 10 degrees about
// its centre (bilinear), and a crossfade of two opaque pictures at alpha 0.5.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kRuns = 400;
constexpr float kDegToRad = 0.017453292f;

struct Picture {
    u32 w, h;  // image size; the texture is the next powers of two, as the engine makes it
    std::vector<u32> pixels;
};

u32 NextPow2(u32 v) {
    u32 p = 1;
    while (p < v) p <<= 1;
    return p;
}

// A figure: opaque inside an ellipse, a soft edge 6 pixels wide, clear outside.
Picture Character(u32 seed) {
    Picture p{400, 600, testsupport::OpaquePicture(400, 600, seed)};
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w; ++x) {
            double dx = (x + 0.5 - 200.0) / 170.0, dy = (y + 0.5 - 320.0) / 280.0;
            double d = (1.0 - std::sqrt(dx * dx + dy * dy)) * 170.0 / 6.0;
            double a = d < 0 ? 0 : (d > 1 ? 1 : d);
            u32& v = p.pixels[size_t(y) * p.w + x];
            v = (v & 0xFFFFFF) | (u32(std::lround(a * 255)) << 24);
        }
    return p;
}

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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Time(const std::function<void()>& frame) {
    auto a = std::chrono::steady_clock::now();
    frame();
    auto b = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Medians of each, their runs interleaved so that all meet the same machine
// load; an empty function gives 0.
std::vector<double> TimeAll(const std::vector<std::function<void()>>& frames) {
    for (const auto& f : frames)
        if (f) f();  // warm up
    std::vector<std::vector<double>> times(frames.size());
    for (int i = 0; i < kRuns; ++i)
        for (size_t k = 0; k < frames.size(); ++k)
            if (frames[k]) times[k].push_back(Time(frames[k]));
    std::vector<double> medians;
    for (size_t k = 0; k < frames.size(); ++k) medians.push_back(frames[k] ? Median(times[k]) : 0.0);
    return medians;
}

struct Scene {
    std::vector<Picture> pictures;
    std::vector<Draw> typical, rotated, crossfade;
};

Scene MakeScene() {
    Scene s;
    s.pictures.push_back(Picture{800, 600, testsupport::OpaquePicture(800, 600, 1)});  // 0 background
    s.pictures.push_back(Character(2));                                              // 1-3 characters
    s.pictures.push_back(Character(3));
    s.pictures.push_back(Character(4));
    s.pictures.push_back(Window());                                                  // 4
    s.pictures.push_back(Glyph());                                                   // 5
    s.pictures.push_back(Button());                                                  // 6
    s.pictures.push_back(Picture{800, 600, testsupport::OpaquePicture(800, 600, 7)});  // 7 second picture

    s.typical.push_back({0, 0, 0, 1, 1, 0});
    for (int i = 0; i < 3; ++i) s.typical.push_back({1 + i, 200.0f * i, 0, 1, 1, 0});
    s.typical.push_back({4, 0, 420, 0.8f, 1, 0});
    for (int i = 0; i < 120; ++i) s.typical.push_back({5, 40.0f + (i % 30) * 24.0f, 440.0f + (i / 30) * 30.0f, 1, 1, 0});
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
            std::vector<u32> full(size_t(tw) * th, 0xFFFFFFFFu);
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
};

// Draws through the engine: each picture in an image slot of the graphics
// manager, each draw one GraphicsManager::DrawTexture with the centre in the
// middle of the picture, inside the device's frame.
struct EngineRun {
    host::window::WindowHandle window = nullptr;
    GraphicsManager manager;

    explicit EngineRun(const Scene& s) {
        host::window::WindowDesc d;
        d.className = "bench";
        d.title = "bench";
        d.outerWidth = kScreenW;
        d.outerHeight = kScreenH;
        window = host::window::CreateWindow(d);
        if (!window || !manager.Init(window, nullptr, kScreenW, kScreenH, 0)) {
            window = nullptr;
            return;
        }
        for (size_t i = 0; i < s.pictures.size(); ++i) {
            const Picture& p = s.pictures[i];
            const int slot = int(i);
            manager.CreateTexture(slot, p.w, p.h, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED);
            manager.GetTexture(slot)->Fill(255, 255, 255, 255);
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
            manager.DrawTexture(d.picture, d.x, d.y, 0, int(t->textureWidth), int(t->textureHeight), 0, 0,
                                float(p.w), float(p.h), d.alpha, d.scale, d.scale, 0, 0, d.rotation,
                                kDrawCentreMiddle, kDrawCentreMiddle);
        }
        manager.device.EndFrame(0);
    }
};

#if defined(ORVANTO_HAVE_PIXMAN)
// The same frame with pixman: premultiplied pictures composited OVER, the
// constant alpha as a solid mask, the rotation as a bilinear source transform.
struct PixmanRun {
    std::vector<std::vector<u32>> bits;
    std::vector<pixman_image_t*> images;
    std::vector<u32> target;
    pixman_image_t* dest = nullptr;

    explicit PixmanRun(const Scene& s) : target(size_t(kScreenW) * kScreenH) {
        for (const Picture& p : s.pictures) {
            std::vector<u32> pm(p.pixels.size());
            for (size_t i = 0; i < pm.size(); ++i) {
                u32 v = p.pixels[i], a = v >> 24;
                u32 r = ((v >> 16) & 0xFF) * a / 255, g = ((v >> 8) & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
                pm[i] = (a << 24) | (r << 16) | (g << 8) | b;
            }
            bits.push_back(std::move(pm));
        }
        for (size_t i = 0; i < s.pictures.size(); ++i)
            images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, int(s.pictures[i].w), int(s.pictures[i].h),
                                                      bits[i].data(), int(s.pictures[i].w * 4)));
        dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, target.data(), kScreenW * 4);
    }
    ~PixmanRun() {
        for (pixman_image_t* i : images) pixman_image_unref(i);
        pixman_image_unref(dest);
    }

    void Frame(const Scene& s, const std::vector<Draw>& draws) {
        pixman_color_t black{0, 0, 0, 0xFFFF};
        pixman_box32_t all{0, 0, kScreenW, kScreenH};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dest, &black, 1, &all);
        for (const Draw& d : draws) {
            const Picture& p = s.pictures[size_t(d.picture)];
            pixman_image_t* src = images[size_t(d.picture)];
            pixman_image_t* mask = nullptr;
            if (d.alpha < 1.0f) {
                u16 a = u16(u32(d.alpha * 255.0f) * 257);
                pixman_color_t c{a, a, a, a};
                mask = pixman_image_create_solid_fill(&c);
            }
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
                pixman_image_set_transform(src, &t);
                pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
                pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dest, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
                pixman_image_set_transform(src, nullptr);
                pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
            } else {
                pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dest, 0, 0, 0, 0, int(d.x), int(d.y), int(p.w),
                                         int(p.h));
            }
            if (mask) pixman_image_unref(mask);
        }
    }
};
#endif

void Report(const char* name, double device, double pixmanBesideDevice, double engine, double pixmanBesideEngine) {
    std::printf("%-16s device %7.3f ms", name, device);
    if (pixmanBesideDevice > 0)
        std::printf(" (pixman %7.3f ms, ratio %.2f)", pixmanBesideDevice, device / pixmanBesideDevice);
    std::printf("   engine %7.3f ms", engine);
    if (pixmanBesideEngine > 0)
        std::printf(" (pixman %7.3f ms, ratio %.2f)", pixmanBesideEngine, engine / pixmanBesideEngine);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    host::UseHeadless();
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
    // "bench_gpu_raster typical" draws only that frame, through the device, for
    // a profiler to look at.
    if (argc > 1) {
        host::gpu::headless::SetRasterThreads(1);
        for (int i = 0; i < 3; ++i)
            if (std::string(argv[1]) == keys[i]) {
                const double t = TimeAll({[&] { dev.Frame(scene, *sets[i]); }})[0];
                std::printf("%-16s device %7.3f ms\n", names[i], t);
                return 0;
            }
        std::printf("scenes: typical, rotated, crossfade\n");
        return 1;
    }
    std::printf("median of %d runs, %d x %d, single thread\n", kRuns, kScreenW, kScreenH);
#if defined(ORVANTO_HAVE_PIXMAN)
    PixmanRun pix(scene);
#endif
    host::gpu::headless::SetRasterThreads(1);
    for (int i = 0; i < 3; ++i) {
        std::function<void()> theirs;
#if defined(ORVANTO_HAVE_PIXMAN)
        theirs = [&] { pix.Frame(scene, *sets[i]); };
#endif
        // Each of ours is paired with pixman on its own: three frames interleaved
        // would not fit the caches together and would measure the cache, not the drawing.
        const std::vector<double> d = TimeAll({[&] { dev.Frame(scene, *sets[i]); }, theirs});
        const std::vector<double> e = TimeAll({[&] { engine.Frame(scene, *sets[i]); }, theirs});
        Report(names[i], d[0], d[1], e[0], e[1]);
    }
    // Large draws split across the raster workers; pixman stays on one thread.
    host::gpu::headless::SetRasterThreads(0);
    const int threads = host::gpu::headless::RasterThreads();
    if (threads > 1) {
        std::printf("raster workers: %d threads for large draws (pin to %d cores to see them)\n", threads, threads);
        for (int i = 0; i < 3; ++i) {
            std::function<void()> theirs;
#if defined(ORVANTO_HAVE_PIXMAN)
            theirs = [&] { pix.Frame(scene, *sets[i]); };
#endif
            const std::vector<double> d = TimeAll({[&] { dev.Frame(scene, *sets[i]); }, theirs});
            const std::vector<double> e = TimeAll({[&] { engine.Frame(scene, *sets[i]); }, theirs});
            Report(names[i], d[0], d[1], e[0], e[1]);
        }
    }
    return 0;
}
