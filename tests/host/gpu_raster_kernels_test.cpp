// The rasterizer's row kernels called directly: each SIMD build against the
// plain one, on row lengths that leave every kind of tail.
#include "host/gpu/detail/raster_kernels.h"

#include <gtest/gtest.h>

#include <vector>

using namespace host::gpu;

namespace {

std::vector<raster::SimdLevel> Levels() {
    std::vector<raster::SimdLevel> levels{raster::SimdLevel::Scalar};
    if (raster::Sse2Kernels()) levels.push_back(raster::SimdLevel::Sse2);
    if (raster::Avx2Kernels()) levels.push_back(raster::SimdLevel::Avx2);
    return levels;
}

u32 Noise(u32& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

// Opaque rows with one pixel that is not (at every place), and rows of
// noise, each length up to past two of the widest build's steps; the copy
// sets the alpha bits asked for, writes nothing past the row, and gives the
// AND of what it read.
TEST(RasterKernelsTest, CopyRowsAreTheSameInEverySimdLevel) {
    constexpr int kMax = 70, kGuard = 8;
    constexpr u32 kSentinel = 0x5A5A5A5Au;
    u32 seed = 7;
    for (int count = 0; count <= kMax; ++count) {
        std::vector<std::vector<u32>> rows;
        for (int odd = -1; odd < count; ++odd) {
            std::vector<u32> row(static_cast<size_t>(count));
            for (u32& p : row) p = 0xFF000000u | (Noise(seed) >> 8);
            if (odd >= 0) row[size_t(odd)] &= 0xFEFFFFFFu;
            rows.push_back(row);
        }
        std::vector<u32> noise(static_cast<size_t>(count));
        for (u32& p : noise) p = Noise(seed);
        rows.push_back(noise);
        for (const u32 alphaOr : {0u, 0xFF000000u})
            for (const std::vector<u32>& src : rows) {
                u32 expectAll = 0xFFFFFFFFu;
                std::vector<u32> expect(size_t(count + kGuard), kSentinel);
                for (int i = 0; i < count; ++i) {
                    expectAll &= src[size_t(i)];
                    expect[size_t(i)] = src[size_t(i)] | alphaOr;
                }
                for (const raster::SimdLevel level : Levels()) {
                    SCOPED_TRACE(testing::Message() << "level " << int(level) << ", " << count << " pixels, alpha or "
                                                    << std::hex << alphaOr);
                    std::vector<u32> dst(size_t(count + kGuard), kSentinel);
                    const u32 all =
                        raster::KernelsFor(level).copyRow(src.data(), dst.data(), count, alphaOr, nullptr, nullptr);
                    EXPECT_EQ(expectAll, all);
                    EXPECT_EQ(expect, dst);
                }
            }
    }
}

// Every (source, target, alpha) of the straight blend, in each channel and
// in alpha itself: round((s a + d (255 - a)) / 255), as the blend row's
// comment promises, transparent and opaque texels included. A row per
// target value, the source value along it, one alpha per block of rows.
TEST(RasterKernelsTest, BlendRowsGiveTheRoundedBlendForEveryValue) {
    constexpr int kSide = 256;
    // x / 255 rounded; x / 255 never lies halfway.
    auto rounded = [](u32 x) { return (2 * x + 255) / 510; };
    std::vector<u32> src(size_t(kSide) * kSide), under(src.size()), expect(src.size()), dst;
    const std::vector<raster::SimdLevel> levels = Levels();
    std::vector<int> wrong(levels.size());
    for (u32 a = 0; a < 256; ++a) {
        for (u32 d = 0; d < 256; ++d)
            for (u32 s = 0; s < 256; ++s) {
                const size_t i = size_t(d) * kSide + s;
                // Each channel its own order of the values, so that no two agree.
                const u32 sb = s, sg = 255 - s, sr = s ^ 0x5A, db = d, dg = d ^ 0xA5, dr = 255 - d;
                src[i] = (a << 24) | (sr << 16) | (sg << 8) | sb;
                under[i] = (d << 24) | (dr << 16) | (dg << 8) | db;
                auto mix = [&](u32 sc, u32 dc) { return rounded(sc * a + dc * (255 - a)); };
                expect[i] = (mix(a, d) << 24) | (mix(sr, dr) << 16) | (mix(sg, dg) << 8) | mix(sb, db);
            }
        for (size_t l = 0; l < levels.size(); ++l) {
            dst = under;
            raster::KernelsFor(levels[l]).blendRow(src.data(), kSide, 0, 255, dst.data(), kSide, kSide, kSide, 0,
                                                   nullptr);
            for (size_t i = 0; i < dst.size(); ++i)
                if (dst[i] != expect[i] && wrong[l]++ < 4)
                    ADD_FAILURE() << "level " << int(levels[l]) << ": texel " << std::hex << src[i] << " over "
                                  << under[i] << " gave " << dst[i] << ", not " << expect[i];
        }
    }
    for (size_t l = 0; l < levels.size(); ++l) EXPECT_EQ(0, wrong[l]) << "level " << int(levels[l]);
}

}  // namespace
