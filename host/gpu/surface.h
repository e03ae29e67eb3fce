// Stands in for a device surface: a rectangle of pixels in one format and pool
// (a texture's level, a render target, a depth surface, the back buffer or an
// off-screen surface). Surfaces are shared objects: dropping the last pointer
// releases one, and that stays safe after its device was reset or released.
//
// Pictures sit at the top left of power-of-two textures, the rest filled with
// one value. A texture drawn from twice without a write in between whose part
// past some box is all that value keeps only the box (with a column and a row
// of the value, which clamped sampling reads as it would the rest; or as much
// of the value as its draws reach, where they reach further), rows packed; the whole layout comes back when its pixels
// are reached otherwise (a lock, a copy, a draw reaching past the box).
#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "host/gpu/detail/pending_fill.h"
#include "host/gpu/types.h"

namespace host::gpu {

namespace detail {
class FrameRecorder;
}

class Surface;
using SurfacePtr = std::shared_ptr<Surface>;

namespace headless {
i64 ResidentPixelBytes(const Surface& surface);
}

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
    // Every pixel of a lockable 32-bit surface set to `value`, as a lock
    // writing them all would, but held back like a clear: a texture drawn
    // from keeps only a small box of the value, whatever its draws reach,
    // until a lock or a copy reaches the pixels. Fails as Lock does.
    Result Fill(u32 value);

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
    // A clear of a rectangle (one pixel in the surface's format), held back
    // until the pixels are next reached and written then; a depth clear is
    // never written, since nothing reads depth.
    void DeferFill(const Rect& rect, u32 pattern);
    // For the rasterizer, which takes over the held-back fill and draws.
    u8* DrawBits() const {
        Settle();
        pending_.fresh = untouched_;
        untouched_ = false;
        ++written_;
        return bits_;
    }
    raster::PendingFill* Pending() const {
        Settle();
        return &pending_;
    }
    // The pixels a draw samples, u and v (texel units) reaching at most
    // uMax and vMax: perhaps the packed box; with the rectangle a copy left
    // opaque. From the drawing thread only.
    raster::TextureInput DrawSource(float uMax, float vMax) const;
    // Bytes from one row to the next: width x bytes per pixel for whatever
    // can be locked, perhaps more for the rest.
    i32 Pitch() const { return pitch_; }
    u64 DeviceId() const { return deviceId_; }
    bool IsLocked() const { return locked_.load(); }

    // A copy has just written `rect` (from the top left) with opaque pixels;
    // with `same` set, they are the very bytes `same` holds at the same
    // place. Both hold until either surface's pixels are written again.
    void MarkOpaqueCopy(const Rect& rect, const Surface* same);
    // Whether the texels of the opaque rectangle (TextureInput::opaque) equal
    // `target`'s pixels at the same place.
    bool SameAs(const Surface& target) const;

    // For the device's frame record: an id no other surface has, and a
    // version that changes with every write to the pixels.
    u64 Uid() const { return uid_; }
    u64 Version() const { return version_.load(std::memory_order_acquire); }
    void MarkWritten() const;
    // `rect` is about to be written whole: where that leaves no page between
    // its rows untouched, a surface made without huge pages (so that parts
    // never drawn take no memory) takes them there, which spares a copy
    // across its rows most address translations.
    void WillWrite(const Rect& rect) const;
    // The version whose pixels outside `rect` the surface still holds: an
    // earlier one while every write since it overwrote just that rectangle
    // (a capture into part of a larger target, frame after frame).
    u64 VersionOutside(const Rect& rect) const;
    // After a write that covered all of `rect`, made over version `before`.
    void MarkOverwrote(const Rect& rect, u64 before) const;
    // The frame record of the device that made the surface; commands it holds
    // back are drawn before anyone reaches the pixels.
    void AttachRecorder(std::shared_ptr<detail::FrameRecorder> recorder) { recorder_ = std::move(recorder); }

private:
    friend class detail::FrameRecorder;
    friend i64 headless::ResidentPixelBytes(const Surface& surface);
    Surface() = default;
    void Settle() const {
        if (deferredUses_.load(std::memory_order_acquire) > 0) DrawHeldBack();
        if (packed_) Unpack();
        if (held_.active) WriteHeld();
    }
    void DrawHeldBack() const;
    void WriteHeld() const;
    void WritePending() const;
    // Packs a 32-bit texture whose part past a box is one value, the box
    // grown to what the draw reaches; false when that is most of it.
    bool TryPack(float uMax, float vMax) const;
    // Packs a texture still held as one value to a small box of it, which
    // every draw samples until the pixels are reached otherwise.
    bool PackFill() const;
    // Under the layout lock: the box becomes the storage, the full rows go
    // (the box may be the pixels' own memory, packed in place). A uniform
    // box is all one value and serves draws reaching past it.
    void AdoptPacked(u8* box, i32 pitch, i32 width, i32 height, u32 pad, bool opaque, bool uniform) const;
    // The whole layout back, with the box's pixels unless all of them are
    // about to be overwritten (then fresh, untouched pages).
    void Unpack(bool keepPixels = true) const;
    SurfaceDesc desc_;
    u64 deviceId_ = 0;
    bool lockable_ = false;
    mutable u8* bits_ = nullptr;  // null while packed
    i32 pitch_ = 0;
    // Aligned to huge pages, which the parts written whole take (a bit per
    // huge page of the first 64 given them).
    bool hugeLater_ = false;
    mutable u64 hugeAdvised_ = 0;
    // The packed box (null: none) and its layout; a box given up by another
    // thread's lock is freed by the next draw.
    mutable std::mutex layout_;
    mutable std::atomic<u8*> packed_{nullptr};
    // Locked while packed: never packed again.
    bool changing_ = false;
    mutable u8* retired_ = nullptr;
    mutable i64 retiredBytes_ = 0;
    mutable i32 packedPitch_ = 0, packedWidth_ = 0, packedHeight_ = 0;
    mutable u32 padValue_ = 0;
    mutable bool packedOpaque_ = false, packedUniform_ = false;
    // The version last drawn from, and the last one tried for packing.
    mutable u64 drawnVersion_ = 0, checkedVersion_ = 0;
    mutable raster::PendingFill pending_;
    struct HeldFill {
        bool active = false;
        Rect rect;
        u32 pattern = 0;
    };
    mutable HeldFill held_;
    // Every pixel still zero, as made: a fill of zero has nothing to write.
    mutable bool untouched_ = true;
    // Counts writes to the pixels' memory (a held-back fill is none until
    // written), for the pixels a copy left the same on two surfaces.
    mutable u64 written_ = 0;
    bool OpaqueCopyHolds() const { return opaqueVersion_ != 0 && opaqueVersion_ == Version(); }
    Rect opaque_{};
    u64 opaqueVersion_ = 0;
    u64 sameUid_ = 0, sameWritten_ = 0;
    std::atomic<bool> locked_{false};
    u64 uid_ = 0;
    mutable std::atomic<u64> version_{0};
    mutable Rect overwritten_{};
    mutable u64 overwrittenVersion_ = 0, outsideVersion_ = 0;
    mutable std::atomic<int> deferredUses_{0};  // commands held back by the recorder
    std::shared_ptr<detail::FrameRecorder> recorder_;
};

}  // namespace host::gpu
