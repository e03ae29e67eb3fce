// Stands in for the 3D device: creation parameters and capabilities, the back
// buffer and its present onto the window (host/window scales it), the lost
// state with its cooperative-level check and reset, resources, render targets,
// viewports, surface copies, the fixed-function states the engine sets and
// vertex drawing through world x view x projection. All drawing is done by the
// software rasterizer (raster.h), deterministically.
//
// Lost state: a present can lose the device (fault injection). From then on
// presents fail with ERR_DEVICELOST, drawing and clears do nothing, and
// TestCooperativeLevel answers ERR_DEVICELOST (as many times as the test set)
// and then ERR_DEVICENOTRESET. Reset succeeds only when no default-pool
// resource is alive any more (textures, surfaces and sprites made on this
// device in the default pool, and the back buffer held outside the device);
// otherwise it fails with ERR_INVALIDCALL and the device waits for another
// reset.
//
// Threads: resources may be locked and released on any thread (the movie
// renderer writes frames on its own); the device's drawing and state calls
// belong to one thread.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "host/gpu/matrix.h"
#include "host/gpu/texture.h"
#include "host/gpu/types.h"

namespace host::gpu {

namespace raster {
struct Vertex;
}
namespace detail {
class FrameRecorder;
}

class Device;
using DevicePtr = std::shared_ptr<Device>;

class Device {
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Result GetDeviceCaps(Caps* out) const;
    Result GetCreationParameters(CreationParams* out) const;

    // RESULT_OK, ERR_DEVICELOST or ERR_DEVICENOTRESET.
    Result TestCooperativeLevel();
    // New back buffer (and depth buffer) from the parameters, all states back to
    // their defaults. Fills in the chosen size and format as creation does.
    Result Reset(PresentParams* params);
    // The whole back buffer onto the device window (the focus window when the
    // parameters name none; nowhere without either). Not inside a scene. A
    // frame identical to the one on screen was not rasterised (its draws are
    // held back while they repeat it) and is not presented again.
    Result Present();

    Result GetBackBuffer(u32 index, SurfacePtr* out);

    // One level of exactly width x height. USAGE_RENDERTARGET needs the default
    // pool. Sides above the capabilities' largest texture fail.
    // A new texture's pixels are all zero (and cost no memory until written).
    Result CreateTexture(u32 width, u32 height, u32 usage, Format format, Pool pool, TexturePtr* out);
    Result CreateDepthStencilSurface(u32 width, u32 height, Format format, SurfacePtr* out);
    Result CreateOffscreenPlainSurface(u32 width, u32 height, Format format, Pool pool, SurfacePtr* out);

    // Only target 0. Setting a target also sets the viewport to all of it.
    Result SetRenderTarget(u32 index, const SurfacePtr& surface);
    Result GetRenderTarget(u32 index, SurfacePtr* out);
    // Null: no depth surface.
    Result SetDepthStencilSurface(const SurfacePtr& surface);
    // ERR_NOTFOUND (and null) when there is none.
    Result GetDepthStencilSurface(SurfacePtr* out);
    Result SetViewport(const Viewport& viewport);
    Result GetViewport(Viewport* out) const;

    // Clears the viewport (or these rectangles inside it): CLEAR_TARGET with the
    // colour (A8R8G8B8), CLEAR_ZBUFFER with z (needs a depth surface).
    Result Clear(u32 count, const Rect* rects, u32 flags, u32 colour, float z, u32 stencil);
    Result BeginScene();
    Result EndScene();

    Result SetTransform(TransformType type, const Matrix& m);
    Result GetTransform(TransformType type, Matrix* out) const;

    // States and the values this device draws: blending (Zero, One, SrcAlpha,
    // InvSrcAlpha), culling, lighting (on: vertices without normals come out
    // black and transparent, as on the original), z buffering (stored; drawing
    // never tests depth). Sampler 0: point or linear filters, clamped addressing
    // (the default here; wrapping is refused). Stage 0: Disable, SelectArg1/2 and
    // Modulate of the texture and the diffuse; stage 1: Disable only. A value the
    // device does not draw gives ERR_INVALIDCALL and leaves the state unchanged.
    Result SetRenderState(RenderState state, u32 value);
    Result GetRenderState(RenderState state, u32* out) const;
    Result SetSamplerState(u32 sampler, SamplerState state, u32 value);
    Result GetSamplerState(u32 sampler, SamplerState state, u32* out) const;
    Result SetTextureStageState(u32 stage, TextureStageState state, u32 value);
    Result GetTextureStageState(u32 stage, TextureStageState state, u32* out) const;
    Result SetRenderState(RenderState s, Blend v) { return SetRenderState(s, static_cast<u32>(v)); }
    Result SetRenderState(RenderState s, Cull v) { return SetRenderState(s, static_cast<u32>(v)); }
    Result SetSamplerState(u32 i, SamplerState s, TextureFilter v) {
        return SetSamplerState(i, s, static_cast<u32>(v));
    }
    Result SetSamplerState(u32 i, SamplerState s, TextureAddress v) {
        return SetSamplerState(i, s, static_cast<u32>(v));
    }
    Result SetTextureStageState(u32 i, TextureStageState s, TextureOp v) {
        return SetTextureStageState(i, s, static_cast<u32>(v));
    }
    Result SetTextureStageState(u32 i, TextureStageState s, TextureArg v) {
        return SetTextureStageState(i, s, static_cast<u32>(v));
    }

