#include "host/gpu/detail/frame_record.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>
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
        PutBytes(&value, sizeof value);
    }
    void PutRect(const Rect& r) {
        static_assert(sizeof r == 4 * sizeof(i32));
        PutBytes(&r, sizeof r);
    }
    void PutBytes(const void* from, size_t n) {
        if (size_ + n > sizeof bytes_) {
            overflowed_ = true;
            return;
        }
        std::memcpy(bytes_ + size_, from, n);
        size_ += n;
    }
    const u8* data() const { return bytes_; }
    size_t size() const { return size_; }
    bool overflowed() const { return overflowed_; }

private:
    u8 bytes_[512];
    size_t size_ = 0;
    bool overflowed_ = false;
};

// Vertices go into the record as they lie in memory: their fields, no gaps.
static_assert(sizeof(raster::Vertex) == 6 * sizeof(float) + sizeof(u32));
static_assert(std::is_trivially_copyable_v<raster::Vertex>);
static_assert(sizeof(raster::ViewportMap) == 4 * sizeof(float));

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

bool Empty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

Rect Union(const Rect& a, const Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return Empty(r) ? Rect{} : r;
}

bool Covers(const Rect& outer, const Rect& inner) {
    return Empty(inner) || (outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
                            outer.bottom >= inner.bottom);
}

Rect Moved(const Rect& r, i32 dx, i32 dy) {
    return Empty(r) ? Rect{} : Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

Rect Widened(const Rect& r, i32 by) {
    return Empty(r) ? Rect{} : Rect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

i32 Clamped(double v) { return v < -1e9 ? i32(-1e9) : v > 1e9 ? i32(1e9) : i32(v); }

// The pixels a draw may write: its polygon's box where every vertex lies in
// front (with a pixel to spare for the rasterizer's rounding), else its clip.
Rect DrawBounds(const FrameCommand& c) {
    const Rect& clip = c.state.clip;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < c.count; ++i) {
        const raster::Vertex& v = c.vertices[i];
        if (!(v.w > 0.0f)) return clip;
        double x = double(v.x) / v.w, y = double(v.y) / v.w;
        if (c.space == raster::Space::Clip) {
            x = (x + 1.0) * 0.5 * c.viewport.width + 0.5;
            y = (1.0 - y) * 0.5 * c.viewport.height + 0.5;
        }
        x += c.viewport.x;
        y += c.viewport.y;
        if (!(x == x && y == y)) return clip;
        if (i == 0 || x < x0) x0 = x;
        if (i == 0 || y < y0) y0 = y;
        if (i == 0 || x > x1) x1 = x;
        if (i == 0 || y > y1) y1 = y;
    }
    return Intersect(clip, Rect{Clamped(std::floor(x0)) - 1, Clamped(std::floor(y0)) - 1, Clamped(std::ceil(x1)) + 1,
                                Clamped(std::ceil(y1)) + 1});
}

// A pixel-space draw whose texel (u, v) lands at (u + dx, v + dy) for whole
// dx and dy plus one offset both share: its texels' changes stay near.
bool DrawShift(const FrameCommand& c, i32* dx, i32* dy) {
    if (!c.texture || c.space != raster::Space::Pixels || c.count < 3) return false;
    const float ox = c.vertices[0].x - c.vertices[0].u, oy = c.vertices[0].y - c.vertices[0].v;
    for (int i = 0; i < c.count; ++i) {
        const raster::Vertex& v = c.vertices[i];
        if (v.w != 1.0f || v.x - v.u != ox || v.y - v.v != oy) return false;
    }
    const double fx = std::floor(double(ox) + c.viewport.x), fy = std::floor(double(oy) + c.viewport.y);
    if (!(std::fabs(fx) < 1e6 && std::fabs(fy) < 1e6)) return false;
    *dx = i32(fx);
    *dy = i32(fy);
    return true;
}

// Bilinear taps and the offset's fraction reach this far either way.
constexpr i32 kShiftReach = 2;

}  // namespace

