// SSE2 kernels: four pixels at a time, one channel per register. Per pixel and
// channel the same arithmetic, in the same order, as raster_shade.h.
#include "host/gpu/detail/raster_kernels.h"
#include "host/gpu/detail/raster_shade.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace host::gpu::raster {
namespace {

// Lane i of each register belongs to pixel i, so one instruction handles the same channel of four
// pixels.
struct Ch {
    __m128 c[4];  // B, G, R, A
};

// The top byte needs no mask because the logical shift brings in zeros. Byte values are exact as
// floats, so nothing is rounded here.
inline Ch Unpack(__m128i v) {
    const __m128i m = _mm_set1_epi32(0xFF);
    Ch r;
    r.c[0] = _mm_cvtepi32_ps(_mm_and_si128(v, m));
    r.c[1] = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8), m));
    r.c[2] = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 16), m));
    r.c[3] = _mm_cvtepi32_ps(_mm_srli_epi32(v, 24));
    return r;
}

// Clamp may be false only if each channel already rounds to 0..255. The channels are merged with
// OR, so a blue value of 256 would set the lowest bit of green, and a negative one would set bits
// in the channels above it.
template <bool Clamp>
inline __m128i PackAs(const Ch& o) {
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
    __m128i r = _mm_setzero_si128();
    for (int ch = 0; ch < 4; ++ch) {
        // Operand order matters for NaN: _mm_max_ps returns its second operand, so a NaN becomes
        // 0.
        __m128 v = Clamp ? _mm_min_ps(_mm_max_ps(o.c[ch], zero), top) : o.c[ch];
        // The conversion uses the current rounding mode, by default nearest with ties to even, so
        // 2.5 packs as 2 and 3.5 as 4.
        r = _mm_or_si128(r, _mm_slli_epi32(_mm_cvtps_epi32(v), 8 * ch));
    }
    return r;
}

// Holds the shading constants spread across four lanes. Each kernel call builds it once before its
// pixel loop, so the groups do not repeat the broadcasts.
struct VecConsts {
    __m128 diffuse[4], texMul[4], texAdd[4];
    __m128 srcK0, srcK1, dstK0, dstK1, inv255, one;
    __m128i dstAlphaOr;
    bool texIdentity, clearKeepsTarget, whiteColour, normalBlend, bounded;

    explicit VecConsts(const ShadeConsts& c) {
        for (int ch = 0; ch < 4; ++ch) {
            diffuse[ch] = _mm_set1_ps(c.diffuse[ch]);
            texMul[ch] = _mm_set1_ps(c.texMul[ch]);
            texAdd[ch] = _mm_set1_ps(c.texAdd[ch]);
        }
        srcK0 = _mm_set1_ps(c.srcK0);
        srcK1 = _mm_set1_ps(c.srcK1);
        dstK0 = _mm_set1_ps(c.dstK0);
        dstK1 = _mm_set1_ps(c.dstK1);
        inv255 = _mm_set1_ps(kInv255);
        dstAlphaOr = _mm_set1_epi32(static_cast<int>(c.dstAlphaOr));
        one = _mm_set1_ps(1.0f);
        texIdentity = c.texIdentity;
        clearKeepsTarget = c.clearKeepsTarget;
        whiteColour = c.whiteColour;
        normalBlend = c.normalBlend;
        bounded = c.bounded;
    }
};