    // Stage 0 only; null unbinds. A system-memory texture cannot be drawn from.
    Result SetTexture(u32 stage, const TexturePtr& texture);
    // Needs FVF_XYZ; FVF_DIFFUSE and FVF_TEX1 are optional.
    Result SetFVF(u32 fvf);
    // Vertices from memory, `stride` bytes apart, in the layout of the FVF.
    // Inside a scene only.
    Result DrawPrimitiveUP(PrimitiveType type, u32 primitiveCount, const void* vertices, u32 stride);

    // Copies between default-pool colour surfaces (back buffer, render
    // targets, off-screen surfaces), converting formats and stretching with a
    // point filter (None or Point). Rectangles null: the whole surface. They
    // must lie inside their surfaces; a surface cannot be copied onto itself.
    Result StretchRect(const SurfacePtr& src, const Rect* srcRect, const SurfacePtr& dst, const Rect* dstRect,
                       TextureFilter filter);
    // Render target (or back buffer) into a system-memory surface of the same
    // size and format.
    Result GetRenderTargetData(const SurfacePtr& renderTarget, const SurfacePtr& dest);
    // GetRenderTargetData of `srcRect` of the render target alone, into the
    // top left of a system-memory surface of the same format at least that
    // large: a read-back needs no more memory than the part it reads.
    Result GetRenderTargetPart(const SurfacePtr& renderTarget, const Rect& srcRect, const SurfacePtr& dest);
    // System-memory surface (or a rectangle of it) into a default-pool surface
    // of the same format, at dstPoint (null: the rectangle's own place).
    Result UpdateSurface(const SurfacePtr& src, const Rect* srcRect, const SurfacePtr& dst, const Point* dstPoint);
    // System-memory texture into a default-pool texture of the same size and format.
    Result UpdateTexture(const TexturePtr& src, const TexturePtr& dst);

private:
    friend class Driver;
    friend class Sprite;

    enum class Coop { Ok, Lost, NeedsReset };
    static constexpr int kStages = 2;
    static constexpr int kStageStates = 6;

    struct States {
        bool zEnable = false;
        Blend srcBlend = Blend::One, dstBlend = Blend::Zero;
        Cull cull = Cull::CCW;
        bool alphaBlend = false;
        bool lighting = true;
        TextureFilter minFilter = TextureFilter::Point, magFilter = TextureFilter::Point;
        TextureAddress addressU = TextureAddress::Clamp, addressV = TextureAddress::Clamp;
        u32 stage[kStages][kStageStates] = {};
    };

    Device() = default;
    Result Build(const CreationParams& creation, PresentParams* params);
    Result MakeSwapSurfaces(PresentParams* params);
    void ResetStates();
    // Keeps a weak link to a default-pool object for the reset check.
    void TrackDefaultPool(const std::shared_ptr<void>& object);
    bool DefaultPoolAlive();
    bool Owns(const SurfacePtr& s) const { return s && s->DeviceId() == id_; }
    Result MakeSurface(const SurfaceDesc& desc, bool lockable, SurfacePtr* out);
    // Pixel-space quad of the sprite interface with the current states, no culling.
    Result DrawSpritePolygon(const TexturePtr& texture, const raster::Vertex* v, int count);
    Result DrawWithStates(const TexturePtr& texture, bool pixelSpace, Cull cull, const raster::Vertex* v, int count);

    u64 id_ = 0;
    Caps caps_;
    CreationParams creation_;
    PresentParams params_;
    Coop coop_ = Coop::Ok;
    int lostChecksLeft_ = 0;
    bool inScene_ = false;
    SurfacePtr backBuffer_, autoDepth_;
    SurfacePtr renderTarget_, depth_;
    TexturePtr texture_;
    Viewport viewport_;
    Matrix world_, view_, projection_;
    u32 fvf_ = 0;
    States states_;

    std::mutex poolMutex_;
    std::vector<std::weak_ptr<void>> defaultPool_;

    // The frame's clears and draws, held back while they repeat the frame on
    // screen; and what was presented last, to leave an unchanged one be.
    std::shared_ptr<detail::FrameRecorder> frames_;
    bool presented_ = false;
    window::Window* presentedWindow_ = nullptr;
    u64 presentedUid_ = 0, presentedVersion_ = 0;
    u64 presentedFrame_ = 0;  // what the window named the frame it keeps
};

}  // namespace host::gpu
