// AVX2 kernels, chosen at run time when the processor has AVX2: eight pixels
// at a time, one channel per register, texels fetched with gathers. Per pixel
// and channel the same arithmetic as the SSE2 kernels and raster_shade.h, so
// the pictures are the same. Only these functions are built for AVX2 (target
// attributes), and without FMA, which would change the rounding.
#include "host/gpu/detail/raster_kernels.h"
#include "host/gpu/detail/raster_shade.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define ORVANTO_AVX2 __attribute__((target("avx2")))

namespace host::gpu::raster {
namespace {

struct Ch {
    __m256 c[4];  // B, G, R, A
};

ORVANTO_AVX2 inline Ch Unpack(__m256i v) {
    // Green and red moved to the low byte of each pixel by byte shuffles.
    const __m256i green = _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, 1, -1, -1, -1,
                                           5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1);
    const __m256i red = _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1, 2, -1, -1, -1, 6,
                                         -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
    Ch r;
    r.c[0] = _mm256_cvtepi32_ps(_mm256_and_si256(v, _mm256_set1_epi32(0xFF)));
    r.c[1] = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(v, green));
    r.c[2] = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(v, red));
    r.c[3] = _mm256_cvtepi32_ps(_mm256_srli_epi32(v, 24));
    return r;
}

template <bool Clamp>
ORVANTO_AVX2 inline __m256i PackAs(const Ch& o) {
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
    __m256i r = _mm256_setzero_si256();
    for (int ch = 0; ch < 4; ++ch) {
        __m256 v = Clamp ? _mm256_min_ps(_mm256_max_ps(o.c[ch], zero), top) : o.c[ch];
        r = _mm256_or_si256(r, _mm256_slli_epi32(_mm256_cvtps_epi32(v), 8 * ch));
    }
    return r;
}

struct VecConsts {
    __m256 diffuse[4], texMul[4], texAdd[4];
    __m256 srcK0, srcK1, dstK0, dstK1, inv255, one;
    __m256i dstAlphaOr;
    bool texIdentity, clearKeepsTarget, whiteColour, normalBlend, bounded;
    // Source-alpha blending at a diffuse alpha of exactly 1.0: an opaque
    // source weighs 1 and the target 0, exactly, so the target need not be read.
    bool opaqueOverwrites;
    bool filled;            // the target is fill, held back, never read
    __m256i fill, fillOut;  // fillOut with the target's alpha forced
};

ORVANTO_AVX2 inline void MakeConsts(const ShadeConsts& c, VecConsts* k) {
    for (int ch = 0; ch < 4; ++ch) {
        k->diffuse[ch] = _mm256_set1_ps(c.diffuse[ch]);
        k->texMul[ch] = _mm256_set1_ps(c.texMul[ch]);
        k->texAdd[ch] = _mm256_set1_ps(c.texAdd[ch]);
    }
    k->srcK0 = _mm256_set1_ps(c.srcK0);
    k->srcK1 = _mm256_set1_ps(c.srcK1);
    k->dstK0 = _mm256_set1_ps(c.dstK0);
    k->dstK1 = _mm256_set1_ps(c.dstK1);
    k->inv255 = _mm256_set1_ps(kInv255);
    k->dstAlphaOr = _mm256_set1_epi32(static_cast<int>(c.dstAlphaOr));
    k->one = _mm256_set1_ps(1.0f);
    k->texIdentity = c.texIdentity;
    k->clearKeepsTarget = c.clearKeepsTarget;
    k->whiteColour = c.whiteColour;
    k->normalBlend = c.normalBlend;
    k->bounded = c.bounded;
    k->opaqueOverwrites = c.normalBlend && c.diffuse[3] == 1.0f;
    k->filled = c.fill;
    k->fill = _mm256_set1_epi32(static_cast<int>(c.fillValue));
    k->fillOut = _mm256_or_si256(k->fill, k->dstAlphaOr);
}