// Scales the texel by the diffuse colour, blends it with dst if asked, then packs and forces the
// target alpha bits. dst is ignored when Blend is false.
template <bool Blend>
inline __m128i Finish(const Ch& t, const VecConsts& k, __m128i dst) {
    Ch s;
    // This path skips texMul and texAdd as well as the colour multiply. The flag may therefore be
    // set only where those steps would leave the texel unchanged; diffuse alpha still applies.
    if (k.whiteColour) {
        for (int ch = 0; ch < 3; ++ch) s.c[ch] = t.c[ch];
        s.c[3] = _mm_mul_ps(t.c[3], k.diffuse[3]);
    } else {
        for (int ch = 0; ch < 4; ++ch)
            s.c[ch] = k.texIdentity
                          ? _mm_mul_ps(t.c[ch], k.diffuse[ch])
                          : _mm_mul_ps(_mm_add_ps(_mm_mul_ps(t.c[ch], k.texMul[ch]), k.texAdd[ch]), k.diffuse[ch]);
    }
    Ch o;
    if (Blend) {
        __m128 sa = _mm_mul_ps(s.c[3], k.inv255);
        __m128 fs, fd;
        // The shortcut equals the general form with srcK0 = 0, srcK1 = 1, dstK0 = 1 and dstK1 =
        // -1. For source alpha 51, sa is about 0.2, so source 200 over target 100 gives 40 + 80 =
        // 120.
        if (k.normalBlend) {
            fs = sa;
            fd = _mm_sub_ps(k.one, sa);
        } else {
            fs = _mm_add_ps(k.srcK0, _mm_mul_ps(k.srcK1, sa));
            fd = _mm_add_ps(k.dstK0, _mm_mul_ps(k.dstK1, sa));
        }
        Ch d = Unpack(dst);
        for (int ch = 0; ch < 4; ++ch) o.c[ch] = _mm_add_ps(_mm_mul_ps(s.c[ch], fs), _mm_mul_ps(d.c[ch], fd));
    } else {
        o = s;
    }
    // The alpha bits are ORed in after packing, so they override whatever alpha the blend produced
    // in those bits.
    return _mm_or_si128(k.bounded ? PackAs<false>(o) : PackAs<true>(o), k.dstAlphaOr);
}

// Blends along x in both rows, then along y. Corners 10, 20 over 30, 50 with fx = 0.5 and fy =
// 0.25 give 15 and 40, then 21.25. Regrouping the operations could change the rounding and break
// the match with the scalar kernels.
inline Ch Lerp(__m128i p00, __m128i p01, __m128i p10, __m128i p11, __m128 fx, __m128 fy) {
    Ch a = Unpack(p00), b = Unpack(p01), c = Unpack(p10), d = Unpack(p11), t;
    for (int ch = 0; ch < 4; ++ch) {
        __m128 top = _mm_add_ps(a.c[ch], _mm_mul_ps(_mm_sub_ps(b.c[ch], a.c[ch]), fx));
        __m128 bot = _mm_add_ps(c.c[ch], _mm_mul_ps(_mm_sub_ps(d.c[ch], c.c[ch]), fx));
        t.c[ch] = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bot, top), fy));
    }
    return t;
}

// floor(x) as integers and x - floor(x).
inline void Floor4(__m128 x, __m128i* ints, __m128* frac) {
    // Truncation goes toward zero, which is one too high for negative fractions. The compare mask
    // is all ones, or -1 as an integer, so adding it corrects those lanes: -0.25 truncates to 0,
    // becomes -1, and leaves a fraction of 0.75. The input must fit in a 32-bit integer.
    __m128i t = _mm_cvttps_epi32(x);
    __m128 over = _mm_cmpgt_ps(_mm_cvtepi32_ps(t), x);
    t = _mm_add_epi32(t, _mm_castps_si128(over));
    *ints = t;
    *frac = _mm_sub_ps(x, _mm_cvtepi32_ps(t));
}

// Repeats the edge texel for indices outside the texture. The size must be at least 1, or the
// result is not a valid index.
inline i32 Clamp(i32 i, i32 size) { return i < 0 ? 0 : (i > size - 1 ? size - 1 : i); }

// Runs body(dst vector pointer) over count pixels four at a time; the last
// partial group goes through a small buffer so that nothing past the row is
// read or written.
template <typename Body>
inline void ForGroups(u32* dst, int count, Body body) {
    // The body must read and write its target through the pointer it is given, not through dst,
    // because the last group lives in the buffer. It also has to guard its own source reads, since
    // it still works on four lanes there.
    int base = 0;
    for (; base + 4 <= count; base += 4) body(base, dst + base);
    // With count = 6 the first call covers pixels 0 to 3. The second gets base 4 and a buffer
    // holding pixels 4 and 5, and its last two lanes are discarded.
    if (base < count) {
        alignas(16) u32 tail[4] = {};
        int n = count - base;
        for (int i = 0; i < n; ++i) tail[i] = dst[base + i];
        body(base, tail);
        for (int i = 0; i < n; ++i) dst[base + i] = tail[i];
    }
}

