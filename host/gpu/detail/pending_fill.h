// The held-back clear a surface carries and the rasterizer writes, apart from
// the rest of the rasterizer so that surface.h need not show it. Internal to
// host/gpu.
#pragma once
#include "host/sys/types.h"

namespace host::gpu::raster {

// A fill of the whole target not yet written (a held-back clear, 32-bit
// targets only). A draw writes it first: outside what it covers at once, and
// under it row by row just before drawing each row (or not at all where every
// pixel is overwritten), so that both touch memory once.
struct TextureInput;  // what a draw samples (raster.h)

struct PendingFill {
    bool active = false;
    u32 value = 0;  // a pixel in the target's format
    // The target is all zero as made: a zero fill needs no writing (its pages
    // stay untouched).
    bool fresh = false;
};

}  // namespace host::gpu::raster
