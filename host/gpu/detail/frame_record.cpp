#include "host/gpu/detail/frame_record.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "host/gpu/detail/surface_copy.h"
#include "host/gpu/headless.h"
#include "host/gpu/pixel_format.h"
#include "host/sys/backend.h"

namespace host::gpu::detail {
namespace {

// A frame longer than this is drawn as it comes and never compared: a
// program that never presents must not grow its record without end.
constexpr size_t kMaxRecordBytes = size_t(4) << 20;

std::atomic<bool> g_skip{true};
std::atomic<int> g_rasterised{0};

void ResetHeadlessState() {
    g_skip = true;
    g_rasterised = 0;
}

const bool g_registered = (RegisterHeadlessReset(&ResetHeadlessState), true);

// One command's bytes, gathered before they join the record: a draw of
// kMaxPolygonVertices vertices takes well under this.
class Chunk {
public:
    template <class T>
    void Put(T value) {
        static_assert(sizeof value <= 8);
        if (size_ + sizeof value > sizeof bytes_) {
            overflowed_ = true;
            return;
        }
        std::memcpy(bytes_ + size_, &value, sizeof value);
        size_ += sizeof value;
    }
    void PutRect(const Rect& r) {
        Put(r.left);
        Put(r.top);
        Put(r.right);
        Put(r.bottom);
    }
    const u8* data() const { return bytes_; }
    size_t size() const { return size_; }
    bool overflowed() const { return overflowed_; }

private:
    u8 bytes_[512];
    size_t size_ = 0;
    bool overflowed_ = false;
};

bool IsWhole(const Surface& s, const Rect& r) {
    return r.left == 0 && r.top == 0 && r.right == i32(s.Desc().width) && r.bottom == i32(s.Desc().height);
}

raster::TargetView TargetOf(const Surface& s) {
    raster::TargetView t;
    t.bits = s.DrawBits();
    t.pending = s.Pending();
    t.pitch = s.Pitch();
    t.width = i32(s.Desc().width);
    t.height = i32(s.Desc().height);
    t.format = s.Desc().format;
    return t;
}

void FillRect(const Surface& s, const Rect& r, u32 pattern, u32 bpp) {
    u8* bits = s.Bits();
    for (i32 y = r.top; y < r.bottom; ++y) {
        u8* row = bits + size_t(y) * size_t(s.Pitch()) + size_t(r.left) * bpp;
        if (bpp == 4)
            Fill32(reinterpret_cast<u32*>(row), size_t(r.right - r.left), pattern);
        else
            std::fill_n(reinterpret_cast<u16*>(row), r.right - r.left, u16(pattern));
    }
}

}  // namespace

bool SkipUnchangedFrames() { return g_skip.load(); }

FrameRecorder::~FrameRecorder() { Forget(); }

FrameRecorder::Target* FrameRecorder::FindTarget(u64 uid) {
    for (Target& t : current_.targets)
        if (t.uid == uid) return &t;
    return nullptr;
}

void FrameRecorder::Append(const FrameCommand& c, bool* first) {
    Chunk b;
    b.Put(u8(c.kind));
    // What the texture or the copy's source holds: its version, or this
    // frame's own drawing.
    const u64 from = c.texture ? c.texture->Uid() : 0;
    b.Put(from);
    b.Put(from == 0 || FindTarget(from) ? u64(0) : c.texture->Version());
    if (c.kind == FrameCommand::Kind::Draw) {
        const raster::DrawState& s = c.state;
        b.PutRect(s.clip);
        b.Put(u32(s.minFilter));
        b.Put(u32(s.magFilter));
        b.Put(u8(s.colour));
        b.Put(u8(s.alpha));
        b.Put(u8(s.blend));
        b.Put(u32(s.srcBlend));
        b.Put(u32(s.dstBlend));
        b.Put(c.viewport.x);
        b.Put(c.viewport.y);
        b.Put(c.viewport.width);
        b.Put(c.viewport.height);
        b.Put(u8(c.space));
        b.Put(u32(c.cull));
        b.Put(i32(c.count));
        for (int i = 0; i < c.count; ++i) {
            const raster::Vertex& v = c.vertices[i];
            b.Put(v.x);
            b.Put(v.y);
            b.Put(v.z);
            b.Put(v.w);
            b.Put(v.u);
            b.Put(v.v);
            b.Put(v.diffuse);
        }
    } else if (c.kind == FrameCommand::Kind::Copy) {
        b.PutRect(c.from);
        b.PutRect(c.rect);
        b.Put(u32(c.filter));
    } else {
        b.PutRect(c.rect);
        b.Put(c.pattern);
    }
    // The target, and on its first write what it starts from, unless this
    // write covers all of it.
    const u64 uid = c.target->Uid();
    b.Put(uid);
    *first = FindTarget(uid) == nullptr;
    b.Put(u8(*first));
    if (*first) {
        // A clear or copy leaves only what lies outside its rectangle.
        const bool overwrites = c.kind != FrameCommand::Kind::Draw;
        b.Put(overwrites && IsWhole(*c.target, c.rect) ? u64(0)
              : overwrites                             ? c.target->VersionOutside(c.rect)
                                                       : c.target->Version());
        current_.targets.push_back(Target{uid, c.target, c.target->Version()});
    }
    // A command that does not fit could not be told from another.
    if (b.overflowed()) current_.valid = false;
    current_.bytes.insert(current_.bytes.end(), b.data(), b.data() + b.size());
}

void FrameRecorder::Submit(FrameCommand c) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Pixels a caller may be writing through a lock are drawn with as they
    // are now, and such a frame cannot stand for another.
    const bool locked = c.target->IsLocked() || (c.texture && c.texture->IsLocked());
    if (locked) current_.valid = false;
    const size_t at = current_.bytes.size();
    bool first = false;
    if (current_.valid) {
        Append(c, &first);
        if (current_.bytes.size() > kMaxRecordBytes) current_.valid = false;
    }
    if (!current_.valid) {
        current_.bytes.clear();
        current_.targets.clear();
    }
    const size_t end = current_.bytes.size();
    if (matching_ && g_skip.load() && current_.valid && last_.bytes.size() >= end &&
        std::memcmp(current_.bytes.data() + at, last_.bytes.data() + at, end - at) == 0) {
        ++c.target->deferredUses_;
        if (c.texture) ++c.texture->deferredUses_;
        pending_.push_back(std::move(c));
        return;
    }
    if (matching_) {
        matching_ = false;
        DrawPending();
    }
    Execute(c);
    if (Target* t = FindTarget(c.target->Uid())) t->version = c.target->Version();
}