template <bool Blend>
ORVANTO_AVX2 inline __m256i Finish(const Ch& t, const VecConsts& k, __m256i dst) {
    Ch s;
    if (k.whiteColour) {
        for (int ch = 0; ch < 3; ++ch) s.c[ch] = t.c[ch];
        s.c[3] = _mm256_mul_ps(t.c[3], k.diffuse[3]);
    } else {
        for (int ch = 0; ch < 4; ++ch)
            s.c[ch] = k.texIdentity ? _mm256_mul_ps(t.c[ch], k.diffuse[ch])
                                    : _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(t.c[ch], k.texMul[ch]), k.texAdd[ch]),
                                                    k.diffuse[ch]);
    }
    Ch o;
    if (Blend) {
        __m256 sa = _mm256_mul_ps(s.c[3], k.inv255);
        __m256 fs, fd;
        if (k.normalBlend) {
            fs = sa;
            fd = _mm256_sub_ps(k.one, sa);
        } else {
            fs = _mm256_add_ps(k.srcK0, _mm256_mul_ps(k.srcK1, sa));
            fd = _mm256_add_ps(k.dstK0, _mm256_mul_ps(k.dstK1, sa));
        }
        Ch d = Unpack(dst);
        for (int ch = 0; ch < 4; ++ch) o.c[ch] = _mm256_add_ps(_mm256_mul_ps(s.c[ch], fs), _mm256_mul_ps(d.c[ch], fd));
    } else {
        o = s;
    }
    return _mm256_or_si256(k.bounded ? PackAs<false>(o) : PackAs<true>(o), k.dstAlphaOr);
}

ORVANTO_AVX2 inline Ch Lerp(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256 fx, __m256 fy) {
    Ch a = Unpack(p00), b = Unpack(p01), c = Unpack(p10), d = Unpack(p11), t;
    for (int ch = 0; ch < 4; ++ch) {
        __m256 top = _mm256_add_ps(a.c[ch], _mm256_mul_ps(_mm256_sub_ps(b.c[ch], a.c[ch]), fx));
        __m256 bot = _mm256_add_ps(c.c[ch], _mm256_mul_ps(_mm256_sub_ps(d.c[ch], c.c[ch]), fx));
        t.c[ch] = _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bot, top), fy));
    }
    return t;
}

ORVANTO_AVX2 inline void Floor8(__m256 x, __m256i* ints, __m256* frac) {
    __m256i t = _mm256_cvttps_epi32(x);
    __m256 over = _mm256_cmp_ps(_mm256_cvtepi32_ps(t), x, _CMP_GT_OQ);
    t = _mm256_add_epi32(t, _mm256_castps_si256(over));
    *ints = t;
    *frac = _mm256_sub_ps(x, _mm256_cvtepi32_ps(t));
}

ORVANTO_AVX2 inline __m256i Clamp8(__m256i i, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), last);
}

ORVANTO_AVX2 inline __m256i Gather(const u32* base, __m256i index, __m256i aor) {
    return _mm256_or_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4), aor);
}

// Texels index and index + 1 of each lane, as two registers in lane order.
// Plain 64-bit loads: on the processors we meet they beat gathers.
ORVANTO_AVX2 inline void GatherPairs(const u32* base, __m256i index, __m256i aor, __m256i* first, __m256i* second) {
    const long long* b = reinterpret_cast<const long long*>(base);
    __m256 lo = _mm256_castsi256_ps(_mm256_i32gather_epi64(b, _mm256_castsi256_si128(index), 4));
    __m256 hi = _mm256_castsi256_ps(_mm256_i32gather_epi64(b, _mm256_extracti128_si256(index, 1), 4));
    // Even words are the first texels, odd the second; lanes come out 0 1 4 5 2 3 6 7.
    __m256i a = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    __m256i c = _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    *first = _mm256_or_si256(_mm256_permute4x64_epi64(a, _MM_SHUFFLE(3, 1, 2, 0)), aor);
    *second = _mm256_or_si256(_mm256_permute4x64_epi64(c, _MM_SHUFFLE(3, 1, 2, 0)), aor);
}

