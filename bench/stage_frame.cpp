// Stage frames on an 800 x 600 back buffer through the headless device, one
// raster thread pinned to one core: the busiest transitions through the
// engine's TransitionEffect (with a RuleMask for the mask transition), a
// crossfade, and a plain stage frame of a background and three characters
// drawn through a LayerSet into the scene target and composed to the back
// buffer, as the game's frame does. Beside each (when built with pixman)
// pixman composing the same picture as a pixman user would, and the ratio
// (ours / pixman: below 1.0 is faster).
//
// Each transition is measured at a fixed point of its time, two ways:
// "effect" is the transition's update (sprite placement, ramp or mask step)
// and its composition of the two scene targets; "frame" adds what the game's
// frame does first, the stage drawn anew into the new scene's target. The
// frame time moves by one millisecond from frame to frame, so that no step is
// skipped as already done.
//
// pixman's side keeps the two scenes as x8r8g8b8 pictures (the characters
// premultiplied, composited OVER; the plain stage frame too draws its scene
// into one and that onto the screen), composites opaque pictures with SRC and
// without a clear under them, draws only what shows (a scene hidden under an
// opaque one is not drawn), and places the tiles, cards and mask levels by the
// same timing rules. The mosaic is a nearest-filter shrink and enlargement.
//
// Warm: the frame drawn again and again. Cold: the caches flushed by a pass
// over a large buffer before each frame. Each figure is the median of the
// runs' per-frame means, with their range; the two sides' runs are
// interleaved. Both sides' first frames are compared and the largest channel
// difference printed (bilinear filters differ a little).
//
//   bench_stage_frame [case [frame]]   one case only, ours alone, for a profiler
//   bench_stage_frame -c case          one case only, beside pixman
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/frame_bench.h"
#include "engine/graphics/graphics_manager.h"
#include "engine/graphics/layer_set.h"
#include "engine/graphics/rule_mask.h"
#include "engine/graphics/transition_effect.h"
#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"
#include "tests/support/grp_encoder.h"

#if defined(ORVANTO_HAVE_PIXMAN)
#include <pixman.h>
#endif

using namespace bench;

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr u32 kCharW = 300, kCharH = 500;
constexpr int kCharacters = 3;
// Any start time will do but 0, which a sprite keeps for "never started".
constexpr u32 kStart = 100000;
// The game's frames come this far apart; the transitions are walked up to
// their measuring point in such steps.
constexpr u32 kFrameMs = 16;

constexpr double kGoalTransitionMs = 2.0;
constexpr double kGoalCrossfadeMs = 1.0;

// The transitions' own timing, which pixman's side follows.
constexpr int kTileSide = 40;
constexpr u32 kTileStagger = 100, kTileGrow = 1000;
constexpr u32 kMosaicRampMs = 800;
constexpr i32 kMosaicBlocks = 10;
constexpr float kCardSwapX = 250.0f;
constexpr u32 kCardSwapMs = 1000;
constexpr u32 kMaskDuration = 1000;

struct Placement {
    float x, y;
};
// Where the characters stand in the old and the new scene.
constexpr Placement kOldPlaces[kCharacters] = {{40, 100}, {250, 100}, {460, 100}};
constexpr Placement kNewPlaces[kCharacters] = {{0, 80}, {250, 60}, {500, 80}};

enum CaseKind { CASE_TRANSITION, CASE_PLAIN_STAGE };

struct Case {
    const char* key;
    const char* name;
    CaseKind kind;
    u32 number;  // the transition
    u32 at;      // ms after its start
};

const Case kCases[] = {
    {"tiles", "tiles (20) 2150 ms", CASE_TRANSITION, 20, 2150},
    {"mosaic-old", "mosaic (32) 400 ms", CASE_TRANSITION, 32, 400},
    // The second ramp starts with the first frame past 800 ms, here 816.
    {"mosaic-new", "mosaic (32) 1220 ms", CASE_TRANSITION, 32, 1220},
    {"cards", "card swap (34) 500", CASE_TRANSITION, 34, 500},
    {"mask", "mask gradient 500", CASE_TRANSITION, TRANSITION_MASK, 500},
    {"crossfade", "crossfade (1) 250", CASE_TRANSITION, TRANSITION_FADE, 250},
    {"stage", "plain stage frame", CASE_PLAIN_STAGE, 0, 0},
};