bool SkipUnchangedFrames() { return g_skip.load(); }

FrameRecorder::~FrameRecorder() { Forget(); }

FrameRecorder::Target* FrameRecorder::FindTarget(u64 uid) {
    for (Target& t : current_.targets)
        if (t.uid == uid) return &t;
    return nullptr;
}

int FrameRecorder::TargetIndex(u64 uid) const {
    for (size_t i = 0; i < current_.targets.size(); ++i)
        if (current_.targets[i].uid == uid) return int(i);
    return -1;
}

void FrameRecorder::Append(const FrameCommand& c, bool* first) {
    Entry e;
    e.offset = current_.bytes.size();
    e.kind = c.kind;
    e.target = c.target->Uid();
    e.source = c.texture ? c.texture->Uid() : 0;
    if (c.kind == FrameCommand::Kind::Draw) {
        e.bounds = DrawBounds(c);
        e.shifted = DrawShift(c, &e.dx, &e.dy);
        e.reach = kShiftReach;
    } else {
        e.bounds = c.rect;
        if (c.kind == FrameCommand::Kind::Copy) {
            e.from = c.from;
            e.shifted = c.from.right - c.from.left == c.rect.right - c.rect.left &&
                        c.from.bottom - c.from.top == c.rect.bottom - c.rect.top;
            e.dx = c.rect.left - c.from.left;
            e.dy = c.rect.top - c.from.top;
        }
    }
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
        b.PutBytes(&c.viewport, sizeof c.viewport);
        b.Put(u8(c.space));
        b.Put(u32(c.cull));
        b.Put(i32(c.count));
        const int n = std::min(c.count, raster::kMaxPolygonVertices);
        if (n > 0) b.PutBytes(c.vertices, size_t(n) * sizeof c.vertices[0]);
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
        const u64 start = overwrites && IsWhole(*c.target, c.rect) ? u64(0)
                          : overwrites                             ? c.target->VersionOutside(c.rect)
                                                                   : c.target->Version();
        b.Put(start);
        const Rect whole{0, 0, i32(c.target->Desc().width), i32(c.target->Desc().height)};
        current_.targets.push_back(Target{uid, c.target, c.target->Version(), start, whole});
    }
    // A command that does not fit could not be told from another.
    if (b.overflowed()) current_.valid = false;
    current_.bytes.insert(current_.bytes.end(), b.data(), b.data() + b.size());
    e.size = b.size();
    current_.entries.push_back(e);
}

bool FrameRecorder::LinesUp(const FrameCommand& c) const {
    const size_t i = current_.entries.size() - 1;
    return !current_.entries.empty() && i < last_.entries.size() && last_.entries[i].kind == c.kind &&
           last_.entries[i].target == c.target->Uid();
}