ORVANTO_AVX2 inline __m256i Load(const u32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The four bilinear texels of eight pixels whose columns and rows are
// unclamped and fall inside eight columns and three rows of the texture: those
// texels loaded once and picked per lane. Without perspective the texel
// coordinates grow or shrink steadily along the lanes, so the first and last
// lanes bound them.
ORVANTO_AVX2 inline bool Window(const TexelSource& tex, __m256i iu, __m256i iv, __m256i aor, __m256i* p00, __m256i* p01,
                                __m256i* p10, __m256i* p11) {
    const int u0 = _mm256_cvtsi256_si32(iu), u7 = _mm256_extract_epi32(iu, 7);
    const int v0 = _mm256_cvtsi256_si32(iv), v7 = _mm256_extract_epi32(iv, 7);
    const int ulo = u0 < u7 ? u0 : u7, uhi = u0 < u7 ? u7 : u0;
    const int vlo = v0 < v7 ? v0 : v7, vhi = v0 < v7 ? v7 : v0;
    if (ulo < 0 || uhi - ulo > 6 || ulo + 7 > tex.width - 1) return false;
    if (vlo < 0 || vhi - vlo > 1 || vlo + 2 > tex.height - 1) return false;
    const u32* row = tex.texels + static_cast<iptr_t>(vlo) * tex.pitch + ulo;
    // A rotated draw walks the texture on a slant, and the rows after the
    // next few miss the cache where the hardware cannot guess them: fetch
    // the row the following target rows will reach.
    if (vlo + 4 < tex.height)
        _mm_prefetch(reinterpret_cast<const char*>(row + 4 * static_cast<iptr_t>(tex.pitch)), _MM_HINT_T0);
    const __m256i w0 = Load(row), w1 = Load(row + tex.pitch), w2 = Load(row + 2 * static_cast<iptr_t>(tex.pitch));
    const __m256i c0 = _mm256_sub_epi32(iu, _mm256_set1_epi32(ulo));
    const __m256i c1 = _mm256_add_epi32(c0, _mm256_set1_epi32(1));
    const __m256i next = _mm256_cmpgt_epi32(iv, _mm256_set1_epi32(vlo));  // lanes a row further down
    const __m256i w1c0 = _mm256_permutevar8x32_epi32(w1, c0), w1c1 = _mm256_permutevar8x32_epi32(w1, c1);
    *p00 = _mm256_or_si256(_mm256_blendv_epi8(_mm256_permutevar8x32_epi32(w0, c0), w1c0, next), aor);
    *p01 = _mm256_or_si256(_mm256_blendv_epi8(_mm256_permutevar8x32_epi32(w0, c1), w1c1, next), aor);
    *p10 = _mm256_or_si256(_mm256_blendv_epi8(w1c0, _mm256_permutevar8x32_epi32(w2, c0), next), aor);
    *p11 = _mm256_or_si256(_mm256_blendv_epi8(w1c1, _mm256_permutevar8x32_epi32(w2, c1), next), aor);
    return true;
}

ORVANTO_AVX2 inline void Store(u32* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// All eight (combined) texels have alpha 0.
ORVANTO_AVX2 inline bool AllClear(__m256i texels) {
    return _mm256_testz_si256(texels, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// All eight (and-combined) texels have alpha 255.
ORVANTO_AVX2 inline bool AllOpaque(__m256i texels) {
    return _mm256_testc_si256(texels, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// What shading clear texels gives: the target unchanged (alpha forced where it has none).
// Target pixels with the alpha bits `dor` forced; pixels that have them
// already are not written again, which spares the cache line a write-back.
ORVANTO_AVX2 inline void KeepWithAlpha(u32* d, __m256i dor) {
    __m256i v = Load(d);
    if (!_mm256_testc_si256(v, dor)) Store(d, _mm256_or_si256(v, dor));
}
ORVANTO_AVX2 inline void Keep(u32* d, const VecConsts& k) {
    if (k.filled)
        Store(d, k.fillOut);
    else
        KeepWithAlpha(d, k.dstAlphaOr);
}

// The target pixels a blend reads.
ORVANTO_AVX2 inline __m256i Target(const u32* d, const VecConsts& k) { return k.filled ? k.fill : Load(d); }

// Runs body over count pixels eight at a time; the last partial group goes
// through a small buffer so that nothing past the row is read or written.
template <typename Body>
ORVANTO_AVX2 inline void ForGroups(u32* dst, int count, Body body) {
    int base = 0;
    for (; base + 8 <= count; base += 8) body(base, dst + base);
    if (base < count) {
        alignas(32) u32 tail[8] = {};
        int n = count - base;
        for (int i = 0; i < n; ++i) tail[i] = dst[base + i];
        body(base, tail);
        for (int i = 0; i < n; ++i) dst[base + i] = tail[i];
    }
}

template <bool Persp, bool Linear, bool Blend>
ORVANTO_AVX2 void SpanAvx2(const TexelSource& tex, const ShadeConsts& c, const SpanCoords& s, u32* dst, int count) {
    VecConsts k;
    MakeConsts(c, &k);
    const __m256 u0 = _mm256_set1_ps(s.u0), v0 = _mm256_set1_ps(s.v0), q0 = _mm256_set1_ps(s.q0);
    const __m256 du = _mm256_set1_ps(s.du), dv = _mm256_set1_ps(s.dv), dq = _mm256_set1_ps(s.dq);
    const __m256 lo = _mm256_set1_ps(-1.0f);
    const __m256 hiU = _mm256_set1_ps(static_cast<float>(tex.width));
    const __m256 hiV = _mm256_set1_ps(static_cast<float>(tex.height));
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lastX = _mm256_set1_epi32(tex.width - 1), lastY = _mm256_set1_epi32(tex.height - 1);
    const __m256i one = _mm256_set1_epi32(1), pitch = _mm256_set1_epi32(tex.pitch);
    const __m256i aor = _mm256_set1_epi32(static_cast<int>(tex.alphaOr));
    const __m256i zeroI = _mm256_setzero_si256(), lastPair = _mm256_set1_epi32(tex.width - 2);
    ForGroups(dst, count, [&](int base, u32* d) ORVANTO_AVX2 {
        __m256 kf = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(base), lanes));
        __m256 u = _mm256_add_ps(u0, _mm256_mul_ps(kf, du));
        __m256 v = _mm256_add_ps(v0, _mm256_mul_ps(kf, dv));
        if (Persp) {
            __m256 q = _mm256_add_ps(q0, _mm256_mul_ps(kf, dq));
            u = _mm256_div_ps(u, q);
            v = _mm256_div_ps(v, q);
        }
        if (Linear) {
            u = _mm256_sub_ps(u, half);
            v = _mm256_sub_ps(v, half);
        }
        u = _mm256_min_ps(_mm256_max_ps(u, lo), hiU);
        v = _mm256_min_ps(_mm256_max_ps(v, lo), hiV);
        __m256i iu, iv;
        __m256 fu, fv;
        Floor8(u, &iu, &fu);
        Floor8(v, &iv, &fv);
        Ch t;
        if (Linear) {
            __m256i r0 = _mm256_mullo_epi32(Clamp8(iv, lastY), pitch);
            __m256i r1 = _mm256_mullo_epi32(Clamp8(_mm256_add_epi32(iv, one), lastY), pitch);
            __m256i p00, p01, p10, p11;
            const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(zeroI, iu), _mm256_cmpgt_epi32(iu, lastPair));
            if (!Persp && Window(tex, iu, iv, aor, &p00, &p01, &p10, &p11)) {
                // All four from three rows of eight texels.
            } else if (_mm256_testz_si256(outside, outside)) {
                // Both columns inside the texture in every lane: each pair of
                // neighbours is one 64-bit load, half the gathers.
                GatherPairs(tex.texels, _mm256_add_epi32(r0, iu), aor, &p00, &p01);
                GatherPairs(tex.texels, _mm256_add_epi32(r1, iu), aor, &p10, &p11);
            } else {
                __m256i x0 = Clamp8(iu, lastX), x1 = Clamp8(_mm256_add_epi32(iu, one), lastX);
                p00 = Gather(tex.texels, _mm256_add_epi32(r0, x0), aor);
                p01 = Gather(tex.texels, _mm256_add_epi32(r0, x1), aor);
                p10 = Gather(tex.texels, _mm256_add_epi32(r1, x0), aor);
                p11 = Gather(tex.texels, _mm256_add_epi32(r1, x1), aor);
            }
            if (Blend && k.clearKeepsTarget &&
                AllClear(_mm256_or_si256(_mm256_or_si256(p00, p01), _mm256_or_si256(p10, p11)))) {
                Keep(d, k);
                return;
            }
            t = Lerp(p00, p01, p10, p11, fu, fv);
            if (Blend && k.opaqueOverwrites &&
                AllOpaque(_mm256_and_si256(_mm256_and_si256(p00, p01), _mm256_and_si256(p10, p11)))) {
                Store(d, Finish<false>(t, k, _mm256_setzero_si256()));
                return;
            }
        } else {
            __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(Clamp8(iv, lastY), pitch), Clamp8(iu, lastX));
            __m256i p = Gather(tex.texels, idx, aor);
            if (Blend && k.clearKeepsTarget && AllClear(p)) {
                Keep(d, k);
                return;
            }
            t = Unpack(p);
        }
        Store(d, Finish<Blend>(t, k, Target(d, k)));
    });
}

template <bool Blend>
ORVANTO_AVX2 void SeparableAvx2(const TexelSource& tex, const ShadeConsts& c, const ColumnTable& cols,
                                const AxisSample& row, u32* dst, int count) {
    VecConsts k;
    MakeConsts(c, &k);
    const u32* r0 = tex.texels + static_cast<iptr_t>(row.i0) * tex.pitch;
    const u32* r1 = tex.texels + static_cast<iptr_t>(row.i1) * tex.pitch;
    const __m256 fy = _mm256_set1_ps(row.f);
    const __m256i aor = _mm256_set1_epi32(static_cast<int>(tex.alphaOr));
    ForGroups(dst, count, [&](int base, u32* d) ORVANTO_AVX2 {
        __m256i x0, x1;
        __m256 fx;
        if (base + 8 <= count) {
            x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols.i0 + base));
            x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols.i1 + base));
            fx = _mm256_loadu_ps(cols.f + base);
        } else {
            alignas(32) i32 a[8], b[8];
            alignas(32) float f[8];
            for (int i = 0; i < 8; ++i) {
                int m = base + i < count ? base + i : base;
                a[i] = cols.i0[m];
                b[i] = cols.i1[m];
                f[i] = cols.f[m];
            }
            x0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
            x1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(b));
            fx = _mm256_load_ps(f);
        }
        __m256i p00 = Gather(r0, x0, aor), p01 = Gather(r0, x1, aor), p10 = Gather(r1, x0, aor),
                p11 = Gather(r1, x1, aor);
        if (Blend && k.clearKeepsTarget &&
            AllClear(_mm256_or_si256(_mm256_or_si256(p00, p01), _mm256_or_si256(p10, p11)))) {
            Keep(d, k);
            return;
        }
        if (Blend && k.opaqueOverwrites &&
            AllOpaque(_mm256_and_si256(_mm256_and_si256(p00, p01), _mm256_and_si256(p10, p11)))) {
            Store(d, Finish<false>(Lerp(p00, p01, p10, p11, fx, fy), k, _mm256_setzero_si256()));
            return;
        }
        Store(d, Finish<Blend>(Lerp(p00, p01, p10, p11, fx, fy), k, Target(d, k)));
    });
}

