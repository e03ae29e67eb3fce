/*
 * Redirects drawing into a texture and moves that texture's pixels to and from memory. Create must
 * succeed first. Begin then saves the device's target, depth surface and viewport, and End puts
 * them back, so the saved fields are held only between the two. CaptureBackBuffer is the other way
 * to fill the texture, by copying a finished picture. The pixel methods share one path:
 * LockStaging maps a system-memory copy, the caller edits or reads it and unlocks it, and the
 * writers finish with UploadStaging.
 */
#include "engine/graphics/render_target.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/graphics_device.h"
#include "host/gpu/pixel_format.h"

using namespace host::gpu;

namespace {

// Doubles p until it reaches v, so 640 gives 1024, 512 stays 512 and 0 gives 1. The second
// condition stops at the top bit: one more shift would make p 0 and the loop would never end.
u32 PowerOfTwoAtLeast(u32 v) {
    u32 p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

constexpr u32 kTargetClearColour = 0xFF000000u;

}  // namespace

RenderTarget::RenderTarget() = default;

RenderTarget::~RenderTarget() {
    Release();
    ClearFields();
}

void RenderTarget::ClearFields() {
    depthSurface.reset();
    surface.reset();
    texture.reset();
    viewport = Viewport{};
    width = height = 0;
    textureWidth = textureHeight = 0;
    captureMode = 0;
    savedRenderTarget.reset();
    savedDepthSurface.reset();
    savedViewport = Viewport{};
    saved = 0;
    staging.reset();
}

// Drops the surfaces but keeps the sizes, the viewport and captureMode. The saved target is let go
// without being set on the device again, so a target in use needs End before this.
int RenderTarget::Release() {
    savedRenderTarget.reset();
    savedDepthSurface.reset();
    saved = 0;
    staging.reset();
    surface.reset();
    texture.reset();
    depthSurface.reset();
    return 1;
}

int RenderTarget::Create(Device* device, u32 w, u32 h, u32 format) {
    // A target made again (after a display change) drops what it held first.
    Release();
    // Checked after the release, so a null device still leaves the target empty.
    if (!device) return 0;
    width = w;
    height = h;
    textureWidth = PowerOfTwoAtLeast(w);
    textureHeight = PowerOfTwoAtLeast(h);
    // Each step runs only if the one before it worked, because GetSurface needs the texture. The
    // depth surface takes the texture's rounded-up size, not w x h, so that it covers the whole
    // colour surface.
    bool ok = !Failed(device->CreateTexture(textureWidth, textureHeight, USAGE_RENDERTARGET, Format(format),
                                            Pool::Default, &texture));
    ok = ok && !Failed(texture->GetSurface(&surface));
    ok = ok && !Failed(device->CreateDepthStencilSurface(textureWidth, textureHeight, Format::D16, &depthSurface));
    if (!ok) {
        // ClearFields would also zero the capture mode, which is the caller's setting and not part
        // of the failed surfaces, so it is carried across.
        const u32 mode = captureMode;
        Release();
        ClearFields();
        captureMode = mode;
        return 0;
    }
    // Limits drawing to the asked-for part: a 640 x 480 target sits in the top left of a 1024 x
    // 512 texture.
    viewport = Viewport{0, 0, w, h, 0.0f, 1.0f};
    return 1;
}

int RenderTarget::SetCaptureMode(u32 mode) {
    if (mode > 1) return 0;
    captureMode = mode;
    return 1;
}

int RenderTarget::Begin(Device* device, int clear) {
    // A second Begin without an End would otherwise save this target's own surface as the
    // device's, and the real one would be lost.
    End(device);
    if (!device || !texture || !surface || !depthSurface) return 0;

    // Everything is gathered in locals first and reaches the saved fields only once the switch has
    // worked, so a failed Begin leaves saved at 0 and End has nothing to undo.
    SurfacePtr ownTarget, ownDepth;
    Viewport ownViewport;
    if (Failed(device->GetRenderTarget(0, &ownTarget))) return 0;
    // A device made without a depth buffer has none to save: it is restored as
    // none.
    const Result depthResult = device->GetDepthStencilSurface(&ownDepth);
    if (Failed(depthResult) && depthResult != ERR_NOTFOUND) return 0;
    if (Failed(device->GetViewport(&ownViewport))) return 0;

    const bool switched = !Failed(device->SetRenderTarget(0, surface));
    // The viewport is set last because in Direct3D 9 a change of render target resets it to the
    // whole surface. The same order is used when going back.
    if (!switched || Failed(device->SetDepthStencilSurface(depthSurface)) || Failed(device->SetViewport(viewport))) {
        // Nothing stays redirected without a way back.
        if (switched) {
            device->SetRenderTarget(0, ownTarget);
            device->SetDepthStencilSurface(ownDepth);
            device->SetViewport(ownViewport);
        }
        return 0;
    }
    savedRenderTarget = ownTarget;
    savedDepthSurface = ownDepth;
    savedViewport = ownViewport;
    saved = 1;

    if (clear) device->Clear(0, nullptr, CLEAR_TARGET, kTargetClearColour, 1.0f, 0);
    GraphicsDevice::ApplyDrawStates(device);
    return 1;
}

int RenderTarget::End(Device* device) {
    if (!saved) return 0;
    // Without a device the saved references are still dropped, so they don't keep the old surfaces
    // alive.
    if (device) {
        device->SetRenderTarget(0, savedRenderTarget);
        device->SetDepthStencilSurface(savedDepthSurface);
        device->SetViewport(savedViewport);
    }
    savedRenderTarget.reset();
    savedDepthSurface.reset();
    saved = 0;
    return 1;
}

int RenderTarget::CaptureBackBuffer(Device* device) {
    if (!device || !texture) return 0;
    // SetCaptureMode refuses such values, but the field is public. Any mode above 1 counts as
    // success with nothing copied.
    if (captureMode > 1) return 1;
    SurfacePtr back;
    if (Failed(device->GetBackBuffer(0, &back))) return 0;
    // The same rectangle on both sides makes this a 1:1 copy of the top left width x height
    // pixels, with no scaling.
    const Rect r{0, 0, i32(width), i32(height)};
    const Result copied = device->StretchRect(back, &r, surface, &r, TextureFilter::Point);
    back.reset();
    if (Failed(copied)) return 0;
    // Mode 1 keeps the back buffer as it is; the copy is all it needs.
    if (captureMode == 0) {
        SurfacePtr depth;
        // The depth buffer is cleared only when the device has one, since asking to clear a
        // missing one makes the whole Clear fail in Direct3D 9.
        const u32 flags = Failed(device->GetDepthStencilSurface(&depth)) ? CLEAR_TARGET : CLEAR_TARGET | CLEAR_ZBUFFER;
        device->Clear(0, nullptr, flags, kTargetClearColour, 1.0f, 0);
    }
    return 1;
}

// On 1 the staging surface is left locked and the caller must unlock it; on 0 there is nothing to
// unlock. Formats that aren't 4 bytes per pixel are refused because the callers treat each pixel
// as one u32.
int RenderTarget::LockStaging(Device* device, int fetch, LockedRect* rect) {
    if (!device || !surface) return 0;
    SurfaceDesc desc;
    if (Failed(surface->GetDesc(&desc)) || BytesPerPixel(desc.format) != 4) return 0;
    // Transfers reach the viewport's part alone, not the texture's padding.
    const u32 cols = std::min(width, desc.width), rows = std::min(height, desc.height);
    if (cols == 0 || rows == 0) return 0;
    if (staging) {
        const SurfaceDesc& have = staging->Desc();
        // The surface is reused between calls and replaced only when the size or format no longer
        // fits, as after another Create.
        if (have.width != cols || have.height != rows || have.format != desc.format) staging.reset();
    }
    if (!staging && Failed(device->CreateOffscreenPlainSurface(cols, rows, desc.format, Pool::SystemMem, &staging))) {
        staging.reset();
        return 0;
    }
    // A staging surface of another device is made again next time.
    const Rect used{0, 0, i32(cols), i32(rows)};
    if (fetch && Failed(device->GetRenderTargetPart(surface, used, staging))) {
        staging.reset();
        return 0;
    }
    return Failed(staging->Lock(rect, nullptr, 0)) ? 0 : 1;
}

// Expects the staging surface to be unlocked already. An empty rectangle counts as done, and a
// failed copy drops the surface so that the next transfer makes a new one.
int RenderTarget::UploadStaging(Device* device, u32 cols, u32 rows) {
    if (cols == 0 || rows == 0) return 1;
    const Rect r{0, 0, i32(cols), i32(rows)};
    const Point at{0, 0};
    if (!Failed(device->UpdateSurface(staging, &r, surface, &at))) return 1;
    staging.reset();
    return 0;
}

// Fetches the target's pixels first, because the colour bits must survive: 0xFF102030 with alpha
// byte 0x80 becomes 0x80102030.
int RenderTarget::WriteAlpha(Device* device, const u8* alpha, u32 w, u32 h) {
    if (!alpha) return 0;
    LockedRect rect;
    if (!LockStaging(device, 1, &rect)) return 0;
    // Only the part of the byte array that lies on the target is written.
    const u32 rows = h < height ? h : height, cols = w < width ? w : width;
    for (u32 i = 0; i < rows; ++i) {
        u32* px = reinterpret_cast<u32*>(static_cast<u8*>(rect.bits) + size_t(i) * size_t(rect.pitch));
        // Rows of the array are w apart even when only cols of them are used: with w 1024 on an
        // 800-wide target, 800 bytes are read and 224 skipped.
        const u8* a = alpha + size_t(i) * w;
        for (u32 j = 0; j < cols; ++j) px[j] = (px[j] & 0x00FFFFFFu) | u32(a[j]) << 24;
    }
    staging->Unlock();
    return UploadStaging(device, cols, rows);
}

int RenderTarget::ReadPixels(Device* device, u32** out, int allocate) {
    if (!out || (!allocate && !*out)) return 0;
    u32* buffer = *out;
    if (allocate) {
        // The extra 4 bytes keep the request above zero for an empty target, where malloc(0) may
        // return null and look like a failure.
        buffer = static_cast<u32*>(std::malloc(size_t(width) * height * 4 + 4));
        if (!buffer) return 0;
    }
    if (!ReadPixelsInto(device, buffer, width, height)) {
        // Only a buffer made here is freed. *out is not assigned on failure, so the caller's
        // pointer stays as it was.
        if (allocate) std::free(buffer);
        return 0;
    }
    *out = buffer;
    return 1;
}

int RenderTarget::WritePixels(Device* device, const u32* pixels) {
    return WritePixelsFrom(device, pixels, width, height);
}

int RenderTarget::ReadPixelsInto(Device* device, u32* pixels, u32 bufferWidth, u32 bufferHeight) {
    if (!pixels) return 0;
    LockedRect rect;
    if (!LockStaging(device, 1, &rect)) return 0;
    const u32 rows = bufferHeight < height ? bufferHeight : height;
    const u32 cols = bufferWidth < width ? bufferWidth : width;
    // Copied row by row because the surface's pitch may be larger than its visible row, and the
    // buffer has a row length of its own.
    for (u32 i = 0; i < rows; ++i)
        std::memcpy(pixels + size_t(i) * bufferWidth, static_cast<u8*>(rect.bits) + size_t(i) * size_t(rect.pitch),
                    size_t(cols) * 4);
    staging->Unlock();
    return 1;
}

int RenderTarget::WritePixelsFrom(Device* device, const u32* pixels, u32 bufferWidth, u32 bufferHeight) {
    if (!pixels) return 0;
    LockedRect rect;
    // Only the written rectangle goes back, so the target's pixels need not be fetched.
    if (!LockStaging(device, 0, &rect)) return 0;
    const u32 rows = bufferHeight < height ? bufferHeight : height;
    const u32 cols = bufferWidth < width ? bufferWidth : width;
    for (u32 i = 0; i < rows; ++i)
        std::memcpy(static_cast<u8*>(rect.bits) + size_t(i) * size_t(rect.pitch), pixels + size_t(i) * bufferWidth,
                    size_t(cols) * 4);
    staging->Unlock();
    return UploadStaging(device, cols, rows);
}