// Unaligned access, because a row may start at any pixel.
inline __m128i Load(const u32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(u32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// All four (combined) texels have alpha 0.
inline bool AllClear(__m128i texels) {
    // Callers can OR several texel sets together first, so one test covers the sixteen texels of
    // four bilinear pixels.
    __m128i a = _mm_and_si128(texels, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF;
}

// What shading clear texels gives: the target unchanged (alpha forced where it has none).
inline void Keep(u32* d, const VecConsts& k) { Store(d, _mm_or_si128(Load(d), k.dstAlphaOr)); }

// Coordinates are computed four at a time, but texels are fetched one by one because SSE2 has no
// gather instruction.
template <bool Persp, bool Linear, bool Blend>
void SpanSse2(const TexelSource& tex, const ShadeConsts& c, const SpanCoords& s, u32* dst, int count) {
    WriteHeldBackFill(c, dst, count);
    const VecConsts k(c);
    const __m128 u0 = _mm_set1_ps(s.u0), v0 = _mm_set1_ps(s.v0), q0 = _mm_set1_ps(s.q0);
    const __m128 du = _mm_set1_ps(s.du), dv = _mm_set1_ps(s.dv), dq = _mm_set1_ps(s.dq);
    // These limits sit just outside the texture, so the edge pixels come out as they would without
    // them. For width 64, a coordinate of 1000 becomes 64 and both filter columns clamp to 63; at
    // -1 both clamp to 0, so the fraction has no effect.
    const __m128 lo = _mm_set1_ps(-1.0f);
    const __m128 hiU = _mm_set1_ps(static_cast<float>(tex.width));
    const __m128 hiV = _mm_set1_ps(static_cast<float>(tex.height));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const u32 aor = tex.alphaOr;
    ForGroups(dst, count, [&](int base, u32* d) {
        __m128 kf = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(base), lanes));
        __m128 u = _mm_add_ps(u0, _mm_mul_ps(kf, du));
        __m128 v = _mm_add_ps(v0, _mm_mul_ps(kf, dv));
        if (Persp) {
            __m128 q = _mm_add_ps(q0, _mm_mul_ps(kf, dq));
            u = _mm_div_ps(u, q);
            v = _mm_div_ps(v, q);
        }
        if (Linear) {
            // Texel centres lie at n + 0.5, so u = 3.0 becomes 2.5 and mixes texels 2 and 3
            // equally. Point sampling takes the floor without this shift.
            u = _mm_sub_ps(u, half);
            v = _mm_sub_ps(v, half);
        }
        // Has to come before Floor4, whose integer conversion cannot represent very large values.
        // A NaN, such as 0 / 0 from the perspective divide, turns into -1 here because _mm_max_ps
        // returns its second operand.
        u = _mm_min_ps(_mm_max_ps(u, lo), hiU);
        v = _mm_min_ps(_mm_max_ps(v, lo), hiV);
        __m128i iu, iv;
        __m128 fu, fv;
        Floor4(u, &iu, &fu);
        Floor4(v, &iv, &fv);
        alignas(16) i32 ix[4], iy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ix), iu);
        _mm_store_si128(reinterpret_cast<__m128i*>(iy), iv);
        Ch t;
        if (Linear) {
            alignas(16) u32 p[4][4];
            for (int i = 0; i < 4; ++i) {
                // The neighbour is clamped after adding one, so at the last column both indices
                // are width - 1. Lanes past count in a partial group are sampled too, and the
                // clamp keeps those reads inside the texture.
                i32 x0 = Clamp(ix[i], tex.width), x1 = Clamp(ix[i] + 1, tex.width);
                const u32* r0 = tex.texels + static_cast<iptr_t>(Clamp(iy[i], tex.height)) * tex.pitch;
                const u32* r1 = tex.texels + static_cast<iptr_t>(Clamp(iy[i] + 1, tex.height)) * tex.pitch;
                p[0][i] = r0[x0] | aor;
                p[1][i] = r0[x1] | aor;
                p[2][i] = r1[x0] | aor;
                p[3][i] = r1[x1] | aor;
            }
            __m128i p00 = Load(p[0]), p01 = Load(p[1]), p10 = Load(p[2]), p11 = Load(p[3]);
            // Skips filtering and shading only if none of the sixteen texels has any alpha. One
            // visible texel sends the whole group down the normal path, which handles clear pixels
            // as well.
            if (Blend && k.clearKeepsTarget && AllClear(_mm_or_si128(_mm_or_si128(p00, p01), _mm_or_si128(p10, p11)))) {
                Keep(d, k);
                return;
            }
            t = Lerp(p00, p01, p10, p11, fu, fv);
        } else {
            alignas(16) u32 p[4];
            for (int i = 0; i < 4; ++i)
                p[i] = tex.texels[static_cast<iptr_t>(Clamp(iy[i], tex.height)) * tex.pitch + Clamp(ix[i], tex.width)] |
                       aor;
            if (Blend && k.clearKeepsTarget && AllClear(Load(p))) {
                Keep(d, k);
                return;
            }
            t = Unpack(Load(p));
        }
        Store(d, Finish<Blend>(t, k, Load(d)));
    });
}

