// Splits the rows of a large draw into bands run on a small pool of worker
// threads. Rows of one draw are independent, so every pixel comes out as it
// would on one thread. Workers exist only while there are large draws: they
// sleep between jobs and end after a short idle while. Internal to host/gpu.
#pragma once
#include "host/gpu/types.h"

namespace host::gpu::raster {

// Draws below this many pixels stay on the calling thread.
constexpr i64 kBandMinPixels = 64 * 1024;
constexpr int kMaxRasterThreads = 4;

using BandFn = void (*)(void* context, i32 y0, i32 y1);

// Runs fn over [y0, y1) in bands, on the workers when the draw is large and
// more than one thread is allowed, else in one call on this thread. Returns
// when every band is done.
void RunBands(i32 y0, i32 y1, i64 pixels, BandFn fn, void* context);

template <class F>
void ForRows(i32 y0, i32 y1, i64 pixels, F&& f) {
    RunBands(
        y0, y1, pixels, [](void* ctx, i32 a, i32 b) { (*static_cast<F*>(ctx))(a, b); },
        const_cast<void*>(static_cast<const void*>(&f)));
}

// Threads used for large draws: min(hardware threads, kMaxRasterThreads),
// or ORVANTO_RASTER_THREADS (read once) when set. 1 keeps every draw on the
// calling thread.
int RasterThreads();
void SetRasterThreads(int threads);  // for tests and benchmarks; 0 restores the default

// Ends the workers now (a device went); the next large draw starts them again.
void StopWorkers();

}  // namespace host::gpu::raster