struct Pictures {
    Picture backs[2];
    Picture characters[kCharacters];
    std::vector<u8> maskGrey;  // a full gradient: every level from left to right
};

Pictures MakePictures() {
    Pictures p;
    p.backs[0] = Picture{kScreenW, kScreenH, testsupport::OpaquePicture(kScreenW, kScreenH, 1)};
    p.backs[1] = Picture{kScreenW, kScreenH, testsupport::OpaquePicture(kScreenW, kScreenH, 7)};
    for (int i = 0; i < kCharacters; ++i) p.characters[i] = Character(u32(2 + i), kCharW, kCharH);
    p.maskGrey.resize(size_t(kScreenW) * kScreenH);
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) p.maskGrey[size_t(y) * kScreenW + x] = u8(x * 255 / (kScreenW - 1));
    return p;
}

// The layers the scenes use: the backgrounds in back layer 0, the
// characters in front layer 0.
constexpr int kBackLayer = 0;
constexpr int kCharacterLayer = kFirstFrontLayer;

// The engine: the graphics manager with its two scene targets, a layer set
// holding both scenes, the transition and the rule mask.
struct EngineStage {
    host::window::WindowHandle window = nullptr;
    GraphicsManager graphics;
    LayerSet stage;
    TransitionEffect transition;
    RuleMask mask;
    u32 now = kStart;
    u32 flip = 0;

    explicit EngineStage(const Pictures& p) {
        window = OpenBenchWindow(kScreenW, kScreenH);
        if (!window || !graphics.Init(window, nullptr, kScreenW, kScreenH, 0)) {
            window = nullptr;
            return;
        }
        for (int i = 0; i < 2; ++i) Put(kBackLayer, i, p.backs[i]);
        for (int i = 0; i < kCharacters; ++i) Put(kCharacterLayer, i, p.characters[i]);
        transition.Resize(kScreenW, kScreenH);
        const testsupport::Bytes file = testsupport::EncodeRuleMask(kScreenW, kScreenH, p.maskGrey);
        mask.SetDuration(kMaskDuration);
        mask.LoadBytes(file.data(), file.size());
        transition.SetMask(&mask);
    }
    ~EngineStage() {
        graphics.Release(1);
        if (window) host::window::DestroyWindow(window);
    }

    void Put(int layer, int index, const Picture& p) {
        const int slot = LayerImageSlot(0, layer, index);
        graphics.CreateTexture(slot, p.w, p.h, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED);
        const u32 pad = Padding(p);
        graphics.GetTexture(slot)->Fill(u8(pad >> 16), u8(pad >> 8), u8(pad), u8(pad >> 24));
        graphics.GetTexture(slot)->Blit(0, 0, int(p.w), int(p.h), p.pixels.data(), BLIT_ARGB32);
        Sprite& s = stage.GetBank(layer)->mainSprites[index];
        s.SetPosition(0, 0, 0);
        s.SetRect(0, 0, i32(p.w), i32(p.h));
    }

    // What the script's layer commands would leave for scene 0 or 1.
    void SetScene(int scene) {
        LayerBank& back = *stage.GetBank(kBackLayer);
        back.SetShown(0, scene == 0);
        back.SetShown(1, scene == 1);
        LayerBank& front = *stage.GetBank(kCharacterLayer);
        const Placement* places = scene == 0 ? kOldPlaces : kNewPlaces;
        for (int i = 0; i < kCharacters; ++i) {
            front.SetShown(i, 1);
            front.mainSprites[i].SetPosition(places[i].x, places[i].y, 0);
        }
    }

    TransitionCanvas Canvas() {
        TransitionCanvas c;
        c.device = graphics.Device3D();
        c.renderer = &graphics.quadRenderer;
        c.targets[0] = graphics.GetRenderTarget(0);
        c.targets[1] = graphics.GetRenderTarget(1);
        return c;
    }

    // The game's scene capture with effects on: the stage drawn into the back
    // buffer, copied into the current target, the back buffer cleared.
    void RenderScene() {
        stage.Draw(graphics, 0, ScreenOffset{});
        if (RenderTarget* target = graphics.GetRenderTarget(transition.currentTarget))
            target->CaptureBackBuffer(graphics.Device3D());
        graphics.device.Clear();
    }