template <bool Blend>
ORVANTO_AVX2 void UnscaledAvx2(const u32* src, u32 texAlphaOr, const ShadeConsts& c, u32* dst, int count) {
    VecConsts k;
    MakeConsts(c, &k);
    const __m256i aor = _mm256_set1_epi32(static_cast<int>(texAlphaOr));
    ForGroups(dst, count, [&](int base, u32* d) ORVANTO_AVX2 {
        __m256i sv;
        if (base + 8 <= count) {
            sv = Load(src + base);
        } else {
            alignas(32) u32 tail[8] = {};
            for (int i = 0; base + i < count; ++i) tail[i] = src[base + i];
            sv = Load(tail);
        }
        Store(d, Finish<Blend>(Unpack(_mm256_or_si256(sv, aor)), k, Target(d, k)));
    });
}

// x / 255 rounded for 16-bit lanes up to 65025: (x + 128) * 257 >> 16 is the
// same as the scalar Div255 for every such x.
ORVANTO_AVX2 inline __m256i Div255x16(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Eight texels blended at the constant weights of a fade (ca over cinv), their
// alpha replaced by the fade's: texels without alpha, or all opaque.
ORVANTO_AVX2 inline __m256i FadeConstant(__m256i texels, __m256i d, __m256i ca, __m256i cinv, __m256i caAlpha,
                                         __m256i dor) {
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), zero = _mm256_setzero_si256();
    const __m256i s = _mm256_or_si256(_mm256_andnot_si256(amask, texels), caAlpha);
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    const __m256i xlo = _mm256_add_epi16(_mm256_mullo_epi16(slo, ca), _mm256_mullo_epi16(dlo, cinv));
    const __m256i xhi = _mm256_add_epi16(_mm256_mullo_epi16(shi, ca), _mm256_mullo_epi16(dhi, cinv));
    return _mm256_or_si256(_mm256_packus_epi16(Div255x16(xlo), Div255x16(xhi)), dor);
}