void FrameRecorder::DrawPending() {
    std::vector<FrameCommand> commands;
    commands.swap(pending_);
    // All marks go first, so that drawing them does not come back here.
    for (const FrameCommand& c : commands) {
        --c.target->deferredUses_;
        if (c.texture) --c.texture->deferredUses_;
    }
    for (const FrameCommand& c : commands) {
        Execute(c);
        if (Target* t = FindTarget(c.target->Uid())) t->version = c.target->Version();
    }
}

void FrameRecorder::DrawHeldBack(const Surface* surface) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (surface->deferredUses_.load() <= 0) return;
    matching_ = false;
    DrawPending();
}

void FrameRecorder::EndFrame() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bool same = matching_ && current_.valid && last_.valid && current_.bytes.size() == last_.bytes.size() &&
                current_.targets.size() == last_.targets.size();
    for (size_t i = 0; same && i < current_.targets.size(); ++i) {
        const Target& now = current_.targets[i];
        SurfacePtr s = now.surface.lock();
        same = s && now.version == last_.targets[i].version && s->Version() == now.version;
    }
    if (same) {
        for (const FrameCommand& c : pending_) {
            --c.target->deferredUses_;
            if (c.texture) --c.texture->deferredUses_;
        }
        pending_.clear();
    } else {
        DrawPending();
        // A target written past the record (a lock, a copy) makes the frame
        // one that cannot be compared.
        for (const Target& t : current_.targets) {
            SurfacePtr s = t.surface.lock();
            if (s && s->Version() != t.version) current_.valid = false;
        }
        std::swap(last_, current_);
    }
    // Its buffers serve the next frame, without a trip through the allocator.
    current_.bytes.clear();
    current_.targets.clear();
    current_.valid = true;
    matching_ = g_skip.load() && last_.valid && !last_.bytes.empty();
}

void FrameRecorder::Forget() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    DrawPending();
    current_ = Record{};
    last_ = Record{};
    last_.valid = false;
    matching_ = false;
}

void FrameRecorder::Execute(const FrameCommand& c) {
    const Surface& t = *c.target;
    switch (c.kind) {
        case FrameCommand::Kind::ClearColour:
        case FrameCommand::Kind::ClearDepth: {
            const u32 bpp = BytesPerPixel(t.Desc().format);
            const u64 before = t.Version();
            // Held back unless a caller holds a lock on the pixels and would
            // write them after the clear.
            if (t.IsLocked())
                FillRect(t, c.rect, c.pattern, bpp);
            else if (bpp == 4 && IsWhole(t, c.rect))
                c.target->DeferFill(c.pattern);
            else
                c.target->DeferFill(c.rect, c.pattern);
            t.MarkOverwrote(c.rect, before);
            return;
        }
        case FrameCommand::Kind::Copy: {
            const u64 before = t.Version();
            StretchPixels(*c.texture, c.from, *c.target, c.rect);
            t.MarkOverwrote(c.rect, before);
            return;
        }
        case FrameCommand::Kind::Draw: break;
    }
    raster::DrawState st = c.state;
    if (c.texture) {
        // Sampling stays inside the polygon's texel coordinates (a NaN
        // keeps the whole texture).
        float uMax = -1.0f, vMax = -1.0f;
        for (int i = 0; i < c.count; ++i) {
            if (!(c.vertices[i].u <= uMax)) uMax = c.vertices[i].u;
            if (!(c.vertices[i].v <= vMax)) vMax = c.vertices[i].v;
        }
        st.texture = c.texture->DrawSource(uMax, vMax);
        // Before the draw takes the target's pixels for writing.
        st.texture.same = c.texture->SameAs(t);
    }
    raster::DrawPolygon(TargetOf(t), st, c.viewport, c.space, c.cull, c.vertices, c.count);
    t.MarkWritten();
    ++g_rasterised;
}

}  // namespace host::gpu::detail

namespace host::gpu::headless {

void SkipUnchangedFrames(bool skip) { detail::g_skip = skip; }
int RasterisedDraws() { return detail::g_rasterised.load(); }

}  // namespace host::gpu::headless
