// A texture the game can draw into instead of the back buffer, with a depth
// surface of its own, whose pixels can be copied to and from memory. The frame
// renders or captures its scene into one so that transitions can work on the
// previous picture.
#pragma once
#include "host/gpu/device.h"
#include "host/gpu/surface.h"
#include "host/gpu/texture.h"
#include "host/gpu/types.h"
#include "host/sys/types.h"

class RenderTarget {
public:
    RenderTarget();
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // A texture of the smallest powers of two not below width and height, in
    // the default pool, with a D16 depth surface of that size and a viewport of
    // width x height. Whatever the target held before is released first.
    int Create(host::gpu::Device* device, u32 width, u32 height, u32 format);
    int Release();
    void ClearFields();
    // 0 or 1; any other value gives 0 and changes nothing.
    int SetCaptureMode(u32 mode);
    // Drawing goes into the target until End.
    int Begin(host::gpu::Device* device, int clear);
    // The device's own target back; 0 when nothing was saved.
    int End(host::gpu::Device* device);
    int CaptureBackBuffer(host::gpu::Device* device);
    // Alpha byte i x width + j for pixel (i, j) where the array and the target
    // overlap; the rest of each pixel kept.
    int WriteAlpha(host::gpu::Device* device, const u8* alpha, u32 width, u32 height);
    // width x height pixels, rows width apart. With allocate set *out becomes a
    // new buffer (std::malloc; the caller frees it), else *out is the caller's.
    int ReadPixels(host::gpu::Device* device, u32** out, int allocate);
    int WritePixels(host::gpu::Device* device, const u32* pixels);
    // As ReadPixels and WritePixels for a buffer of its own size (rows
    // bufferWidth apart): only where it overlaps the target.
    int ReadPixelsInto(host::gpu::Device* device, u32* pixels, u32 bufferWidth, u32 bufferHeight);
    int WritePixelsFrom(host::gpu::Device* device, const u32* pixels, u32 bufferWidth, u32 bufferHeight);

    host::gpu::SurfacePtr depthSurface;
    host::gpu::SurfacePtr surface;
    host::gpu::TexturePtr texture;
    host::gpu::Viewport viewport;
    u32 width = 0, height = 0;
    u32 textureWidth = 0, textureHeight = 0;
    u32 captureMode = 0;
    host::gpu::SurfacePtr savedRenderTarget, savedDepthSurface;
    host::gpu::Viewport savedViewport;
    // The device's own target is held (its depth surface may be none).
    u32 saved = 0;
    // The system-memory surface the pixel transfers go through, of the
    // viewport's size, kept between them: transitions move pixels every frame.
    host::gpu::SurfacePtr staging;

private:
    // The staging surface, locked; with fetch set it holds the target's pixels.
    int LockStaging(host::gpu::Device* device, int fetch, host::gpu::LockedRect* rect);
    // The first rows x cols pixels of the staging surface into the target.
    int UploadStaging(host::gpu::Device* device, u32 cols, u32 rows);
};