// Eight texels `s` (alpha bits set where the texture has none) blended onto
// target pixels `d`, alpha first faded by `fade` (words of its lanes) when
// `faded`: the exact result for every alpha, 0 and 255 included.
ORVANTO_AVX2 inline __m256i Mix(__m256i s, __m256i d, bool faded, __m256i fade, __m256i dor) {
    const __m256i zero = _mm256_setzero_si256(), amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Moves each pixel's alpha word to all four of its words.
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                                            7, 14, 15, 14, 15, 14, 15, 14, 15);
    if (faded) {
        // The faded alpha once per pixel, in the low word of its lane (the
        // high word stays 0), put back in place of the texel's.
        __m256i af = Div255x16(_mm256_mullo_epi16(_mm256_srli_epi32(s, 24), fade));
        s = _mm256_or_si256(_mm256_andnot_si256(amask, s), _mm256_slli_epi32(af, 24));
    }
    __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    __m256i alo = _mm256_shuffle_epi8(slo, spread), ahi = _mm256_shuffle_epi8(shi, spread);
    // s a + d (255 - a) as 255 d + (s - d) a: one multiply, and the same
    // sum, which lies in 0..65025, modulo 2^16.
    __m256i xlo = _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(dlo, 8), dlo),
                                   _mm256_mullo_epi16(_mm256_sub_epi16(slo, dlo), alo));
    __m256i xhi = _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(dhi, 8), dhi),
                                   _mm256_mullo_epi16(_mm256_sub_epi16(shi, dhi), ahi));
    return _mm256_or_si256(_mm256_packus_epi16(Div255x16(xlo), Div255x16(xhi)), dor);
}