// Works like SpanSse2 from the fetch onward, but takes its indices and weights from the column
// table and the fixed row, so it needs neither Floor4 nor Clamp.
template <bool Blend>
void SeparableSse2(const TexelSource& tex, const ShadeConsts& c, const ColumnTable& cols, const AxisSample& row,
                   u32* dst, int count) {
    WriteHeldBackFill(c, dst, count);
    const VecConsts k(c);
    const u32* r0 = tex.texels + static_cast<iptr_t>(row.i0) * tex.pitch;
    const u32* r1 = tex.texels + static_cast<iptr_t>(row.i1) * tex.pitch;
    const __m128 fy = _mm_set1_ps(row.f);
    const u32 aor = tex.alphaOr;
    ForGroups(dst, count, [&](int base, u32* d) {
        alignas(16) u32 p[4][4];
        alignas(16) float fx[4] = {};
        for (int i = 0; i < 4; ++i) {
            // Lanes past the row reuse column base, so the table is not read beyond count. For
            // count = 6 and base = 4 the lanes use columns 4, 5, 4, 4. Repeating a real column
            // also keeps the spare lanes from defeating the clear test below.
            int m = base + i < count ? base + i : base;
            i32 x0 = cols.i0[m], x1 = cols.i1[m];
            p[0][i] = r0[x0] | aor;
            p[1][i] = r0[x1] | aor;
            p[2][i] = r1[x0] | aor;
            p[3][i] = r1[x1] | aor;
            fx[i] = cols.f[m];
        }
        __m128i p00 = Load(p[0]), p01 = Load(p[1]), p10 = Load(p[2]), p11 = Load(p[3]);
        if (Blend && k.clearKeepsTarget && AllClear(_mm_or_si128(_mm_or_si128(p00, p01), _mm_or_si128(p10, p11)))) {
            Keep(d, k);
            return;
        }
        Store(d, Finish<Blend>(Lerp(p00, p01, p10, p11, _mm_load_ps(fx), fy), k, Load(d)));
    });
}

template <bool Blend>
void UnscaledSse2(const u32* src, u32 texAlphaOr, const ShadeConsts& c, u32* dst, int count) {
    WriteHeldBackFill(c, dst, count);
    const VecConsts k(c);
    const __m128i aor = _mm_set1_epi32(static_cast<int>(texAlphaOr));
    ForGroups(dst, count, [&](int base, u32* d) {
        __m128i sv;
        // ForGroups buffers only the target, so a partial group must gather its source here. A
        // full load at base 4 with count 6 would read two texels past the row.
        if (base + 4 <= count) {
            sv = Load(src + base);
        } else {
            alignas(16) u32 tail[4] = {};
            for (int i = 0; base + i < count; ++i) tail[i] = src[base + i];
            sv = Load(tail);
        }
        Store(d, Finish<Blend>(Unpack(_mm_or_si128(sv, aor)), k, Load(d)));
    });
}

