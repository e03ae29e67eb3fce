// The record of a device's frame: every clear, draw and copy since the last
// present with what it reads, so that a frame identical to the one on screen
// is neither rasterised nor presented. Internal to host/gpu.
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
// While the frame so far equals the start of the last presented one, its
// commands are held back instead of drawn. At the first difference they are
// drawn in order and the rest of the frame is drawn at once; at present a
// frame that stayed equal to the end is dropped. Anyone reaching the pixels of
// a surface a held-back command uses (a lock, an upload, a read-back) has them
// drawn first, and a command on a locked surface is drawn at once and makes
// the frame one that is not compared.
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
    };
    struct Record {
        std::vector<u8> bytes;
        std::vector<Target> targets;
        bool valid = true;
    };

    Target* FindTarget(u64 uid);
    void Append(const FrameCommand& c, bool* first);
    void DrawPending();
    void Execute(const FrameCommand& c);

    std::recursive_mutex mutex_;
    std::vector<FrameCommand> pending_;
    Record current_, last_;
    bool matching_ = false;
};

}  // namespace host::gpu::detail