// With Ahead, the next row's source lines are asked for as this row's are
// read; with AheadDst the next row's target lines too (the hardware does not
// follow a row of a character into the next one; cold frames took a fifth
// less, measured).
template <bool Ahead, bool AheadDst>
ORVANTO_AVX2 void BlendRowsAvx2(const u32* src0, iptr_t srcPitch, u32 texAlphaOr, u32 alpha, u32* dst0, iptr_t dstPitch,
                                int count, int rows, u32 dstAlphaOr, const u32* fill) {
    // Under a held-back fill the target is that colour, never read, and
    // clear texels write it.
    const bool filled = fill != nullptr;
    const __m256i fillv = _mm256_set1_epi32(static_cast<int>(filled ? *fill : 0u));
    const __m256i fillOut = _mm256_or_si256(fillv, _mm256_set1_epi32(static_cast<int>(dstAlphaOr)));
    const __m256i aor = _mm256_set1_epi32(static_cast<int>(texAlphaOr));
    const __m256i dor = _mm256_set1_epi32(static_cast<int>(dstAlphaOr));
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i fade = _mm256_set1_epi32(static_cast<int>(alpha));
    const bool faded = alpha != 255;
    // A fade of a texture without alpha: every pixel's a is the same, so
    // the weights are constants (a crossfade's whole second picture).
    const u32 constA = Div255(255 * alpha);
    const __m256i ca = _mm256_set1_epi16(static_cast<i16>(constA));
    const __m256i cinv = _mm256_set1_epi16(static_cast<i16>(255 - constA));
    const __m256i caAlpha = _mm256_set1_epi32(static_cast<int>(constA << 24));
    for (int y = 0; y < rows; ++y) {
        const u32* src = src0 + y * srcPitch;
        u32* dst = dst0 + y * dstPitch;
        const u32* next = src + srcPitch;
        const u32* nextDst = dst + dstPitch;
        const bool ahead = Ahead && y + 1 < rows;
        const bool aheadDst = AheadDst && y + 1 < rows;
        int k = 0;
        if (faded && texAlphaOr) {
            for (; k + 8 <= count; k += 8) {
                if ((k & 15) == 0) {
                    if (ahead) PrefetchLine(next + k);
                    if (aheadDst) PrefetchLine(nextDst + k);
                }
                Store(dst + k, FadeConstant(Load(src + k), filled ? fillv : Load(dst + k), ca, cinv, caAlpha, dor));
            }
        }
        for (; k + 8 <= count; k += 8) {
            if ((k & 15) == 0) {
                if (ahead) PrefetchLine(next + k);
                if (aheadDst) PrefetchLine(nextDst + k);
            }
            // Long runs of opaque or clear texels are decided 32 at a time.
            if ((k & 31) == 0 && k + 32 <= count) {
                if (ahead) PrefetchLine(next + k + 16);
                if (aheadDst) PrefetchLine(nextDst + k + 16);
                __m256i s0 = Load(src + k), s1 = Load(src + k + 8), s2 = Load(src + k + 16), s3 = Load(src + k + 24);
                __m256i all = _mm256_and_si256(_mm256_and_si256(s0, s1), _mm256_and_si256(s2, s3));
                __m256i any = _mm256_or_si256(_mm256_or_si256(s0, s1), _mm256_or_si256(s2, s3));
                all = _mm256_or_si256(all, aor);
                any = _mm256_or_si256(any, aor);
                if (!faded && AllOpaque(all)) {
                    Store(dst + k, _mm256_or_si256(_mm256_or_si256(s0, aor), dor));
                    Store(dst + k + 8, _mm256_or_si256(_mm256_or_si256(s1, aor), dor));
                    Store(dst + k + 16, _mm256_or_si256(_mm256_or_si256(s2, aor), dor));
                    Store(dst + k + 24, _mm256_or_si256(_mm256_or_si256(s3, aor), dor));
                    k += 24;
                    continue;
                }
                if (_mm256_testz_si256(any, amask)) {
                    if (filled)
                        for (int j = 0; j < 32; j += 8) Store(dst + k + j, fillOut);
                    else if (dstAlphaOr)
                        for (int j = 0; j < 32; j += 8) KeepWithAlpha(dst + k + j, dor);
                    k += 24;
                    continue;
                }
            }
            __m256i s = _mm256_or_si256(Load(src + k), aor);
            if (!faded && AllOpaque(s)) {
                Store(dst + k, _mm256_or_si256(s, dor));
                continue;
            }
            if (AllClear(s)) {
                if (filled)
                    Store(dst + k, fillOut);
                else if (dstAlphaOr)
                    KeepWithAlpha(dst + k, dor);
                continue;
            }
            if (faded && AllOpaque(s)) {
                // Opaque texels (a scene target's) weigh as a texture without alpha.
                Store(dst + k, FadeConstant(s, filled ? fillv : Load(dst + k), ca, cinv, caAlpha, dor));
                continue;
            }
            Store(dst + k, Mix(s, filled ? fillv : Load(dst + k), faded, fade, dor));
        }
        if (k < count) {
            // The last few pixels as one group, the lanes past the row masked
            // off: a padded copy and a call for them took a thirteenth of the
            // warm stage frame (measured).
            const __m256i lanes =
                _mm256_cmpgt_epi32(_mm256_set1_epi32(count - k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            int* at = reinterpret_cast<int*>(dst + k);
            const __m256i s = _mm256_or_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(src + k), lanes), aor);
            _mm256_maskstore_epi32(at, lanes,
                                   Mix(s, filled ? fillv : _mm256_maskload_epi32(at, lanes), faded, fade, dor));
        }
    }
}

