// Plain C++ form of the per-pixel arithmetic of the float path. The SSE2 and
// AVX2 kernels repeat these steps operation for operation on several pixels at
// once, one channel per register; keep them in step.
// Internal to host/gpu.
#pragma once
#include "host/gpu/detail/raster_kernels.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// No fused multiply-add, whatever the compiler's default: it would round
// differently from the vector kernels.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace host::gpu::raster {

constexpr float kInv255 = 1.0f / 255.0f;

// Round to nearest, ties to even (the processor's default mode), as the
// vector conversions do.
inline i32 RoundEven(float x) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(x));
#else
    return static_cast<i32>(std::lrintf(x));
#endif
}

inline u32 ClampByte(i32 v) { return v < 0 ? 0u : (v > 255 ? 255u : static_cast<u32>(v)); }

inline void UnpackScalar(u32 p, float out[4]) {
    out[0] = static_cast<float>(p & 0xFF);
    out[1] = static_cast<float>((p >> 8) & 0xFF);
    out[2] = static_cast<float>((p >> 16) & 0xFF);
    out[3] = static_cast<float>(p >> 24);
}

// The vector max/min semantics: the second operand wins unless the first is
// strictly beyond it (so a NaN becomes the bound).
inline float MaxLike(float a, float b) { return a > b ? a : b; }
inline float MinLike(float a, float b) { return a < b ? a : b; }

// floor through truncation and a correction, as the vector code does it.
inline i32 FloorToInt(float x, float* floorOut) {
    i32 i = static_cast<i32>(x);
    float f = static_cast<float>(i);
    if (f > x) {
        i -= 1;
        f = static_cast<float>(i);
    }
    *floorOut = f;
    return i;
}

// Texel colour t (0..255 per channel, B G R A) to the written pixel.
// diffuse: per-pixel or per-draw diffuse divided by 255.
template <bool Blend>
inline u32 FinishScalar(const float t[4], const float diffuse[4], const ShadeConsts& c, u32 dst) {
    float s[4];
    for (int ch = 0; ch < 4; ++ch) s[ch] = (t[ch] * c.texMul[ch] + c.texAdd[ch]) * diffuse[ch];
    float o[4];
    if (Blend) {
        float sa = s[3] * kInv255;
        float fs = c.srcK0 + c.srcK1 * sa;
        float fd = c.dstK0 + c.dstK1 * sa;
        float d[4];
        UnpackScalar(dst, d);
        for (int ch = 0; ch < 4; ++ch) o[ch] = s[ch] * fs + d[ch] * fd;
    } else {
        for (int ch = 0; ch < 4; ++ch) o[ch] = s[ch];
    }
    // Rounding then clamping to 0..255 gives what the vector code's clamping
    // then rounding gives, for every float including NaN (which becomes 0).
    u32 r = 0;
    for (int ch = 0; ch < 4; ++ch) r |= ClampByte(RoundEven(o[ch])) << (8 * ch);
    return r | c.dstAlphaOr;
}

// texMul 1 and texAdd 0 leave t unchanged bit for bit, so the short form used
// by the vector kernels when texIdentity is set gives the same pixels.

inline void LerpTexels(u32 p00, u32 p01, u32 p10, u32 p11, float fx, float fy, float t[4]) {
    float a[4], b[4], c[4], d[4];
    UnpackScalar(p00, a);
    UnpackScalar(p01, b);
    UnpackScalar(p10, c);
    UnpackScalar(p11, d);
    for (int ch = 0; ch < 4; ++ch) {
        float top = a[ch] + (b[ch] - a[ch]) * fx;
        float bot = c[ch] + (d[ch] - c[ch]) * fx;
        t[ch] = top + (bot - top) * fy;
    }
}

// Texel indices of one coordinate, clamped to the texture's edge.
struct AxisIndex {
    i32 i0, i1;
    float f;
};

inline AxisIndex LinearAxis(float u, i32 size) {
    float x = u - 0.5f;
    x = MaxLike(x, -1.0f);
    x = MinLike(x, static_cast<float>(size));
    float fl;
    i32 i = FloorToInt(x, &fl);
    AxisIndex r;
    r.f = x - fl;
    r.i0 = i < 0 ? 0 : (i > size - 1 ? size - 1 : i);
    r.i1 = i + 1 > size - 1 ? size - 1 : i + 1;
    return r;
}

inline i32 PointAxis(float u, i32 size) {
    float x = MaxLike(u, -1.0f);
    x = MinLike(x, static_cast<float>(size));
    float fl;
    i32 i = FloorToInt(x, &fl);
    return i < 0 ? 0 : (i > size - 1 ? size - 1 : i);
}

}  // namespace host::gpu::raster