// x / 255 rounded for 16-bit lanes up to 65025: (x + 128) * 257 >> 16 is the
// same as the scalar Div255 for every such x.
inline __m128i Div255x8(__m128i x) {
    // The bias cannot overflow: 65025 + 128 = 65153 still fits an unsigned 16-bit lane. Example:
    // 38300 gives 38428 * 257 >> 16 = 150.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Blends in 16-bit integers, two pixels per half register, to give the same bytes as BlendOneRow.
// Groups that are fully opaque or fully clear leave early.
void BlendRowSse2(const u32* src0, iptr_t srcPitch, u32 texAlphaOr, u32 alpha, u32* dst0, iptr_t dstPitch, int count,
                  int rows, u32 dstAlphaOr, const u32* fill) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i aor = _mm_set1_epi32(static_cast<int>(texAlphaOr));
    const __m128i dor = _mm_set1_epi32(static_cast<int>(dstAlphaOr));
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // alpha must be 0..255, so that its product with a texel alpha stays within the range Div255x8
    // handles.
    const __m128i fade = _mm_set1_epi16(static_cast<short>(alpha));
    // Selects words 3 and 7, the alpha words of the two pixels in an unpacked half.
    const __m128i alphaWords = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const bool faded = alpha != 255;
    const bool apart = RowsApart(srcPitch, count);
    for (int y = 0; y < rows; ++y) {
        const u32* src = src0 + y * srcPitch;
        u32* dst = dst0 + y * dstPitch;
        // Each row is filled just before it is blended, because the blend reads the target.
        if (fill)
            for (int i = 0; i < count; ++i) dst[i] = *fill;
        // The last row has no successor, so nothing is prefetched for it.
        const u32* next = y + 1 < rows && apart ? src + srcPitch : nullptr;
        int k = 0;
        for (; k + 4 <= count; k += 4) {
            if (next && (k & 15) == 0) PrefetchLine(next + k);
            __m128i s = _mm_or_si128(Load(src + k), aor);
            __m128i a = _mm_and_si128(s, amask);
            // Opaque texels can be copied only when there is no fade, since a fade would lower
            // their alpha below 255.
            if (!faded && _mm_movemask_epi8(_mm_cmpeq_epi32(a, amask)) == 0xFFFF) {
                Store(dst + k, _mm_or_si128(s, dor));
                continue;
            }
            // This test also holds under a fade, because zero alpha stays zero when multiplied.
            // With no alpha bits to force, the target needs no write at all.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) {
                if (dstAlphaOr) Store(dst + k, _mm_or_si128(Load(dst + k), dor));
                continue;
            }
            __m128i d = Load(dst + k);
            __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
            __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
            // Copies word 3 of each pixel over its four words, so each channel is lined up with
            // its own pixel's alpha.
            __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
            __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
            if (faded) {
                alo = Div255x8(_mm_mullo_epi16(alo, fade));
                ahi = Div255x8(_mm_mullo_epi16(ahi, fade));
                // Puts the faded alpha back into the source pixel, because the alpha channel is
                // blended from it too. BlendOneRow does the same when it replaces the top byte of
                // s.
                slo = _mm_or_si128(_mm_andnot_si128(alphaWords, slo), _mm_and_si128(alphaWords, alo));
                shi = _mm_or_si128(_mm_andnot_si128(alphaWords, shi), _mm_and_si128(alphaWords, ahi));
            }
            // s a + d (255 - a) as 255 d + (s - d) a: one multiply, and the
            // same sum, which lies in 0..65025, modulo 2^16.
            __m128i xlo = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(dlo, 8), dlo),
                                        _mm_mullo_epi16(_mm_sub_epi16(slo, dlo), alo));
            // Example: s = 100, d = 200, a = 128 gives 51000 - 12800 = 38200, equal to 100 * 128 +
            // 200 * 127. The negative difference wraps, but the low 16 bits of the sum come out
            // right.
            __m128i xhi = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(dhi, 8), dhi),
                                        _mm_mullo_epi16(_mm_sub_epi16(shi, dhi), ahi));
            // The quotients are at most 255, so the saturating pack changes none of them. Mixed
            // groups need no special case: alpha 0 yields the target byte and alpha 255 the source
            // byte.
            Store(dst + k, _mm_or_si128(_mm_packus_epi16(Div255x8(xlo), Div255x8(xhi)), dor));
        }
        // Hands the last one to three pixels to the scalar kernel as a single row, so the pitches
        // are unused. The fill is null because this row was already filled above.
        if (k < count)
            ScalarKernels().blendRow(src + k, 0, texAlphaOr, alpha, dst + k, 0, count - k, 1, dstAlphaOr, nullptr);
    }
}

