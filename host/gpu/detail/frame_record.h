// The record of a device's frame: every clear, draw and copy since the last
// present with what it reads, so that a frame identical to the one on screen
// is neither rasterised nor presented, and one that differs from it in a few
// commands costs only the pixels those commands reach.
//
// Each command is written into the record as bytes: its states, vertices and
// rectangles, its target, and its texture or the surface it copies from with
// that surface's content version (or a mark that this frame drew it itself).
// A target's first write of the frame also names the version it starts from,
// unless it overwrites the whole target; a clear or copy names the version
// whose pixels outside its rectangle the target still holds. Two records with
// the same bytes, started from targets that still hold what the earlier one
// left, draw the same pixels.
//
// While the frame so far lines up with the last presented one (command by
// command the same kind on the same target), its commands are held back
// instead of drawn. At present a frame that lined up to the end, over targets
// that still hold what the last one left, is drawn only inside each target's
// damage: the bounds of the commands that differ (old and new), widened by
// what draws and copies take from damaged surfaces. Outside it every command
// would write what it wrote last time over the same pixels. A frame that
// stops lining up is drawn in full from there on. Anyone reaching the pixels
// of a surface a held-back command uses (a lock, an upload, a read-back) has
// them drawn first, and a command on a locked surface is drawn at once and
// makes the frame one that is not compared.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "host/gpu/detail/raster.h"
#include "host/gpu/surface.h"
#include "host/gpu/types.h"

namespace host::gpu::detail {

// False while a test has turned the comparison off (headless.h).
bool SkipUnchangedFrames();

struct FrameCommand {
    enum class Kind : u8 { Draw, ClearColour, ClearDepth, Copy };
    Kind kind = Kind::Draw;
    SurfacePtr target;
    // Draws: the texture (null: none), the states with the texture's pixels
    // left for drawing time, and the polygon. Copies: the surface copied from.
    SurfacePtr texture;
    raster::DrawState state;
    raster::ViewportMap viewport;
    raster::Space space = raster::Space::Pixels;
    Cull cull = Cull::None;
    int count = 0;
    raster::Vertex vertices[raster::kMaxPolygonVertices];
    // Clears: the rectangle inside the target and one pixel in its format.
    // Copies: the rectangle written, the one read and the filter.
    Rect rect;
    u32 pattern = 0;
    Rect from;
    TextureFilter filter = TextureFilter::None;
};

class FrameRecorder {
public:
    ~FrameRecorder();

    // Draws the command or holds it back; the pixels come out the same.
    void Submit(FrameCommand command);
    // At present: a frame equal to the last presented one is dropped (its
    // targets already hold its pixels), any other one drawn.
    void EndFrame();
    // After EndFrame: true when the frame just ended left `surface` as it was
    // at version `before` outside `changed` (perhaps empty); false when it
    // may have written any of it.
    bool ChangedPart(const Surface& surface, u64* before, Rect* changed);
    // Draws what is held back and forgets both records (reset, release).
    void Forget();
    // Called by a surface whose pixels are reached while commands that use
    // them are held back.
    void DrawHeldBack(const Surface* surface);

private:
    struct Target {
        u64 uid = 0;
        std::weak_ptr<Surface> surface;
        u64 version = 0;  // after the last command of the frame that wrote it
        u64 start = 0;    // what its first write names it starts from
        Rect whole;
    };
    // Where a command's bytes lie, what it writes and reads.
    struct Entry {
        size_t offset = 0, size = 0;
        FrameCommand::Kind kind = FrameCommand::Kind::Draw;
        u64 target = 0, source = 0;
        Rect bounds;  // the pixels of the target it may write
        Rect from;    // what a copy reads
        // A copy unscaled, or a draw whose texels land on the target moved by
        // (dx, dy) give or take `reach` pixels.
        bool shifted = false;
        i32 dx = 0, dy = 0, reach = 0;
    };
    struct Record {
        std::vector<u8> bytes;
        std::vector<Target> targets;
        std::vector<Entry> entries;
        bool valid = true;
    };

    Target* FindTarget(u64 uid);
    int TargetIndex(u64 uid) const;
    void Append(const FrameCommand& c, bool* first);
    bool LinesUp(const FrameCommand& c) const;
    // Per target of the current record the part to draw; false when the frame
    // cannot be drawn in part.
    bool FindDamage(std::vector<Rect>* damage);
    void DrawPending(const std::vector<Rect>* damage = nullptr);
    void Execute(const FrameCommand& c, const Rect* clip = nullptr);

    std::recursive_mutex mutex_;
    std::vector<FrameCommand> pending_;
    Record current_, last_;
    bool matching_ = false;
    // What the last EndFrame left of each target drawn in part.
    struct Part {
        u64 uid = 0, before = 0;
        Rect changed;
    };
    std::vector<Part> parts_;
    // FindDamage's own, kept for the next frame.
    std::vector<Rect> damage_;
    std::vector<int> targetOf_, sourceOf_, lastWrite_;
};

}  // namespace host::gpu::detail