    void Compose() { transition.Draw(Canvas(), transition.mainSprite.current); }

    // The old scene in the current target, the transition prepared (which
    // flips the targets), the new scene in the other, the transition started
    // and walked frame by frame to `at` ms.
    void Begin(const Case& c) {
        transition.Update(now, 1);
        transition.Reset();
        SetScene(0);
        graphics.device.BeginFrame(1);
        RenderScene();
        graphics.device.EndFrame(0);
        if (c.kind != CASE_TRANSITION) {
            SetScene(0);
            return;
        }
        transition.Prepare(c.number, 0, 1);
        SetScene(1);
        graphics.device.BeginFrame(1);
        RenderScene();
        graphics.device.EndFrame(0);
        now += 1000;
        transition.Start(now);
        if (transition.drawKind == TRANSITION_DRAW_OLD_MOSAIC) transition.ReadOldScene(Canvas());
        const u32 start = now;
        for (u32 t = kFrameMs; t < c.at; t += kFrameMs) transition.Update(start + t, 0);
        now = start + c.at;
        transition.Update(now, 0);
    }

    // One more millisecond, back and forth about the measuring point.
    u32 NextTime() {
        flip ^= 1;
        return flip ? now + 1 : now;
    }

    void Effect() {
        transition.Update(NextTime(), 0);
        graphics.device.BeginFrame(1);
        Compose();
        graphics.device.EndFrame(0);
    }

    void Frame() {
        transition.Update(NextTime(), 0);
        graphics.device.BeginFrame(1);
        RenderScene();
        Compose();
        graphics.device.EndFrame(0);
    }

    void Update() { transition.Update(NextTime(), 0); }

    std::vector<u32> Pixels() const {
        host::gpu::SurfacePtr back;
        graphics.device.device->GetBackBuffer(0, &back);
        return testsupport::ReadSurfacePixels(*back);
    }
};

#if defined(ORVANTO_HAVE_PIXMAN)
// The same pictures with pixman; see the file comment.
struct PixmanStage {
    std::vector<u32> backBits[2], characterBits[kCharacters];
    pixman_image_t* backs[2] = {};
    pixman_image_t* characters[kCharacters] = {};
    std::vector<u32> sceneBits[2];
    pixman_image_t* scenes[2] = {};
    std::vector<u32> smallBits;
    pixman_image_t* small = nullptr;
    std::vector<u8> maskGrey, maskAlpha;
    pixman_image_t* maskImage = nullptr;
    std::vector<u32> target;
    pixman_image_t* dest = nullptr;
    u32 number = 0, at = 0;
    u32 flip = 0;

    explicit PixmanStage(const Pictures& p) : target(size_t(kScreenW) * kScreenH) {
        for (int i = 0; i < 2; ++i) {
            backBits[i] = p.backs[i].pixels;
            backs[i] = Image(PIXMAN_x8r8g8b8, kScreenW, kScreenH, backBits[i].data());
            sceneBits[i].resize(target.size());
            scenes[i] = Image(PIXMAN_x8r8g8b8, kScreenW, kScreenH, sceneBits[i].data());
        }
        for (int i = 0; i < kCharacters; ++i) {
            characterBits[i] = Premultiplied(p.characters[i]);
            characters[i] = Image(PIXMAN_a8r8g8b8, int(kCharW), int(kCharH), characterBits[i].data());
        }
        smallBits.resize(size_t(kScreenW / 2) * (kScreenH / 2));
        small = Image(PIXMAN_x8r8g8b8, kScreenW / 2, kScreenH / 2, smallBits.data());
        maskGrey = p.maskGrey;
        maskAlpha.resize(maskGrey.size());
        maskImage =
            pixman_image_create_bits(PIXMAN_a8, kScreenW, kScreenH, reinterpret_cast<u32*>(maskAlpha.data()), kScreenW);
        dest = Image(PIXMAN_x8r8g8b8, kScreenW, kScreenH, target.data());
        for (int i = 0; i < 2; ++i) DrawScene(i, scenes[i]);
    }
    ~PixmanStage() {
        for (pixman_image_t* i : backs) pixman_image_unref(i);
        for (pixman_image_t* i : scenes) pixman_image_unref(i);
        for (pixman_image_t* i : characters) pixman_image_unref(i);
        pixman_image_unref(small);
        pixman_image_unref(maskImage);
        pixman_image_unref(dest);
    }

