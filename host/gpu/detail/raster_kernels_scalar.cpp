// Plain C++ kernels: the reference the vector builds must match, and the
// fallback where they are not available.
#include "host/gpu/detail/raster_kernels.h"
#include "host/gpu/detail/raster_shade.h"

namespace host::gpu::raster {
namespace {

// Coordinates are computed from the span start for each pixel, not by adding du to a running sum,
// so rounding error does not build up. It also makes pixel k independent of its neighbours, which
// lets the vector build work out four at once and get the same values.
template <bool Persp, bool Linear, bool Blend>
void SpanScalar(const TexelSource& tex, const ShadeConsts& c, const SpanCoords& s, u32* dst, int count) {
    // Must run before the loop: the shading below takes dst[k] as its destination input, and a
    // later write here would replace finished pixels.
    WriteHeldBackFill(c, dst, count);
    for (int k = 0; k < count; ++k) {
        float kf = static_cast<float>(k);
        float u = s.u0 + kf * s.du;
        float v = s.v0 + kf * s.dv;
        // u / q is not linear in k, so the division is done per pixel. With u0 = 0, du = 1, q0 = 1
        // and dq = 1, pixels 1 and 2 get 1/2 and 2/3.
        if (Persp) {
            float q = s.q0 + kf * s.dq;
            u = u / q;
            v = v / q;
        }
        float t[4];
        if (Linear) {
            AxisIndex ax = LinearAxis(u, tex.width);
            AxisIndex ay = LinearAxis(v, tex.height);
            // The pitch counts texels, not bytes. Widening before the multiply keeps the row
            // offset out of 32-bit arithmetic.
            const u32* r0 = tex.texels + static_cast<iptr_t>(ay.i0) * tex.pitch;
            const u32* r1 = tex.texels + static_cast<iptr_t>(ay.i1) * tex.pitch;
            LerpTexels(r0[ax.i0] | tex.alphaOr, r0[ax.i1] | tex.alphaOr, r1[ax.i0] | tex.alphaOr,
                       r1[ax.i1] | tex.alphaOr, ax.f, ay.f, t);
        } else {
            i32 x = PointAxis(u, tex.width);
            i32 y = PointAxis(v, tex.height);
            UnpackScalar(tex.texels[static_cast<iptr_t>(y) * tex.pitch + x] | tex.alphaOr, t);
        }
        dst[k] = FinishScalar<Blend>(t, c.diffuse, c, dst[k]);
    }
}

// The two source rows and the vertical weight are fixed for the whole call, so a pixel only looks
// up its two columns and horizontal weight. The column table needs at least count entries.
template <bool Blend>
void SeparableScalar(const TexelSource& tex, const ShadeConsts& c, const ColumnTable& cols, const AxisSample& row,
                     u32* dst, int count) {
    WriteHeldBackFill(c, dst, count);
    const u32* r0 = tex.texels + static_cast<iptr_t>(row.i0) * tex.pitch;
    const u32* r1 = tex.texels + static_cast<iptr_t>(row.i1) * tex.pitch;
    for (int k = 0; k < count; ++k) {
        i32 x0 = cols.i0[k], x1 = cols.i1[k];
        float t[4];
        LerpTexels(r0[x0] | tex.alphaOr, r0[x1] | tex.alphaOr, r1[x0] | tex.alphaOr, r1[x1] | tex.alphaOr, cols.f[k],
                   row.f, t);
        dst[k] = FinishScalar<Blend>(t, c.diffuse, c, dst[k]);
    }
}

// Texel k lands on pixel k with no filtering, so src must already point at the texel for dst[0].
template <bool Blend>
void UnscaledScalar(const u32* src, u32 texAlphaOr, const ShadeConsts& c, u32* dst, int count) {
    WriteHeldBackFill(c, dst, count);
    for (int k = 0; k < count; ++k) {
        float t[4];
        UnpackScalar(src[k] | texAlphaOr, t);
        dst[k] = FinishScalar<Blend>(t, c.diffuse, c, dst[k]);
    }
}

inline void BlendOneRow(const u32* src, u32 texAlphaOr, u32 alpha, u32* dst, int count, u32 dstAlphaOr) {
    for (int k = 0; k < count; ++k) {
        u32 s = src[k] | texAlphaOr;
        // Example: texel alpha 255 with alpha 128 gives Div255(32640) = 128.
        u32 a = alpha == 255 ? s >> 24 : Div255((s >> 24) * alpha);
        s = (s & 0xFFFFFFu) | (a << 24);
        // With zero alpha the general formula would give back the target's own bytes, so only the
        // forced alpha bits need writing.
        if (a == 0) {
            dst[k] |= dstAlphaOr;
            continue;
        }
        if (a == 255) {
            dst[k] = s | dstAlphaOr;
            continue;
        }
        u32 d = dst[k];
        u32 r = 0;
        // The alpha byte goes through the same formula as colour. With a = 128 and target alpha
        // 255 the sum is 128 * 128 + 255 * 127 = 48769, which gives 191.
        for (int ch = 0; ch < 32; ch += 8) {
            u32 sc = (s >> ch) & 0xFF, dc = (d >> ch) & 0xFF;
            r |= Div255(sc * a + dc * (255 - a)) << ch;
        }
        dst[k] = r | dstAlphaOr;
    }
}

void BlendRowScalar(const u32* src, iptr_t srcPitch, u32 texAlphaOr, u32 alpha, u32* dst, iptr_t dstPitch, int count,
                    int rows, u32 dstAlphaOr, const u32* fill) {
    for (int y = 0; y < rows; ++y) {
        u32* d = dst + y * dstPitch;
        if (fill)
            for (int k = 0; k < count; ++k) d[k] = *fill;
        BlendOneRow(src + y * srcPitch, texAlphaOr, alpha, d, count, dstAlphaOr);
    }
}

// Returns the AND of the source words as they were before alphaOr. A top byte of 0xFF therefore
// means each source pixel was opaque; a count of zero also returns all ones.
u32 CopyRowScalar(const u32* src, u32* dst, int count, u32 alphaOr, const u32* nextS, const u32* nextD) {
    u32 all = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        // Prefetches once per line; the mask test works only if kLinePixels is a power of two.
        if ((i & (kLinePixels - 1)) == 0) {
            if (nextS) PrefetchLine(nextS + i);
            if (nextD) __builtin_prefetch(nextD + i, 1);
        }
        all &= src[i];
        dst[i] = src[i] | alphaOr;
    }
    return all;
}

// The span indices are [Persp][Linear][Blend], in template argument order. The signatures are
// identical, so the compiler cannot catch a swapped entry.
Kernels MakeScalar() {
    Kernels k;
    k.span[0][0][0] = SpanScalar<false, false, false>;
    k.span[0][0][1] = SpanScalar<false, false, true>;
    k.span[0][1][0] = SpanScalar<false, true, false>;
    k.span[0][1][1] = SpanScalar<false, true, true>;
    k.span[1][0][0] = SpanScalar<true, false, false>;
    k.span[1][0][1] = SpanScalar<true, false, true>;
    k.span[1][1][0] = SpanScalar<true, true, false>;
    k.span[1][1][1] = SpanScalar<true, true, true>;
    k.separable[0] = SeparableScalar<false>;
    k.separable[1] = SeparableScalar<true>;
    k.unscaled[0] = UnscaledScalar<false>;
    k.unscaled[1] = UnscaledScalar<true>;
    k.blendRow = BlendRowScalar;
    k.copyRow = CopyRowScalar;
    return k;
}

}  // namespace

const Kernels& ScalarKernels() {
    static const Kernels k = MakeScalar();
    return k;
}

SimdLevel BestSimdLevel() {
    if (Avx2Kernels()) return SimdLevel::Avx2;
    if (Sse2Kernels()) return SimdLevel::Sse2;
    return SimdLevel::Scalar;
}

// The level is an upper limit: a set that is null is passed over for the next lower one, ending at
// scalar. This depends on the enum values rising from Scalar through Sse2 to Avx2.
const Kernels& KernelsFor(SimdLevel level) {
    if (level >= SimdLevel::Avx2)
        if (const Kernels* k = Avx2Kernels()) return *k;
    if (level >= SimdLevel::Sse2)
        if (const Kernels* k = Sse2Kernels()) return *k;
    return ScalarKernels();
}

}  // namespace host::gpu::raster
