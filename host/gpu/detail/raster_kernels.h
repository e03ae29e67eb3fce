// The rasterizer's inner loops: one row segment at a time, in three builds
// (plain C++, SSE2, AVX2) that give the same pixels bit for bit. The float path
// does every step of the arithmetic in the same order in each build (no fused
// multiply-add, round to nearest even at the end), so the choice of build never
// changes a picture. Internal to host/gpu.
//
// Pixels are A8R8G8B8 values (bytes B, G, R, A). Texel coordinates are in texel
// units: texel (i, j) covers [i, i + 1) x [j, j + 1), its centre at +0.5.
#pragma once
#include "host/sys/types.h"

namespace host::gpu::raster {

struct TexelSource {
    const u32* texels = nullptr;
    i32 pitch = 0;  // pixels from one row to the next
    i32 width = 0, height = 0;
    u32 alphaOr = 0;  // 0xFF000000 for a texture without alpha
};

// Per-draw constants of the float path. The source colour of a pixel is
// (texel * texMul + texAdd) * diffuse per channel (B, G, R, A), which covers
// texture x diffuse, texture alone (diffuse 1.0) and diffuse alone (texMul 0,
// texAdd 255). Blend factors are k0 + k1 * source alpha (0..1): ZERO (0, 0),
// ONE (1, 0), SRCALPHA (0, 1), INVSRCALPHA (1, -1).
struct ShadeConsts {
    float diffuse[4] = {1, 1, 1, 1};  // divided by 255
    float texMul[4] = {1, 1, 1, 1};
    float texAdd[4] = {0, 0, 0, 0};
    bool texIdentity = true;  // texMul all 1 and texAdd all 0
    float srcK0 = 1, srcK1 = 0, dstK0 = 0, dstK1 = 0;
    u32 dstAlphaOr = 0;  // 0xFF000000 for a target without alpha
    // Source-alpha blending with the alpha taken from the texture: texels of
    // alpha 0 leave the target exactly as it was, so kernels may skip them.
    bool clearKeepsTarget = false;
    // Shortcuts that leave every result bit unchanged: the texel colour passes
    // as it is (texIdentity and a diffuse colour of exactly 1.0); the blend is
    // source alpha / inverse source alpha (k0 + k1 a is then a or 1 - a
    // exactly); results stay inside 0..255 before rounding, so clamping can go.
    bool whiteColour = false;
    bool normalBlend = false;
    bool bounded = false;
    // The target holds `fillValue` but has not been written yet (a held-back
    // clear): kernels take that as the target and write every pixel.
    bool fill = false;
    u32 fillValue = 0;
};

// For kernels that read the target as it is: the held-back fill written first.
inline void WriteHeldBackFill(const ShadeConsts& c, u32* dst, int count) {
    if (!c.fill) return;
    for (int k = 0; k < count; ++k) dst[k] = c.fillValue;
}

// Coordinates along a span: pixel k samples (u0 + k du, v0 + k dv), divided by
// (q0 + k dq) on the perspective path.
struct SpanCoords {
    float u0 = 0, v0 = 0, q0 = 1;
    float du = 0, dv = 0, dq = 0;
};

// One row of a separable (axis-aligned) mapping: the two texel rows and the
// weight of the second. Columns come as three arrays of the same shape.
struct AxisSample {
    i32 i0 = 0, i1 = 0;
    float f = 0;
};

struct ColumnTable {
    const i32* i0 = nullptr;
    const i32* i1 = nullptr;
    const float* f = nullptr;
};

using SpanFn = void (*)(const TexelSource& tex, const ShadeConsts& c, const SpanCoords& s, u32* dst, int count);
// Row of a separable mapping: columns 0..count of the table, one row sample.
using SeparableFn = void (*)(const TexelSource& tex, const ShadeConsts& c, const ColumnTable& cols,
                             const AxisSample& row, u32* dst, int count);
// Row of an unscaled draw whose pixels fall on texel centres: the float path
// without sampling (same pixels as the general path, which then has zero weights).
using UnscaledFn = void (*)(const u32* src, u32 texAlphaOr, const ShadeConsts& c, u32* dst, int count);
// Integer row for unscaled source-alpha blending with a diffuse of white
// colour and alpha `alpha`: a = round(texel alpha x alpha / 255), and every
// channel (alpha with a as its source) becomes round((s a + d (255 - a)) / 255).
// With alpha 255 that is the very rational the float path rounds, so both give
// the same pixels; below 255 (a fade) the rounded a keeps them within one step.
// Transparent texels are skipped, opaque ones copied. A whole rectangle per
// call (pitches in pixels): glyphs are many small draws of short rows, and
// a call per row cost as much as the blending. With `fill` the target holds
// that colour but has not been written yet (a held-back clear): it is read
// as that colour and every pixel is written.
using BlendRowFn = void (*)(const u32* src, iptr_t srcPitch, u32 texAlphaOr, u32 alpha, u32* dst, iptr_t dstPitch,
                            int count, int rows, u32 dstAlphaOr, const u32* fill);

// A row of pixels copied with the alpha bits `alphaOr` set in each; gives
// the AND of the pixels read (their alpha byte there is 0xFF where all are
// opaque). The next row's lines (nextS, nextD, either may be null) are asked
// for on the way: rows that lie apart would each start their stream cold.
using CopyRowFn = u32 (*)(const u32* src, u32* dst, int count, u32 alphaOr, const u32* nextS, const u32* nextD);

struct Kernels {
    // [perspective][linear][blend]
    SpanFn span[2][2][2] = {};
    SeparableFn separable[2] = {};  // [blend]
    UnscaledFn unscaled[2] = {};    // [blend]
    BlendRowFn blendRow = nullptr;
    CopyRowFn copyRow = nullptr;
};

enum class SimdLevel : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };

const Kernels& ScalarKernels();
const Kernels* Sse2Kernels();  // null where the build has no SSE2
const Kernels* Avx2Kernels();  // null where the build or the processor has no AVX2
SimdLevel BestSimdLevel();
const Kernels& KernelsFor(SimdLevel level);  // falls back to the best level available below it

// A source's rows may lie apart (a target's wider rows, a part of a
// picture), where the processor's stream along one row ends with it and the
// next row would start cold: kernels ask for the next row's line at the
// place of each line they read.
constexpr int kLinePixels = 16;
inline void PrefetchLine(const u32* p) { __builtin_prefetch(p); }
// Rows back to back, or a line or two apart (a packed picture), stream on
// by themselves; rows a multiple of 4 KiB apart (a lockable power-of-two
// texture) share their cache sets. In both the lines asked for ahead cost
// more than they save (measured).
inline bool RowsApart(iptr_t pitch, int count) { return pitch - count >= 4 * kLinePixels && pitch % 1024 != 0; }

// Rounded x / 255 for x in [0, 65535].
inline u32 Div255(u32 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

}  // namespace host::gpu::raster
