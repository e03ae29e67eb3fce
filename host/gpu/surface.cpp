#include "host/gpu/surface.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "host/gpu/detail/frame_record.h"
#include "host/gpu/fault_state.h"
#include "host/gpu/pixel_format.h"

namespace host::gpu {
namespace {

std::atomic<u64> g_nextUid{1}, g_nextVersion{1};

constexpr size_t kAlignment = 64;
// Large pictures are read row by row across many pages; on huge pages their
// rows cost far fewer address translations.
constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

Surface::~Surface() {
    std::free(bits_);
    detail::CountSurface(-1);
}

SurfacePtr Surface::Make(const SurfaceDesc& desc, u64 deviceId, bool lockable) {
    u32 bpp = BytesPerPixel(desc.format);
    if (bpp == 0 || desc.width == 0 || desc.height == 0) return nullptr;
    size_t pitch = size_t(desc.width) * bpp;
    size_t bytes = pitch * desc.height;
    size_t align = bytes >= kHugePage ? kHugePage : kAlignment;
    size_t padded = (bytes + align - 1) / align * align;
    u8* bits = static_cast<u8*>(std::aligned_alloc(align, padded));
    if (!bits) return nullptr;
#if defined(MADV_HUGEPAGE)
    if (align == kHugePage) madvise(bits, padded, MADV_HUGEPAGE);
#endif
    std::memset(bits, 0, padded);
    Surface* s = new (std::nothrow) Surface;
    if (!s) {
        std::free(bits);
        return nullptr;
    }
    s->desc_ = desc;
    s->deviceId_ = deviceId;
    s->lockable_ = lockable;
    s->bits_ = bits;
    s->pitch_ = static_cast<i32>(pitch);
    s->uid_ = g_nextUid++;
    s->MarkWritten();
    detail::CountSurface(1);
    return SurfacePtr(s);
}

const u8* Surface::ReadBits() const {
    Settle();
    if (pending_.active) {
        pending_.active = false;
        Fill32(reinterpret_cast<u32*>(bits_), size_t(pitch_ / 4) * desc_.height, pending_.value);
    }
    return bits_;
}

u8* Surface::Bits() const {
    ReadBits();
    MarkWritten();
    return bits_;
}

void Surface::MarkWritten() const { version_.store(g_nextVersion++, std::memory_order_release); }

void Surface::DrawHeldBack() const {
    if (recorder_) recorder_->DrawHeldBack(this);
}

void Surface::DeferFill(u32 value) {
    pending_.active = true;
    pending_.value = value;
    MarkWritten();
}

Result Surface::GetDesc(SurfaceDesc* out) const {
    if (!out) return ERR_INVALIDCALL;
    *out = desc_;
    return RESULT_OK;
}

Result Surface::Lock(LockedRect* out, const Rect* rect, u32 /*flags*/) {
    if (!out || !lockable_) return ERR_INVALIDCALL;
    Rect r{0, 0, i32(desc_.width), i32(desc_.height)};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > i32(desc_.width) || rect->bottom > i32(desc_.height))
            return ERR_INVALIDCALL;
        r = *rect;
    }
    if (detail::TakeLockFailure()) return ERR_INVALIDCALL;
    bool expected = false;
    if (!locked_.compare_exchange_strong(expected, true)) return ERR_INVALIDCALL;
    out->pitch = pitch_;
    out->bits = Bits() + size_t(r.top) * size_t(pitch_) + size_t(r.left) * BytesPerPixel(desc_.format);
    return RESULT_OK;
}

Result Surface::Unlock() {
    bool expected = true;
    if (!locked_.compare_exchange_strong(expected, false)) return ERR_INVALIDCALL;
    // Written through the lock until now.
    MarkWritten();
    return RESULT_OK;
}

}  // namespace host::gpu