ORVANTO_AVX2 void BlendRowAvx2(const u32* src, iptr_t srcPitch, u32 texAlphaOr, u32 alpha, u32* dst, iptr_t dstPitch,
                               int count, int rows, u32 dstAlphaOr, const u32* fill) {
    const bool dstApart = RowsApart(dstPitch, count);
    if (RowsApart(srcPitch, count)) {
        if (dstApart)
            BlendRowsAvx2<true, true>(src, srcPitch, texAlphaOr, alpha, dst, dstPitch, count, rows, dstAlphaOr, fill);
        else
            BlendRowsAvx2<true, false>(src, srcPitch, texAlphaOr, alpha, dst, dstPitch, count, rows, dstAlphaOr, fill);
    } else if (dstApart) {
        BlendRowsAvx2<false, true>(src, srcPitch, texAlphaOr, alpha, dst, dstPitch, count, rows, dstAlphaOr, fill);
    } else {
        BlendRowsAvx2<false, false>(src, srcPitch, texAlphaOr, alpha, dst, dstPitch, count, rows, dstAlphaOr, fill);
    }
}

// Two lines read before any of them is written: the scene capture took half
// the time it took four pixels at a time, a store after each load (measured).
ORVANTO_AVX2 u32 CopyRowAvx2(const u32* src, u32* dst, int count, u32 alphaOr, const u32* nextS, const u32* nextD) {
    const __m256i orv = _mm256_set1_epi32(static_cast<int>(alphaOr));
    __m256i andv = _mm256_set1_epi32(-1);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        for (int j = 0; j < 32; j += kLinePixels) {
            if (nextS) PrefetchLine(nextS + i + j);
            if (nextD) __builtin_prefetch(nextD + i + j, 1);
        }
        const __m256i a = Load(src + i), b = Load(src + i + 8), c = Load(src + i + 16), d = Load(src + i + 24);
        andv = _mm256_and_si256(andv, _mm256_and_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, d)));
        Store(dst + i, _mm256_or_si256(a, orv));
        Store(dst + i + 8, _mm256_or_si256(b, orv));
        Store(dst + i + 16, _mm256_or_si256(c, orv));
        Store(dst + i + 24, _mm256_or_si256(d, orv));
    }
    for (; i + 8 <= count; i += 8) {
        const __m256i a = Load(src + i);
        andv = _mm256_and_si256(andv, a);
        Store(dst + i, _mm256_or_si256(a, orv));
    }
    alignas(32) u32 lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), andv);
    u32 all = 0xFFFFFFFFu;
    for (u32 lane : lanes) all &= lane;
    for (; i < count; ++i) {
        all &= src[i];
        dst[i] = src[i] | alphaOr;
    }
    return all;
}

