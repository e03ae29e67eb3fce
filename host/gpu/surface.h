// Stands in for a device surface: a rectangle of pixels in one format and pool
// (a texture's level, a render target, a depth surface, the back buffer or an
// off-screen surface). Surfaces are shared objects: dropping the last pointer
// releases one, and that stays safe after its device was reset or released.
#pragma once
#include <atomic>
#include <memory>

#include "host/gpu/detail/pending_fill.h"
#include "host/gpu/types.h"

namespace host::gpu {

class Surface;
using SurfacePtr = std::shared_ptr<Surface>;

class Surface {
public:
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    Result GetDesc(SurfaceDesc* out) const;
    // Whole surface (rect null) or a rectangle inside it. The pitch is exactly
    // width x bytes per pixel. Fails (ERR_INVALIDCALL) while already locked, for
    // a rectangle outside the surface, and for surfaces that cannot be locked:
    // the default pool (render targets, default textures) and depth surfaces,
    // except a back buffer made lockable.
    Result Lock(LockedRect* out, const Rect* rect, u32 flags);
    Result Unlock();

    // Made by the device. Null when the pixels cannot be allocated.
    static SurfacePtr Make(const SurfaceDesc& desc, u64 deviceId, bool lockable);

    // Device-side access (drawing, copies); callers go through Lock. Bits()
    // first writes a fill still held back.
    const SurfaceDesc& Desc() const { return desc_; }
    u8* Bits() const;
    // A clear of the whole (32-bit) surface, held back until its pixels are
    // next used: the first draw takes it as the target it draws over and
    // writes it only where it does not draw, and a present shows its colour,
    // so the per-frame clear costs no pass over memory of its own.
    void DeferFill(u32 value);
    // For the rasterizer, which takes over the held-back fill.
    u8* DrawBits() const { return bits_; }
    raster::PendingFill* Pending() const { return &pending_; }
    i32 Pitch() const { return pitch_; }
    u64 DeviceId() const { return deviceId_; }
    bool IsLocked() const { return locked_.load(); }

private:
    Surface() = default;
    SurfaceDesc desc_;
    u64 deviceId_ = 0;
    bool lockable_ = false;
    u8* bits_ = nullptr;
    i32 pitch_ = 0;
    mutable raster::PendingFill pending_;
    std::atomic<bool> locked_{false};
};

}  // namespace host::gpu
