// Fault injection and counters of the 3D device for tests. Everything here is
// reset by host::UseHeadless(). The device itself is the same software
// rasterizer on both backends; only these switches are test-only.
#pragma once
#include "host/gpu/types.h"

namespace host::gpu {
class Surface;
}

namespace host::gpu::headless {

// CreateDriver returns null.
void FailDriverCreation(bool fail);
// Reading the capabilities of this device type fails with `error` (RESULT_OK
// makes it work again).
void FailCaps(DeviceType type, Result error);
// CreateDevice of this type fails with `error` whenever every bit of
// `behaviourBits` is among its behaviour flags (0: always). Rules add up;
// kMaxCreateFaults at most.
constexpr int kMaxCreateFaults = 16;
void FailCreateDevice(DeviceType type, u32 behaviourBits, Result error);
// The adapter's display mode cannot be read.
void FailDisplayMode(Result error);
// The largest texture side the capabilities report and creation allows
// (0: the normal limit).
void SetMaxTextureSize(u32 size);
// The n-th present from now (1: the next one) fails and loses its device.
void LoseDeviceOnPresent(int n);
// After a loss the cooperative-level check answers "lost" this many times
// before it answers "needs reset" (default 0).
void SetLostChecks(int count);
// The next `count` resets fail with `error` (after the default-pool check).
void FailResets(int count, Result error);
// The next `count` texture or surface creations fail (out of video memory).
void FailResourceCreation(int count);
// The next `count` locks fail.
void FailLocks(int count);
// The next `count` scene begins fail.
void FailBeginScene(int count);
// The next `count` calls that set the render target, the depth surface or the
// viewport fail (with an invalid-call error), leaving what was set before.
void FailRenderTargetSets(int count);
void FailDepthSurfaceSets(int count);
void FailViewportSets(int count);

// Textures and surfaces alive now (a texture counts once, as its one surface).
int LiveSurfaces();
int LiveDevices();
// Presents that reached a window or, without one, succeeded; a present of
// the very pixels presented last is left out (it does nothing).
int PresentCount();
// Bytes of pixels live surfaces hold (a packed texture counts its box).
i64 PixelBytes();
// The most PixelBytes() has been since ResetPeakPixelBytes(), counting the
// moments a surface holds two layouts at once (while it packs or unpacks).
i64 PeakPixelBytes();
void ResetPeakPixelBytes();
// The part of one surface's pixels the system holds in memory: the pages
// wholly inside them written (or read) since the surface was made; -1 when
// it cannot tell.
i64 ResidentPixelBytes(const Surface& surface);
// Raster worker threads running now (none while nothing large is drawn).
int LiveRasterWorkers();
// Polygons the rasterizer has drawn for devices since the headless state
// was last reset.
int RasterisedDraws();
// Off: every frame is rasterised and presented, even one identical to the
// frame on screen (to compare with the skipping device). On by default.
void SkipUnchangedFrames(bool skip);

// Threads the rasterizer splits large draws over: 1 keeps every draw on the
// calling thread, 0 restores the default (see ORVANTO_RASTER_THREADS). Not
// reset by UseHeadless().
void SetRasterThreads(int threads);
int RasterThreads();

}  // namespace host::gpu::headless