void FrameRecorder::Submit(FrameCommand c) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Pixels a caller may be writing through a lock are drawn with as they
    // are now, and such a frame cannot stand for another.
    const bool locked = c.target->IsLocked() || (c.texture && c.texture->IsLocked());
    if (locked) current_.valid = false;
    bool first = false;
    if (current_.valid) {
        Append(c, &first);
        if (current_.bytes.size() > kMaxRecordBytes) current_.valid = false;
    }
    if (!current_.valid) {
        current_.bytes.clear();
        current_.targets.clear();
        current_.entries.clear();
    }
    if (matching_ && g_skip.load() && current_.valid && LinesUp(c)) {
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

void FrameRecorder::DrawPending(const std::vector<Rect>* damage) {
    std::vector<FrameCommand> commands;
    commands.swap(pending_);
    // All marks go first, so that drawing them does not come back here.
    for (const FrameCommand& c : commands) {
        --c.target->deferredUses_;
        if (c.texture) --c.texture->deferredUses_;
    }
    for (const FrameCommand& c : commands) {
        const int ti = TargetIndex(c.target->Uid());
        if (damage && ti >= 0) {
            const Rect& whole = current_.targets[size_t(ti)].whole;
            const Rect clip = Intersect((*damage)[size_t(ti)], whole);
            if (Empty(clip)) continue;
            Execute(c, Covers(clip, whole) ? nullptr : &clip);
        } else {
            Execute(c);
        }
        if (ti >= 0) current_.targets[size_t(ti)].version = c.target->Version();
    }
    // Its buffer serves the next frame, without a trip through the allocator.
    if (pending_.empty()) {
        commands.clear();
        pending_.swap(commands);
    }
}

bool FrameRecorder::FindDamage(std::vector<Rect>* damage) {
    const std::vector<Entry>& now = current_.entries;
    const std::vector<Entry>& was = last_.entries;
    const size_t n = current_.targets.size();
    // What may differ from the last frame so far, target by target; a target
    // that starts from other pixels may differ anywhere.
    std::vector<Rect>& d = *damage;
    d.assign(n, Rect{});
    for (size_t t = 0; t < n; ++t)
        if (current_.targets[t].start != last_.targets[t].start) d[t] = current_.targets[t].whole;
    std::vector<int>& targetOf = targetOf_;
    std::vector<int>& sourceOf = sourceOf_;
    std::vector<int>& lastWrite = lastWrite_;
    targetOf.assign(now.size(), 0);
    sourceOf.assign(now.size(), 0);
    lastWrite.assign(n, -1);
    for (size_t i = 0; i < now.size(); ++i) {
        const Entry& e = now[i];
        const int t = TargetIndex(e.target), s = e.source ? TargetIndex(e.source) : -1;
        if (t < 0 || t == s) return false;
        targetOf[i] = t;
        sourceOf[i] = s;
        lastWrite[size_t(t)] = int(i);
    }
    // What a command reads of its source: a draw, clamped at the edges,
    // perhaps all of it.
    auto readable = [&](const Entry& e, size_t s) {
        const Rect& whole = current_.targets[s].whole;
        return e.kind == FrameCommand::Kind::Copy ? e.from : Rect{1, 1, whole.right - 1, whole.bottom - 1};
    };
    // Where a change to what a command reads lands on its target.
    auto carried = [&](const Entry& e, size_t s, const Rect& changed) -> Rect {
        const Rect read = Intersect(changed, e.kind == FrameCommand::Kind::Copy ? e.from : changed);
        if (Empty(read)) return Rect{};
        if (e.shifted && Covers(readable(e, s), read))
            return Intersect(e.bounds, Widened(Moved(read, e.dx, e.dy), e.reach));
        return e.bounds;
    };
    for (size_t i = 0; i < now.size(); ++i) {
        const Entry& e = now[i];
        const size_t t = size_t(targetOf[i]);
        const bool differs = e.size != was[i].size ||
                             std::memcmp(current_.bytes.data() + e.offset, last_.bytes.data() + was[i].offset, e.size);
        if (differs) {
            d[t] = Union(d[t], Union(e.bounds, was[i].bounds));
            continue;
        }
        const Rect in = sourceOf[i] >= 0 ? carried(e, size_t(sourceOf[i]), d[size_t(sourceOf[i])]) : Rect{};
        // The same clear or copy writes the same over what differed.
        if (e.kind != FrameCommand::Kind::Draw && Covers(e.bounds, d[t])) d[t] = Rect{};
        d[t] = Union(d[t], in);
    }
    // A surface read and then written again in the frame holds, where it is
    // not drawn, what the frame's end leaves, not what was read: whatever
    // the drawn part of the reader needs of it is drawn too.
    for (int round = 0;; ++round) {
        if (round == 8) return false;
        bool grew = false;
        for (size_t i = 0; i < now.size(); ++i) {
            const int s = sourceOf[i];
            if (s < 0 || lastWrite[size_t(s)] < int(i)) continue;
            const Entry& e = now[i];
            const Rect reach = Intersect(d[size_t(targetOf[i])], e.bounds);
            if (Empty(reach)) continue;
            Rect need = Widened(Moved(reach, -e.dx, -e.dy), e.reach);
            if (!e.shifted || !Covers(readable(e, size_t(s)), need))
                need = e.kind == FrameCommand::Kind::Copy ? e.from : current_.targets[size_t(s)].whole;
            if (Covers(d[size_t(s)], need)) continue;
            d[size_t(s)] = Union(d[size_t(s)], need);
            grew = true;
        }
        if (!grew) return true;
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
    parts_.clear();
    // Lined up to the end, over targets that hold what the last frame left.
    bool aligned = matching_ && current_.valid && last_.valid && current_.entries.size() == last_.entries.size() &&
                   current_.targets.size() == last_.targets.size();
    for (size_t i = 0; aligned && i < current_.targets.size(); ++i) {
        const Target& now = current_.targets[i];
        SurfacePtr s = now.surface.lock();
        aligned = s && now.uid == last_.targets[i].uid && now.version == last_.targets[i].version &&
                  s->Version() == now.version;
    }
    std::vector<Rect>& damage = damage_;
    if (aligned && FindDamage(&damage)) {
        DrawPending(&damage);
        for (size_t i = 0; i < current_.targets.size(); ++i)
            parts_.push_back(Part{current_.targets[i].uid, last_.targets[i].version,
                                  Intersect(damage[i], current_.targets[i].whole)});
    } else {
        DrawPending();
    }
    // A target written past the record (a lock, a copy) makes the frame
    // one that cannot be compared.
    for (const Target& t : current_.targets) {
        SurfacePtr s = t.surface.lock();
        if (s && s->Version() != t.version) current_.valid = false;
    }
    std::swap(last_, current_);
    // Its buffers serve the next frame, without a trip through the allocator.
    current_.bytes.clear();
    current_.targets.clear();
    current_.entries.clear();
    current_.valid = true;
    matching_ = g_skip.load() && last_.valid && !last_.bytes.empty();
}

bool FrameRecorder::ChangedPart(const Surface& surface, u64* before, Rect* changed) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const Part& p : parts_) {
        if (p.uid != surface.Uid()) continue;
        *before = p.before;
        *changed = p.changed;
        return true;
    }
    return false;
}