    static pixman_image_t* Image(pixman_format_code_t format, int w, int h, u32* bits) {
        return pixman_image_create_bits(format, w, h, bits, w * 4);
    }

    void DrawScene(int scene, pixman_image_t* to) {
        pixman_image_composite32(PIXMAN_OP_SRC, backs[scene], nullptr, to, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
        const Placement* places = scene == 0 ? kOldPlaces : kNewPlaces;
        for (int i = 0; i < kCharacters; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, characters[i], nullptr, to, 0, 0, 0, 0, int(places[i].x),
                                     int(places[i].y), int(kCharW), int(kCharH));
    }

    void Copy(pixman_image_t* from, int x, int y, int w, int h) {
        if (w > 0 && h > 0) pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, dest, x, y, 0, 0, x, y, w, h);
    }

    // The scene in blocks of `block`, each the colour of its centre pixel;
    // the rest of the rows and columns as they are.
    void Mosaic(pixman_image_t* scene, i32 block) {
        if (block < 2) {
            Copy(scene, 0, 0, kScreenW, kScreenH);
            return;
        }
        const int across = kScreenW / block, down = kScreenH / block;
        pixman_transform t;
        // Shrink: small pixel (i, j) takes the scene's pixel (i, j) x block + block / 2.
        pixman_transform_init_scale(&t, pixman_int_to_fixed(block), pixman_int_to_fixed(block));
        t.matrix[0][2] = t.matrix[1][2] = pixman_double_to_fixed(0.5);
        pixman_image_set_transform(scene, &t);
        pixman_image_composite32(PIXMAN_OP_SRC, scene, nullptr, small, 0, 0, 0, 0, 0, 0, across, down);
        pixman_image_set_transform(scene, nullptr);
        pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / block), pixman_double_to_fixed(1.0 / block));
        pixman_image_set_transform(small, &t);
        pixman_image_composite32(PIXMAN_OP_SRC, small, nullptr, dest, 0, 0, 0, 0, 0, 0, across * block, down * block);
        pixman_image_set_transform(small, nullptr);
        Copy(scene, across * block, 0, kScreenW - across * block, down * block);
        Copy(scene, 0, down * block, kScreenW, kScreenH - down * block);
    }

    // A scene scaled about its middle, moved by x, bilinear, over the pixels
    // whose centres it covers.
    void Card(pixman_image_t* scene, float x, float scale) {
        const double w = kScreenW * double(scale), h = kScreenH * double(scale);
        const double left = kScreenW * 0.5 + x - w * 0.5, top = kScreenH * 0.5 - h * 0.5;
        pixman_f_transform ft;
        pixman_f_transform_init_translate(&ft, -left, -top);
        pixman_f_transform_scale(&ft, nullptr, 1.0 / scale, 1.0 / scale);
        pixman_transform t;
        pixman_transform_from_pixman_f_transform(&t, &ft);
        const int x0 = std::max(0, int(std::ceil(left - 0.5))), y0 = std::max(0, int(std::ceil(top - 0.5)));
        const int x1 = std::min(kScreenW, int(std::ceil(left + w - 0.5)));
        const int y1 = std::min(kScreenH, int(std::ceil(top + h - 0.5)));
        pixman_image_set_transform(scene, &t);
        pixman_image_set_filter(scene, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(scene, PIXMAN_REPEAT_PAD);
        if (x0 < x1 && y0 < y1)
            pixman_image_composite32(PIXMAN_OP_SRC, scene, nullptr, dest, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
        pixman_image_set_transform(scene, nullptr);
        pixman_image_set_filter(scene, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(scene, PIXMAN_REPEAT_NONE);
    }

    void Begin(const Case& c) {
        number = c.number;
        at = c.at;
    }

    void Compose(u32 ms) {
        pixman_image_t* old = scenes[0];
        pixman_image_t* fresh = scenes[1];
        switch (number) {
            case 20: {
                Copy(old, 0, 0, kScreenW, kScreenH);
                const int cols = kScreenW / kTileSide, rows = kScreenH / kTileSide;
                for (int k = 0; k < rows * cols; ++k) {
                    const int i = k / cols, j = k % cols;
                    const u32 delay = u32(i + j) * kTileStagger;
                    if (ms <= delay) continue;
                    const u32 e = ms - delay;
                    const int side = e >= kTileGrow ? kTileSide : int(float(kTileSide) * (float(e) / kTileGrow));
                    Copy(fresh, j * kTileSide, i * kTileSide, side, side);
                }
                break;
            }
            case 32: {
                // The old scene into blocks, then the new one out of them.
                const bool first = ms <= kMosaicRampMs;
                const u32 e = first ? ms : ms - kMosaicRampMs;
                const i32 block = first ? i32(float(kMosaicBlocks) * (float(e) / kMosaicRampMs))
                                        : kMosaicBlocks - i32(float(kMosaicBlocks) * (float(e) / kMosaicRampMs));
                Mosaic(first ? old : fresh, block);
                break;
            }
            case 34: {
                const float t = float(std::min(ms, kCardSwapMs)) / kCardSwapMs;
                pixman_color_t black{0, 0, 0, 0xFFFF};
                pixman_box32_t all{0, 0, kScreenW, kScreenH};
                pixman_image_fill_boxes(PIXMAN_OP_SRC, dest, &black, 1, &all);
                Card(fresh, kCardSwapX * t, 0.25f + 0.25f * t);
                Card(old, -kCardSwapX * t, 1.0f - 0.5f * t);
                break;
            }
            case TRANSITION_MASK: {
                // Level v starts v ms in and takes the rest of the time to fade in.
                const u32 levels = 256, fade = kMaskDuration - levels;
                u8 level[256];
                for (u32 v = 0; v < levels; ++v) {
                    const u32 e = ms > v ? ms - v : 0;
                    level[v] = ms < v ? 0 : e < fade ? u8(float(e) / float(fade) * 255.0f) : 255;
                }
                for (size_t i = 0; i < maskGrey.size(); ++i) maskAlpha[i] = level[maskGrey[i]];
                Copy(old, 0, 0, kScreenW, kScreenH);
                pixman_image_composite32(PIXMAN_OP_OVER, fresh, maskImage, dest, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
                break;
            }
            case TRANSITION_FADE: {
                // Effect 1 fades the new scene in over 500 ms.
                const float alpha = float(ms) / 500.0f;
                Copy(old, 0, 0, kScreenW, kScreenH);
                const u16 a = u16(u32(alpha * 255.0f) * 257);
                pixman_color_t c{a, a, a, a};
                pixman_image_t* m = pixman_image_create_solid_fill(&c);
                pixman_image_composite32(PIXMAN_OP_OVER, fresh, m, dest, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
                pixman_image_unref(m);
                break;
            }
            default:
                // The plain stage: the scene into its own picture, that onto the screen.
                DrawScene(0, scenes[0]);
                Copy(scenes[0], 0, 0, kScreenW, kScreenH);
                break;
        }
    }

    u32 NextTime() {
        flip ^= 1;
        return flip ? at + 1 : at;
    }
    void Effect() { Compose(NextTime()); }
    void Frame() {
        const u32 ms = NextTime();
        DrawScene(1, scenes[1]);
        Compose(ms);
    }
};
#endif

void Report(const char* name, const char* path, bool cold, const Figure& ours, const Figure& theirs, int difference,
            const char* goal) {
    std::printf("%-20s %-6s %-4s", name, path, cold ? "cold" : "warm");
    PrintFigure("ours", ours);
    if (theirs.median > 0) {
        PrintFigure("pixman", theirs);
        std::printf("  ratio %.2f  diff %d", ours.median / theirs.median, difference);
    }
    if (goal) std::printf("  %s", goal);
    std::printf("\n");
}

// The goals of a case's figure: transitions under 2 ms, the crossfade also
// at most pixman and under 1 ms, the plain stage at most pixman.
std::string Goal(const Case& c, const Figure& ours, const Figure& theirs) {
    char text[96];
    const bool havePixman = theirs.median > 0;
    const double ratio = havePixman ? ours.median / theirs.median : 0;
    if (c.kind == CASE_PLAIN_STAGE) {
        if (!havePixman) return "goal <= 1.0 x pixman: no pixman";
        std::snprintf(text, sizeof text, "goal <= 1.0 x pixman: %s", ratio <= 1.0 ? "met" : "MISSED");
    } else if (c.number == TRANSITION_FADE) {
        const bool met = ours.median < kGoalCrossfadeMs && (!havePixman || ratio <= 1.0);
        std::snprintf(text, sizeof text, "goal < %.0f ms and <= 1.0 x pixman: %s", kGoalCrossfadeMs,
                      met ? "met" : "MISSED");
    } else {
        std::snprintf(text, sizeof text, "goal < %.0f ms: %s", kGoalTransitionMs,
                      ours.median < kGoalTransitionMs ? "met" : "MISSED");
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    host::UseHeadless();
    PinToOneCore();
    host::gpu::headless::SetRasterThreads(1);
    const Pictures pictures = MakePictures();
    EngineStage engine(pictures);
    if (!engine.window) {
        std::printf("no device\n");
        return 1;
    }
    // With -c, one case of the comparison.
    const char* only = argc > 2 && std::string(argv[1]) == "-c" ? argv[2] : nullptr;
    if (argc > 1 && !only) {
        for (const Case& c : kCases)
            if (std::string(argv[1]) == c.key) {
                engine.Begin(c);
                const bool frame = c.kind == CASE_PLAIN_STAGE || (argc > 2 && std::string(argv[2]) == "frame");
                for (bool cold : {false, true}) {
                    const Figure f = TimeAll({[&] { frame ? engine.Frame() : engine.Effect(); }}, cold)[0];
                    Report(c.name, frame ? "frame" : "effect", cold, f, Figure{}, 0, nullptr);
                }
                return 0;
            }
        std::printf("cases:");
        for (const Case& c : kCases) std::printf(" %s", c.key);
        std::printf("\n");
        return 1;
    }
    std::printf(
        "%d runs (warm: %d frames each, cold: %d frames each after a cache flush), %d x %d, one raster thread "
        "pinned to one core; median [range] per frame\n",
        kRuns, kWarmFrames, kColdFrames, kScreenW, kScreenH);
#if defined(ORVANTO_HAVE_PIXMAN)
    PixmanStage pix(pictures);
#endif
    for (const Case& c : kCases) {
        if (only && std::string(only) != c.key) continue;
        engine.Begin(c);
        std::function<void()> theirsEffect, theirsFrame;
        int difference = 0;
#if defined(ORVANTO_HAVE_PIXMAN)
        pix.Begin(c);
        theirsEffect = [&] { pix.Effect(); };
        theirsFrame = [&] { pix.Frame(); };
        // Both at the measuring point itself.
        engine.transition.Update(engine.now, 0);
        engine.graphics.device.BeginFrame(1);
        if (c.kind == CASE_PLAIN_STAGE) engine.RenderScene();
        engine.Compose();
        engine.graphics.device.EndFrame(0);
        pix.Compose(c.at);
        difference = FrameDifference(engine.Pixels(), pix.target);
#endif
        for (bool cold : {false, true}) {
            if (c.kind == CASE_PLAIN_STAGE) {
                const std::vector<Figure> f = TimeAll({[&] { engine.Frame(); }, theirsEffect}, cold);
                Report(c.name, "frame", cold, f[0], f[1], difference, Goal(c, f[0], f[1]).c_str());
                continue;
            }
            const std::vector<Figure> e = TimeAll({[&] { engine.Effect(); }, theirsEffect}, cold);
            Report(c.name, "effect", cold, e[0], e[1], difference, Goal(c, e[0], e[1]).c_str());
            const std::vector<Figure> f = TimeAll({[&] { engine.Frame(); }, theirsFrame}, cold);
            Report(c.name, "frame", cold, f[0], f[1], difference, nullptr);
            const Figure u = TimeAll({[&] { engine.Update(); }}, cold)[0];
            Report(c.name, "update", cold, u, Figure{}, 0, nullptr);
        }
    }
    return 0;
}
