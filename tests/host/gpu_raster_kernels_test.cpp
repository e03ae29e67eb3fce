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

}  // namespace