void FrameRecorder::Forget() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    DrawPending();
    current_ = Record{};
    last_ = Record{};
    last_.valid = false;
    matching_ = false;
    parts_.clear();
}

void FrameRecorder::Execute(const FrameCommand& c, const Rect* clip) {
    const Surface& t = *c.target;
    // Drawn in part, a command writes what lies inside the clip; the rest of
    // the target already holds what it would write there.
    switch (c.kind) {
        case FrameCommand::Kind::ClearColour:
        case FrameCommand::Kind::ClearDepth: {
            const u32 bpp = BytesPerPixel(t.Desc().format);
            const u64 before = t.Version();
            const Rect r = clip ? Intersect(c.rect, *clip) : c.rect;
            if (Empty(r)) return;
            // Held back unless a caller holds a lock on the pixels and would
            // write them after the clear.
            if (t.IsLocked())
                FillRect(t, r, c.pattern, bpp);
            else if (bpp == 4 && IsWhole(t, r))
                c.target->DeferFill(c.pattern);
            else
                c.target->DeferFill(r, c.pattern);
            t.MarkOverwrote(c.rect, before);
            return;
        }
        case FrameCommand::Kind::Copy: {
            const u64 before = t.Version();
            if (clip && Empty(Intersect(c.rect, *clip))) return;
            StretchPixels(*c.texture, c.from, *c.target, c.rect, clip);
            t.MarkOverwrote(c.rect, before);
            return;
        }
        case FrameCommand::Kind::Draw: break;
    }
    raster::DrawState st = c.state;
    if (clip) {
        st.clip = Intersect(st.clip, *clip);
        if (Empty(st.clip)) return;
    }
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