Kernels MakeAvx2() {
    Kernels k;
    k.span[0][0][0] = SpanAvx2<false, false, false>;
    k.span[0][0][1] = SpanAvx2<false, false, true>;
    k.span[0][1][0] = SpanAvx2<false, true, false>;
    k.span[0][1][1] = SpanAvx2<false, true, true>;
    k.span[1][0][0] = SpanAvx2<true, false, false>;
    k.span[1][0][1] = SpanAvx2<true, false, true>;
    k.span[1][1][0] = SpanAvx2<true, true, false>;
    k.span[1][1][1] = SpanAvx2<true, true, true>;
    k.separable[0] = SeparableAvx2<false>;
    k.separable[1] = SeparableAvx2<true>;
    k.unscaled[0] = UnscaledAvx2<false>;
    k.unscaled[1] = UnscaledAvx2<true>;
    k.blendRow = BlendRowAvx2;
    k.copyRow = CopyRowAvx2;
    return k;
}

}  // namespace

const Kernels* Avx2Kernels() {
    static const bool supported = __builtin_cpu_supports("avx2");
    if (!supported) return nullptr;
    static const Kernels k = MakeAvx2();
    return &k;
}

}  // namespace host::gpu::raster

#else

namespace host::gpu::raster {
const Kernels* Avx2Kernels() { return nullptr; }
}  // namespace host::gpu::raster

#endif