// A line read before any of it is written, as the AVX2 build does.
u32 CopyRowSse2(const u32* src, u32* dst, int count, u32 alphaOr, const u32* nextS, const u32* nextD) {
    const __m128i orv = _mm_set1_epi32(static_cast<int>(alphaOr));
    // All ones leaves an AND unchanged, so a row shorter than four pixels reaches the final loop
    // with a neutral value.
    __m128i andv = _mm_set1_epi32(-1);
    int i = 0;
    // The body moves four registers of four pixels, so it depends on kLinePixels being 16. A count
    // of 23 takes one pass here, one four-pixel pass, and three single pixels.
    for (; i + kLinePixels <= count; i += kLinePixels) {
        if (nextS) PrefetchLine(nextS + i);
        if (nextD) __builtin_prefetch(nextD + i, 1);
        const __m128i a = Load(src + i), b = Load(src + i + 4), c = Load(src + i + 8), d = Load(src + i + 12);
        // Gathers the source words before orv is applied, so forced alpha does not make the result
        // look opaque.
        andv = _mm_and_si128(andv, _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d)));
        Store(dst + i, _mm_or_si128(a, orv));
        Store(dst + i + 4, _mm_or_si128(b, orv));
        Store(dst + i + 8, _mm_or_si128(c, orv));
        Store(dst + i + 12, _mm_or_si128(d, orv));
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i v = Load(src + i);
        andv = _mm_and_si128(andv, v);
        Store(dst + i, _mm_or_si128(v, orv));
    }
    alignas(16) u32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), andv);
    // Folds the four lanes into one word, which the leftover pixels then extend.
    u32 all = lanes[0] & lanes[1] & lanes[2] & lanes[3];
    for (; i < count; ++i) {
        // Read before the store below, which would already have forced the alpha if src and dst
        // were the same row.
        all &= src[i];
        dst[i] = src[i] | alphaOr;
    }
    return all;
}

// Must fill the same slots in the same order as MakeScalar, since callers pick a kernel by index
// whichever set they hold.
Kernels MakeSse2() {
    Kernels k;
    k.span[0][0][0] = SpanSse2<false, false, false>;
    k.span[0][0][1] = SpanSse2<false, false, true>;
    k.span[0][1][0] = SpanSse2<false, true, false>;
    k.span[0][1][1] = SpanSse2<false, true, true>;
    k.span[1][0][0] = SpanSse2<true, false, false>;
    k.span[1][0][1] = SpanSse2<true, false, true>;
    k.span[1][1][0] = SpanSse2<true, true, false>;
    k.span[1][1][1] = SpanSse2<true, true, true>;
    k.separable[0] = SeparableSse2<false>;
    k.separable[1] = SeparableSse2<true>;
    k.unscaled[0] = UnscaledSse2<false>;
    k.unscaled[1] = UnscaledSse2<true>;
    k.blendRow = BlendRowSse2;
    k.copyRow = CopyRowSse2;
    return k;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// pointer. In this build the result is not null.
const Kernels* Sse2Kernels() {
    static const Kernels k = MakeSse2();
    return &k;
}

}  // namespace host::gpu::raster

#else

namespace host::gpu::raster {
// Null tells BestSimdLevel and KernelsFor to fall through to the scalar set.
const Kernels* Sse2Kernels() { return nullptr; }
}  // namespace host::gpu::raster

#endif
