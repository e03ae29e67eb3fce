// Stands in for a device surface: a rectangle of pixels in one format and pool
// (a texture's level, a render target, a depth surface, the back buffer or an
// off-screen surface). Surfaces are shared objects: dropping the last pointer
// releases one, and that stays safe after its device was reset or released.
#pragma once
#include <atomic>
#include <memory>

#include "host/gpu/raster.h"
#include "host/gpu/types.h"

namespace host::gpu {

namespace detail {
class FrameRecorder;
}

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

    // Device-side access (drawing, copies); callers go through Lock. Both
    // first draw what the device's frame still holds back for the surface and
    // write a fill still held back; Bits() is for writing and counts as a
    // change of the pixels.
    const SurfaceDesc& Desc() const { return desc_; }
    u8* Bits() const;
    const u8* ReadBits() const;
    // A clear of the whole (32-bit) surface, held back until its pixels are
    // next used: the first draw takes it as the target it draws over and
    // writes it only where it does not draw, and a present shows its colour,
    // so the per-frame clear costs no pass over memory of its own.
    void DeferFill(u32 value);
    // For the rasterizer, which takes over the held-back fill.
    u8* DrawBits() const {
        Settle();
        return bits_;
    }
    raster::PendingFill* Pending() const {
        Settle();
        return &pending_;
    }
    i32 Pitch() const { return pitch_; }
    u64 DeviceId() const { return deviceId_; }
    bool IsLocked() const { return locked_.load(); }

    // For the device's frame record: an id no other surface has, and a
    // version that changes with every write to the pixels.
    u64 Uid() const { return uid_; }
    u64 Version() const { return version_.load(std::memory_order_acquire); }
    void MarkWritten() const;
    // The frame record of the device that made the surface; commands it holds
    // back are drawn before anyone reaches the pixels.
    void AttachRecorder(std::shared_ptr<detail::FrameRecorder> recorder) { recorder_ = std::move(recorder); }

private:
    friend class detail::FrameRecorder;
    Surface() = default;
    void Settle() const {
        if (deferredUses_.load(std::memory_order_acquire) > 0) DrawHeldBack();
    }
    void DrawHeldBack() const;
    SurfaceDesc desc_;
    u64 deviceId_ = 0;
    bool lockable_ = false;
    u8* bits_ = nullptr;
    i32 pitch_ = 0;
    mutable raster::PendingFill pending_;
    std::atomic<bool> locked_{false};
    u64 uid_ = 0;
    mutable std::atomic<u64> version_{0};
    mutable std::atomic<int> deferredUses_{0};  // commands held back by the recorder
    std::shared_ptr<detail::FrameRecorder> recorder_;
};

}  // namespace host::gpu
