#include "host/gpu/surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "host/gpu/detail/fault_state.h"
#include "host/gpu/detail/frame_record.h"
#include "host/gpu/headless.h"
#include "host/gpu/pixel_format.h"
#include "host/sys/memory.h"

namespace host::gpu {
namespace {

std::atomic<u64> g_nextUid{1}, g_nextVersion{1};
std::atomic<i64> g_pixelBytes{0}, g_peakPixelBytes{0};

// Every change of the pixel bytes goes through here, so that the peak sees
// the moments two layouts of one surface are alive.
void AddPixelBytes(i64 delta) {
    const i64 now = g_pixelBytes.fetch_add(delta) + delta;
    i64 peak = g_peakPixelBytes.load();
    while (now > peak && !g_peakPixelBytes.compare_exchange_weak(peak, now)) {}
}

constexpr size_t kAlignment = 64;
// Large pictures are read row by row across many pages; on huge pages their
// rows cost far fewer address translations.
constexpr size_t kHugePage = size_t(2) << 20;
// Blocks from this size on are mapped straight from the system, so that their
// pages stay zero pages, held by no one, until something writes them.
constexpr size_t kMappedFrom = size_t(64) << 10;

size_t RoundUp(size_t v, size_t step) { return (v + step - 1) / step * step; }

size_t PageSize() {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

using sys::kSanitizedHeap;

// Zeroed pixels. A surface made and never written (a render target before its
// first clear, a depth surface, rows of a power-of-two texture past its
// picture) costs no memory; so huge pages only where the pixels are written
// whole anyway, since the first write to one makes all 2 MiB of it resident.
// With `hugeLater`, small pages aligned to huge ones, so that parts known to
// be written whole can take huge pages later.
u8* AllocPixels(size_t bytes, bool huge, bool hugeLater = false) {
    if constexpr (kSanitizedHeap) {
        // The sanitizer's calloc gives large blocks fresh pages as well, and
        // keeps its guards around them.
        u8* bits = static_cast<u8*>(std::calloc(1, bytes));
        const uptr_t first = RoundUp(reinterpret_cast<uptr_t>(bits), PageSize());
        const uptr_t last = (reinterpret_cast<uptr_t>(bits) + bytes) / PageSize() * PageSize();
        if (bits && !huge && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_NOHUGEPAGE);
        return bits;
    }
    if (bytes < kMappedFrom) {
        const size_t padded = RoundUp(bytes, kAlignment);
        u8* bits = static_cast<u8*>(std::aligned_alloc(kAlignment, padded));
        if (bits) std::memset(bits, 0, padded);
        return bits;
    }
    const size_t length = RoundUp(bytes, PageSize());
    const size_t slack = (huge || hugeLater) && length >= kHugePage ? kHugePage : 0;
    void* mapped = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    u8* bits = static_cast<u8*>(mapped);
    if (slack) {
        u8* start = reinterpret_cast<u8*>(RoundUp(reinterpret_cast<uptr_t>(bits), kHugePage));
        if (start > bits) munmap(bits, size_t(start - bits));
        if (bits + slack > start) munmap(start + length, size_t(bits + slack - start));
        bits = start;
        madvise(bits, length, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    } else if (!huge) {
        madvise(bits, length, MADV_NOHUGEPAGE);
    }
    return bits;
}

void FreePixels(u8* bits, size_t bytes) {
    if (!bits) return;
    if (kSanitizedHeap || bytes < kMappedFrom)
        std::free(bits);
    else
        munmap(bits, RoundUp(bytes, PageSize()));
}

i32 SurfacePitch(u32 width, u32 bytesPerPixel, bool lockable) {
    i32 pitch = i32(width * bytesPerPixel);
    // Only a lock promises width x bytes per pixel; rows of a power-of-two
    // target 4 KiB apart would put each column into the same cache sets.
    if (!lockable && bytesPerPixel == 4 && pitch % 4096 == 0) pitch += i32(kAlignment);
    return pitch;
}

}  // namespace

// A packed box saves less than this share of the texture: not worth a copy.
constexpr i64 kPackMinSaving = 4;  // a quarter
// The side of the box a texture held as one value keeps.
constexpr i32 kUniformSide = 16;

// Rows of a packed box: 64-byte aligned, and never a multiple of 4 KiB
// apart, where every row would fall into the same cache sets.
i32 PackedPitch(i32 width) {
    i32 pixels = (width + 15) / 16 * 16;
    if ((pixels * 4) % 4096 == 0) pixels += 16;
    return pixels * 4;
}

Surface::~Surface() {
    if (bits_) AddPixelBytes(-i64(pitch_) * desc_.height);
    if (packed_.load()) AddPixelBytes(-i64(packedPitch_) * packedHeight_);
    if (retired_) AddPixelBytes(-retiredBytes_);
    FreePixels(bits_, size_t(pitch_) * desc_.height);
    FreePixels(packed_.load(), size_t(packedPitch_) * size_t(packedHeight_));
    FreePixels(retired_, size_t(retiredBytes_));
    detail::CountSurface(-1);
}

SurfacePtr Surface::Make(const SurfaceDesc& desc, u64 deviceId, bool lockable) {
    u32 bpp = BytesPerPixel(desc.format);
    if (bpp == 0 || desc.width == 0 || desc.height == 0) return nullptr;
    size_t pitch = size_t(SurfacePitch(desc.width, bpp, lockable));
    size_t bytes = pitch * desc.height;
    // Targets are often drawn over a part only (a power-of-two texture for a
    // smaller screen), and a lockable texture written through a lock only
    // where its picture lies: the rest must not become resident. A texture
    // drawn from again and again is packed anyway.
    const bool huge = !(desc.usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) && !lockable;
    const bool hugeLater = !huge && !(desc.usage & USAGE_DEPTHSTENCIL) && bytes >= kHugePage && !kSanitizedHeap;
    u8* bits = AllocPixels(bytes, huge, hugeLater);
    if (!bits) return nullptr;
    Surface* s = new (std::nothrow) Surface;
    if (!s) {
        FreePixels(bits, bytes);
        return nullptr;
    }
    AddPixelBytes(i64(bytes));
    s->desc_ = desc;
    s->deviceId_ = deviceId;
    s->lockable_ = lockable;
    s->bits_ = bits;
    s->pitch_ = static_cast<i32>(pitch);
    s->hugeLater_ = hugeLater;
    s->uid_ = g_nextUid++;
    s->MarkWritten();
    detail::CountSurface(1);
    return SurfacePtr(s);
}

const u8* Surface::ReadBits() const {
    Settle();
    if (pending_.active) WritePending();
    return bits_;
}

u8* Surface::Bits() const {
    ReadBits();
    untouched_ = false;
    ++written_;
    MarkWritten();
    return bits_;
}

void Surface::WritePending() const {
    pending_.active = false;
    if (!bits_ || (untouched_ && pending_.value == 0)) return;
    untouched_ = false;
    ++written_;
    Fill32(reinterpret_cast<u32*>(bits_), size_t(pitch_ / 4) * desc_.height, pending_.value);
}

void Surface::WriteHeld() const {
    held_.active = false;
    if (!bits_ || (untouched_ && held_.pattern == 0)) return;
    untouched_ = false;
    ++written_;
    const Rect& r = held_.rect;
    const u32 bpp = BytesPerPixel(desc_.format);
    for (i32 y = r.top; y < r.bottom; ++y) {
        u8* row = bits_ + size_t(y) * size_t(pitch_) + size_t(r.left) * bpp;
        if (bpp == 4)
            Fill32(reinterpret_cast<u32*>(row), size_t(r.right - r.left), held_.pattern);
        else
            std::fill_n(reinterpret_cast<u16*>(row), r.right - r.left, u16(held_.pattern));
    }
}

raster::TextureInput Surface::DrawSource(float uMax, float vMax) const {
    if (deferredUses_.load(std::memory_order_acquire) > 0) DrawHeldBack();
    raster::TextureInput t;
    t.format = desc_.format;
    {
        std::lock_guard<std::mutex> lock(layout_);
        if (retired_) AddPixelBytes(-retiredBytes_);
        FreePixels(retired_, size_t(retiredBytes_));
        retired_ = nullptr;
        if (u8* p = packed_.load()) {
            if (packedUniform_ || (uMax <= float(packedWidth_ - 1) && vMax <= float(packedHeight_ - 1))) {
                // Every texel opaque: drawn as a texture without alpha, which
                // takes the copying paths and gives the same pixels.
                if (packedOpaque_ && t.format == Format::A8R8G8B8) t.format = Format::X8R8G8B8;
                t.bits = p;
                t.pitch = packedPitch_;
                t.width = packedWidth_;
                t.height = packedHeight_;
                return t;
            }
        }
    }
    if (packed_.load()) {
        // Reaches past the box: the whole layout, kept until the next write.
        Unpack();
        checkedVersion_ = Version();
    }
    if (pending_.active && !held_.active && PackFill()) return DrawSource(uMax, vMax);
    ReadBits();
    const u64 v = Version();
    if (drawnVersion_ == v && checkedVersion_ != v) {
        checkedVersion_ = v;
        if (TryPack(uMax, vMax)) return DrawSource(uMax, vMax);
    }
    drawnVersion_ = v;
    t.bits = bits_;
    t.pitch = pitch_;
    t.width = i32(desc_.width);
    t.height = i32(desc_.height);
    if (OpaqueCopyHolds()) t.opaque = opaque_;
    return t;
}

void Surface::MarkOpaqueCopy(const Rect& rect, const Surface* same) {
    opaque_ = rect;
    opaqueVersion_ = Version();
    sameUid_ = same ? same->Uid() : 0;
    sameWritten_ = same ? same->written_ : 0;
}

bool Surface::SameAs(const Surface& target) const {
    return OpaqueCopyHolds() && sameUid_ != 0 && sameUid_ == target.Uid() && sameWritten_ == target.written_;
}

bool Surface::TryPack(float uMax, float vMax) const {
    if (BytesPerPixel(desc_.format) != 4 || (desc_.usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL))) return false;
    std::lock_guard<std::mutex> lock(layout_);
    if (locked_.load() || !bits_ || changing_) return false;
    const i32 w = i32(desc_.width), h = i32(desc_.height), stride = pitch_ / 4;
    const u32* px = reinterpret_cast<const u32*>(bits_);
    const u32 pad = px[size_t(h - 1) * stride + (w - 1)];
    // The box: rows from the bottom while they are all padding, then in each
    // row above from the right.
    i32 boxH = h;
    for (; boxH > 0; --boxH) {
        const u32* row = px + size_t(boxH - 1) * stride;
        i32 x = w;
        while (x > 0 && row[x - 1] == pad) --x;
        if (x > 0) break;
    }
    i32 boxW = 0;
    for (i32 y = 0; y < boxH; ++y) {
        const u32* row = px + size_t(y) * stride;
        i32 x = w;
        while (x > boxW && row[x - 1] == pad) --x;
        if (x > boxW) boxW = x;
    }
    // One column and one row of padding stay for the clamped edge. A draw
    // reaching into the padding past the picture (one with blank edges drawn
    // whole) keeps what it reaches too.
    auto reach = [](float m, i32 size) { return m < float(size - 1) ? (m < 0.0f ? 1 : i32(std::ceil(m)) + 1) : size; };
    const i32 pw = std::min(std::max(boxW + 1, reach(uMax, w)), w);
    const i32 ph = std::min(std::max(boxH + 1, reach(vMax, h)), h);
    if (i64(pw) * ph * kPackMinSaving > i64(w) * h * (kPackMinSaving - 1)) return false;
    if (uMax > float(pw - 1) || vMax > float(ph - 1)) return false;
    const i32 pitch = PackedPitch(pw);
    const size_t boxBytes = size_t(pitch) * size_t(ph), wholeBytes = size_t(pitch_) * size_t(h);
    // Rows moved up within the pixels' own mapping, its tail then given back,
    // so that the whole layout and the box are never both held: each row
    // lands at or before where it was read, past every row still to be read.
    const bool inPlace = pitch <= pitch_ && (kSanitizedHeap || (boxBytes >= kMappedFrom && wholeBytes >= kMappedFrom));
    u8* box = inPlace ? bits_ : AllocPixels(boxBytes, true);
    if (!box) return false;
    if (!inPlace) AddPixelBytes(i64(boxBytes));
    u32 alphas = pad;
    for (i32 y = 0; y < ph; ++y) {
        u32* d = reinterpret_cast<u32*>(box + size_t(y) * size_t(pitch));
        if (y < boxH) {
            const u32* src = px + size_t(y) * stride;
            for (i32 x = 0; x < boxW; ++x) alphas &= src[x];
            std::memmove(d, src, size_t(boxW) * 4);
            Fill32(d + boxW, size_t(pitch / 4 - boxW), pad);
        } else {
            Fill32(d, size_t(pitch / 4), pad);
        }
    }
    if (inPlace && kSanitizedHeap) {
        // The sanitizer's heap block: shrunk (perhaps moved) instead.
        if (u8* shrunk = static_cast<u8*>(std::realloc(box, boxBytes))) bits_ = box = shrunk;
    } else if (inPlace) {
        const size_t kept = RoundUp(boxBytes, PageSize()), mapped = RoundUp(wholeBytes, PageSize());
        if (mapped > kept) munmap(box + kept, mapped - kept);
    }
    AdoptPacked(box, pitch, pw, ph, pad, (alphas >> 24) == 0xFF, false);
    return true;
}

bool Surface::PackFill() const {
    if (BytesPerPixel(desc_.format) != 4 || (desc_.usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL))) return false;
    std::lock_guard<std::mutex> lock(layout_);
    if (locked_.load() || !bits_ || changing_) return false;
    const i32 w = i32(desc_.width), h = i32(desc_.height);
    // Sampling clamps to the edge, so every coordinate, filtered or not,
    // reads the value from a box of any size: a small one serves every draw.
    const i32 pw = std::min(w, kUniformSide), ph = std::min(h, kUniformSide);
    if (i64(pw) * ph * kPackMinSaving > i64(w) * h * (kPackMinSaving - 1)) return false;
    const i32 pitch = PackedPitch(pw);
    u8* box = AllocPixels(size_t(pitch) * size_t(ph), true);
    if (!box) return false;
    AddPixelBytes(i64(pitch) * ph);
    const u32 value = pending_.value;
    Fill32(reinterpret_cast<u32*>(box), size_t(pitch / 4) * size_t(ph), value);
    pending_.active = false;
    // The whole layout, made again, takes the value from the padding.
    if (value != 0) untouched_ = false;
    AdoptPacked(box, pitch, pw, ph, value, (value >> 24) == 0xFF, true);
    return true;
}

void Surface::AdoptPacked(u8* box, i32 pitch, i32 width, i32 height, u32 pad, bool opaque, bool uniform) const {
    packedOpaque_ = opaque;
    packedUniform_ = uniform;
    packedPitch_ = pitch;
    packedWidth_ = width;
    packedHeight_ = height;
    padValue_ = pad;
    const i64 whole = i64(pitch_) * i64(desc_.height);
    if (box == bits_) {
        // Packed within the pixels' mapping, its tail already given back.
        AddPixelBytes(i64(pitch) * height - whole);
    } else {
        AddPixelBytes(-whole);
        FreePixels(bits_, size_t(whole));
    }
    bits_ = nullptr;
    packed_.store(box);
}

void Surface::Unpack(bool keepPixels) const {
    std::lock_guard<std::mutex> lock(layout_);
    u8* box = packed_.load();
    if (!box) return;
    const size_t bytes = size_t(pitch_) * desc_.height;
    // As made: a lockable texture's padding of zero, already there in fresh
    // pages, is not written, so its rows past the box stay untouched.
    u8* bits = AllocPixels(bytes, !lockable_, hugeLater_);
    // Without memory for the whole layout the box stays; the caller then
    // finds no pixels, as with a surface that could not be made.
    if (!bits) return;
    const i32 w = i32(desc_.width), h = i32(desc_.height), boxW = packedWidth_, boxH = packedHeight_;
    const bool writePad = keepPixels && padValue_ != 0;
    const i32 rows = !keepPixels ? 0 : writePad ? h : boxH;
    if (!keepPixels) untouched_ = true;
    for (i32 y = 0; y < rows; ++y) {
        u32* d = reinterpret_cast<u32*>(bits + size_t(y) * size_t(pitch_));
        if (y < boxH) {
            std::memcpy(d, box + size_t(y) * size_t(packedPitch_), size_t(boxW) * 4);
            if (writePad) Fill32(d + boxW, size_t(w - boxW), padValue_);
        } else {
            Fill32(d, size_t(w), padValue_);
        }
    }
    bits_ = bits;
    hugeAdvised_ = 0;
    ++written_;
    AddPixelBytes(i64(bytes));
    // A draw on another thread may still read the box.
    if (retired_) AddPixelBytes(-retiredBytes_);
    FreePixels(retired_, size_t(retiredBytes_));
    retired_ = box;
    retiredBytes_ = i64(packedPitch_) * packedHeight_;
    packed_.store(nullptr);
}

void Surface::WillWrite(const Rect& rect) const {
    if (!hugeLater_ || !bits_ || rect.left >= rect.right || rect.top >= rect.bottom) return;
    const size_t bpp = BytesPerPixel(desc_.format);
    // Pages between the rows' written parts would stay untouched.
    if (size_t(pitch_) - size_t(rect.right - rect.left) * bpp >= PageSize()) return;
    const size_t from = size_t(rect.top) * size_t(pitch_) + size_t(rect.left) * bpp;
    const size_t to = size_t(rect.bottom - 1) * size_t(pitch_) + size_t(rect.right) * bpp;
    for (size_t k = RoundUp(from, kHugePage) / kHugePage; k < to / kHugePage && k < 64; ++k) {
        const u64 bit = u64(1) << k;
        if (hugeAdvised_ & bit) continue;
        hugeAdvised_ |= bit;
        madvise(bits_ + k * kHugePage, kHugePage, MADV_HUGEPAGE);
    }
}

void Surface::MarkWritten() const { version_.store(g_nextVersion++, std::memory_order_release); }

namespace {
bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

u64 Surface::VersionOutside(const Rect& rect) const {
    const u64 v = Version();
    return overwrittenVersion_ == v && SameRect(overwritten_, rect) ? outsideVersion_ : v;
}

void Surface::MarkOverwrote(const Rect& rect, u64 before) const {
    if (overwrittenVersion_ != before || !SameRect(overwritten_, rect)) outsideVersion_ = before;
    overwritten_ = rect;
    overwrittenVersion_ = Version();
}

void Surface::DrawHeldBack() const {
    if (recorder_) recorder_->DrawHeldBack(this);
}

void Surface::DeferFill(u32 value) {
    // Written whole when it is next used, unless there is nothing to write.
    if (!(untouched_ && value == 0)) WillWrite(Rect{0, 0, i32(desc_.width), i32(desc_.height)});
    held_.active = false;
    pending_.active = true;
    pending_.value = value;
    MarkWritten();
}

void Surface::DeferFill(const Rect& rect, u32 pattern) {
    // One fill held at a time: an earlier one goes first unless this one
    // covers it.
    if (pending_.active) WritePending();
    const Rect& was = held_.rect;
    if (held_.active &&
        !(rect.left <= was.left && rect.top <= was.top && rect.right >= was.right && rect.bottom >= was.bottom))
        WriteHeld();
    held_.active = true;
    held_.rect = rect;
    held_.pattern = pattern;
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
    {
        // Under the layout's lock, so that a draw packing the pixels sees it.
        std::lock_guard<std::mutex> layout(layout_);
        bool expected = false;
        if (!locked_.compare_exchange_strong(expected, true)) return ERR_INVALIDCALL;
        // Pixels rewritten after they were packed (a text texture's, at every
        // page) would pay for the whole layout's fresh pages and copy at each
        // write: they stay unpacked from now on.
        if (packed_.load()) changing_ = true;
    }
    out->pitch = pitch_;
    out->bits = Bits() + size_t(r.top) * size_t(pitch_) + size_t(r.left) * BytesPerPixel(desc_.format);
    return RESULT_OK;
}

Result Surface::Fill(u32 value) {
    if (!lockable_ || BytesPerPixel(desc_.format) != 4 || locked_.load()) return ERR_INVALIDCALL;
    if (detail::TakeLockFailure()) return ERR_INVALIDCALL;
    if (deferredUses_.load(std::memory_order_acquire) > 0) DrawHeldBack();
    // Every pixel is overwritten: a packed box need not be copied back.
    if (packed_.load()) Unpack(false);
    Settle();
    if (!bits_) return ERR_INVALIDCALL;
    DeferFill(value);
    ++written_;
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

namespace host::gpu::headless {

i64 PixelBytes() { return g_pixelBytes.load(); }
i64 PeakPixelBytes() { return g_peakPixelBytes.load(); }
void ResetPeakPixelBytes() { g_peakPixelBytes.store(g_pixelBytes.load()); }

i64 ResidentPixelBytes(const Surface& surface) {
    std::lock_guard<std::mutex> lock(surface.layout_);
    const u8* bits = surface.bits_ ? surface.bits_ : surface.packed_.load();
    const size_t bytes = surface.bits_ ? size_t(surface.pitch_) * surface.desc_.height
                                       : size_t(surface.packedPitch_) * size_t(surface.packedHeight_);
    if (!bits || bytes == 0) return 0;
    const i64 pages = sys::ResidentPages(bits, bytes);
    return pages < 0 ? -1 : pages * i64(PageSize());
}

}  // namespace host::gpu::headless
