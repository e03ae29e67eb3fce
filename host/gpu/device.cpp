/*
 * Checks the arguments of each call, keeps the current drawing state, and turns clears, draws and
 * stretch copies into frame commands for the shared recorder in frames_. Build comes first, since
 * it makes that recorder and the back buffer the later calls work on. Draws need an open scene,
 * and Present refuses to run inside one. A lost device stays lost until Reset succeeds; meanwhile
 * clears, draws and stretch copies that pass their checks return success and do nothing. Surfaces
 * of the default pool are tracked by weak reference, so that Reset can tell whether a caller still
 * holds one.
 */
#include "host/gpu/device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "host/gpu/detail/fault_state.h"
#include "host/gpu/detail/frame_record.h"
#include "host/gpu/detail/raster.h"
#include "host/gpu/detail/raster_workers.h"
#include "host/gpu/pixel_format.h"
#include "host/window/display.h"
#include "host/window/window.h"

namespace host::gpu {
namespace {

// Ids start at 1 because the destructor reads an id_ of 0 as a device that was never counted.
std::atomic<u64> g_nextDeviceId{1};
// Limit for back buffers, depth surfaces and offscreen surfaces; textures go by caps_ instead. At
// 4 bytes per pixel the largest surface is 16384 * 16384 * 4 = 2^30 bytes, which still fits 32
// bits.
constexpr u32 kMaxSurfaceSide = 16384;
// Keeps the vertex indices of a triangle list far inside 32 bits: the last one is at most 3 *
// 1048576 - 1 = 3145727.
constexpr u32 kMaxPrimitives = 1u << 20;

// Every depth other than 16 bits, 24 included, gives the 32-bit format.
Format DesktopFormat() { return window::CurrentDisplayMode().bitsPerPixel == 16 ? Format::R5G6B5 : Format::X8R8G8B8; }

// Right and bottom are exclusive, so on a surface 64 wide 0..64 passes, while the empty 64..64 and
// turned-round rectangles fail. Callers rely on this to subtract edges and get a positive size
// without overflow.
bool ValidRect(const Rect& r, u32 width, u32 height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= i32(width) &&
           r.bottom <= i32(height);
}

Rect WholeRect(const SurfaceDesc& d) { return Rect{0, 0, i32(d.width), i32(d.height)}; }

// Surfaces of one size and format; their rows need not lie the same distance apart.
void CopyRows(const Surface& from, const Surface& to) {
    // Only the source's description is read, so the caller must have checked that size and format
    // agree; with a smaller target the rows would run past its end.
    const SurfaceDesc& d = from.Desc();
    // Pixel bytes only, without the padding between rows: 100 pixels of 4 bytes copy 400 bytes
    // even where the pitch is 512.
    const size_t row = size_t(d.width) * BytesPerPixel(d.format);
    const u8* src = from.ReadBits();
    u8* dst = to.Bits();
    for (u32 y = 0; y < d.height; ++y)
        std::memcpy(dst + size_t(y) * size_t(to.Pitch()), src + size_t(y) * size_t(from.Pitch()), row);
}

// Each of these factors can be written as k0 + k1 * source alpha, the form the pixel arithmetic
// blends with: One is 1 + 0 * a, InvSrcAlpha is 1 - 1 * a. A factor that reads the destination
// would not fit.
bool IsBlend(u32 v) {
    return v == u32(Blend::Zero) || v == u32(Blend::One) || v == u32(Blend::SrcAlpha) || v == u32(Blend::InvSrcAlpha);
}

// Values 1 to 6 become slots 0 to 5 of a stage's array. Anything else gives -1, which must be
// refused before it is used as an index.
int StageIndex(TextureStageState s) {
    u32 v = static_cast<u32>(s);
    return v >= 1 && v <= 6 ? int(v) - 1 : -1;
}

// Which of texture and diffuse an argument names at stage 0 (where the
// current colour is the diffuse).
raster::Operand ArgOperand(u32 arg) {
    // Every value but Texture counts as diffuse, Current included.
    return arg == u32(TextureArg::Texture) ? raster::Operand::Texture : raster::Operand::Diffuse;
}

// Reduces an operation and its two arguments to the single operand the rasterizer takes. On false
// the combination cannot be drawn and out is left untouched; DrawWithStates passes that on as an
// invalid call.
bool ResolveOp(u32 op, u32 arg1, u32 arg2, raster::Operand* out) {
    switch (op) {
        case u32(TextureOp::SelectArg1): *out = ArgOperand(arg1); return true;
        case u32(TextureOp::SelectArg2): *out = ArgOperand(arg2); return true;
        case u32(TextureOp::Modulate):
            // Product means texture times diffuse, so the arguments must differ, in either order.
            // This turns away diffuse x diffuse as well.
            if (ArgOperand(arg1) == ArgOperand(arg2)) return false;  // texture x texture is not drawn
            *out = raster::Operand::Product;
            return true;
        case u32(TextureOp::Disable): *out = raster::Operand::Diffuse; return true;
    }
    return false;
}

// Without an overlap the result is turned round rather than empty: 0..10 with 20..30 gives left 20
// and right 10. Test left < right and top < bottom before using it.
Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

}  // namespace

// frames_ and id_ are tested because a device may go without Build having run. Build counts the
// device before anything can fail, so one whose Build failed is still uncounted here. The worker
// pool is shared by the whole process: stopping it waits for a split draw in progress, and the
// next large draw of another device starts it again.
Device::~Device() {
    if (frames_) frames_->Forget();
    if (id_) detail::CountDevice(-1);
    raster::StopWorkers();
}

// The order matters: MakeSwapSurfaces reads creation_ for the focus window and attaches frames_ to
// the new surfaces, and ResetStates looks at the depth surface made there. The caller's parameters
// are worked on as a copy and written back only on success.
Result Device::Build(const CreationParams& creation, PresentParams* params) {
    id_ = g_nextDeviceId++;
    detail::CountDevice(1);
    frames_ = std::make_shared<detail::FrameRecorder>();
    creation_ = creation;
    caps_.deviceType = creation.deviceType;
    caps_.devCaps = DEVCAPS_TLVERTEXSYSTEMMEMORY | DEVCAPS_HWTRANSFORMANDLIGHT;
    caps_.maxTextureWidth = caps_.maxTextureHeight = detail::MaxTextureSize();
    // Only windowed devices are made; Reset holds to the same rule.
    if (!params->windowed) return ERR_INVALIDCALL;
    PresentParams p = *params;
    if (Result r = MakeSwapSurfaces(&p)) return r;
    *params = p;
    params_ = p;
    ResetStates();
    return RESULT_OK;
}

// Makes the back buffer and, when asked for, its depth surface, and binds both. The members and p
// change only after both surfaces exist, so a failure leaves them as they were. On success p holds
// the size, format and count really used.
Result Device::MakeSwapSurfaces(PresentParams* p) {
    // The device window goes before the focus window; Present chooses in the same order.
    window::Window* w = p->deviceWindow ? p->deviceWindow : creation_.focusWindow;
    u32 width = p->backBufferWidth, height = p->backBufferHeight;
    // Each missing side is filled in on its own: 800 x 0 over a client area of 1024 x 768 gives
    // 800 x 768.
    if ((width == 0 || height == 0) && w) {
        int cw = 0, ch = 0;
        if (window::GetClientSize(w, &cw, &ch)) {
            // A negative size would turn into a huge unsigned one. As 0 it is refused below, as is
            // a window with an empty client area.
            if (width == 0) width = u32(std::max(cw, 0));
            if (height == 0) height = u32(std::max(ch, 0));
        }
    }
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return ERR_INVALIDCALL;
    Format format = p->backBufferFormat == Format::Unknown ? DesktopFormat() : p->backBufferFormat;
    if (!IsColourFormat(format)) return ERR_INVALIDCALL;
    // A count of 0 is accepted and means one buffer; 1 is written back below.
    if (p->backBufferCount > 1) return ERR_INVALIDCALL;
    if (p->enableAutoDepthStencil && p->autoDepthStencilFormat != Format::D16) return ERR_INVALIDCALL;

    SurfacePtr back = Surface::Make(SurfaceDesc{format, USAGE_RENDERTARGET, Pool::Default, width, height}, id_,
                                    (p->flags & PRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    if (!back) return ERR_OUTOFVIDEOMEMORY;
    back->AttachRecorder(frames_);
    SurfacePtr depth;
    if (p->enableAutoDepthStencil) {
        depth = Surface::Make(SurfaceDesc{Format::D16, USAGE_DEPTHSTENCIL, Pool::Default, width, height}, id_, false);
        if (!depth) return ERR_OUTOFVIDEOMEMORY;
        depth->AttachRecorder(frames_);
        TrackDefaultPool(depth);
    }
    // Tracked although the device owns it, because a caller can get it through GetBackBuffer and
    // keep it past a Reset.
    TrackDefaultPool(back);
    p->backBufferWidth = width;
    p->backBufferHeight = height;
    p->backBufferFormat = format;
    p->backBufferCount = 1;
    backBuffer_ = back;
    autoDepth_ = depth;
    renderTarget_ = back;
    depth_ = depth;
    // A new target starts with a viewport over all of it, as in SetRenderTarget.
    viewport_ = Viewport{0, 0, width, height, 0.0f, 1.0f};
    return RESULT_OK;
}

// Puts back the defaults after Build and Reset. Run it after MakeSwapSurfaces, as depth testing
// starts enabled exactly when there is an automatic depth surface.
void Device::ResetStates() {
    states_ = States{};
    states_.zEnable = autoDepth_ != nullptr;
    u32* s0 = states_.stage[0];
    // With these defaults ResolveOp gives Product for the colour, texture times diffuse, and
    // Texture for the alpha, so the diffuse alpha plays no part until the alpha operation changes.
    s0[StageIndex(TextureStageState::ColorOp)] = u32(TextureOp::Modulate);
    s0[StageIndex(TextureStageState::ColorArg1)] = u32(TextureArg::Texture);
    s0[StageIndex(TextureStageState::ColorArg2)] = u32(TextureArg::Current);
    s0[StageIndex(TextureStageState::AlphaOp)] = u32(TextureOp::SelectArg1);
    s0[StageIndex(TextureStageState::AlphaArg1)] = u32(TextureArg::Texture);
    s0[StageIndex(TextureStageState::AlphaArg2)] = u32(TextureArg::Current);
    u32* s1 = states_.stage[1];
    // Stage 1 starts disabled and stays so, since SetTextureStageState accepts no other operation
    // for it.
    s1[StageIndex(TextureStageState::ColorOp)] = u32(TextureOp::Disable);
    s1[StageIndex(TextureStageState::ColorArg1)] = u32(TextureArg::Texture);
    s1[StageIndex(TextureStageState::ColorArg2)] = u32(TextureArg::Current);
    s1[StageIndex(TextureStageState::AlphaOp)] = u32(TextureOp::Disable);
    s1[StageIndex(TextureStageState::AlphaArg1)] = u32(TextureArg::Texture);
    s1[StageIndex(TextureStageState::AlphaArg2)] = u32(TextureArg::Current);
    MatrixIdentity(&world_);
    MatrixIdentity(&view_);
    MatrixIdentity(&projection_);
    // No vertex layout is set, so DrawPrimitiveUP fails until SetFVF has been called, after a
    // Reset too.
    fvf_ = 0;
    texture_.reset();
    inScene_ = false;
}

// Holds the object weakly, so tracking does not keep it alive. Dead entries are dropped on each
// addition, which keeps the list from growing with every surface ever made.
void Device::TrackDefaultPool(const std::shared_ptr<void>& object) {
    std::lock_guard<std::mutex> lock(poolMutex_);
    defaultPool_.erase(std::remove_if(defaultPool_.begin(), defaultPool_.end(),
                                      [](const std::weak_ptr<void>& w) { return w.expired(); }),
                       defaultPool_.end());
    defaultPool_.push_back(object);
}

// Drops the entries whose objects are gone; what is left is still owned by someone. The answer
// tells of the caller's references only once the device has let go of its own, as Reset does
// first.
bool Device::DefaultPoolAlive() {
    std::lock_guard<std::mutex> lock(poolMutex_);
    defaultPool_.erase(std::remove_if(defaultPool_.begin(), defaultPool_.end(),
                                      [](const std::weak_ptr<void>& w) { return w.expired(); }),
                       defaultPool_.end());
    return !defaultPool_.empty();
}

// Common end of the create calls, which check size, format and pool beforehand. The out pointer is
// written only on success.
Result Device::MakeSurface(const SurfaceDesc& desc, bool lockable, SurfacePtr* out) {
    if (detail::TakeResourceFailure()) return ERR_OUTOFVIDEOMEMORY;
    SurfacePtr s = Surface::Make(desc, id_, lockable);
    if (!s) return ERR_OUTOFVIDEOMEMORY;
    s->AttachRecorder(frames_);
    // Surfaces of the other pools are not tracked and so do not block a Reset.
    if (desc.pool == Pool::Default) TrackDefaultPool(s);
    *out = s;
    return RESULT_OK;
}

// ---------------------------------------------------------------- device state

Result Device::GetDeviceCaps(Caps* out) const {
    if (!out) return ERR_INVALIDCALL;
    *out = caps_;
    return RESULT_OK;
}

Result Device::GetCreationParameters(CreationParams* out) const {
    if (!out) return ERR_INVALIDCALL;
    *out = creation_;
    return RESULT_OK;
}

// Asking moves the state on: each call on a lost device uses up one of the remaining checks. With
// 2 left, two calls answer lost and the third answers not reset, from which point Reset is let
// through.
Result Device::TestCooperativeLevel() {
    switch (coop_) {
        case Coop::Ok: return RESULT_OK;
        case Coop::Lost:
            if (lostChecksLeft_ > 0) {
                --lostChecksLeft_;
                return ERR_DEVICELOST;
            }
            return ERR_DEVICENOTRESET;
        case Coop::NeedsReset: return ERR_DEVICENOTRESET;
    }
    return ERR_DEVICENOTRESET;
}

// Rebuilds the swap surfaces and puts all states back to their defaults. The checks at the top
// come before anything is released, so a call they refuse leaves the device as it was.
Result Device::Reset(PresentParams* params) {
    if (!params || !params->windowed) return ERR_INVALIDCALL;
    if (coop_ == Coop::Lost && lostChecksLeft_ > 0) return ERR_DEVICELOST;
    // Everything the device itself holds goes first; what is still alive
    // after that is held by the caller and blocks the reset.
    frames_->Forget();
    // The next Present must send a whole frame, as there is no earlier one to compare with or add
    // to.
    presented_ = false;
    inScene_ = false;
    texture_.reset();
    renderTarget_.reset();
    depth_.reset();
    backBuffer_.reset();
    autoDepth_.reset();
    // Set before the steps that can fail. After a failure from here on the device has no back
    // buffer, Present answers lost and TestCooperativeLevel answers not reset, until a later Reset
    // succeeds.
    coop_ = Coop::NeedsReset;
    // A back buffer the caller got from GetBackBuffer and still holds is enough to fail here. The
    // caller lets go of it and calls Reset again.
    if (DefaultPoolAlive()) return ERR_INVALIDCALL;
    if (Result r = detail::TakeResetFailure()) return r;
    PresentParams p = *params;
    if (Result r = MakeSwapSurfaces(&p)) return r;
    *params = p;
    params_ = p;
    coop_ = Coop::Ok;
    ResetStates();
    return RESULT_OK;
}

// Ends the recorder's frame and shows the back buffer by the cheapest way that gives the right
// picture: nothing at all, a single colour, the changed part, or the whole frame.
Result Device::Present() {
    if (inScene_) return ERR_INVALIDCALL;
    // A device waiting for a Reset answers lost here too; TestCooperativeLevel tells the two
    // states apart.
    if (coop_ != Coop::Ok) return ERR_DEVICELOST;
    frames_->EndFrame();
    if (detail::TakePresentLoss()) {
        coop_ = Coop::Lost;
        // The number of times TestCooperativeLevel will answer lost before a Reset is let through.
        lostChecksLeft_ = detail::LostChecks();
        return ERR_DEVICELOST;
    }
    window::Window* w = params_.deviceWindow ? params_.deviceWindow : creation_.focusWindow;
    // The same window, the same surface and the same version of its contents together mean nothing
    // has changed. The version alone would not do, since it belongs to one surface. This way out
    // leaves CountPresent uncalled.
    if (backBuffer_ && presented_ && presentedWindow_ == w && presentedUid_ == backBuffer_->Uid() &&
        presentedVersion_ == backBuffer_->Version() && detail::SkipUnchangedFrames())
        return RESULT_OK;  // the window shows these very pixels
    if (w && backBuffer_) {
        const SurfaceDesc& d = backBuffer_->Desc();
        // Only for 4-byte formats, where the held-back fill value is itself a whole 32-bit pixel.
        if (BytesPerPixel(d.format) == 4 && backBuffer_->Pending()->active) {
            // Cleared and not drawn on: the window is told the colour, and the
            // fill stays held back.
            window::PresentSolidFrame(w, backBuffer_->Pending()->value, int(d.width), int(d.height));
            // No frame of pixels was sent, so there is none for a later partial present to build
            // on.
            presentedFrame_ = 0;
        } else if (BytesPerPixel(d.format) == 4) {
            // The window shows this back buffer as it was before a frame drawn
            // in part: only that part goes to it.
            u64 before = 0;
            Rect part;
            const u32* bits = reinterpret_cast<const u32*>(backBuffer_->ReadBits());
            // A part is enough only if it leads from exactly what the window shows. If version 7
            // was shown last and the changes start from 7, the part is sent; if they start from
            // another version, pixels between the two would be missed, so the whole frame goes.
            if (presented_ && presentedWindow_ == w && presentedUid_ == backBuffer_->Uid() &&
                frames_->ChangedPart(*backBuffer_, &before, &part) && before == presentedVersion_)
                presentedFrame_ = window::PresentFramePart(w, presentedFrame_, bits, int(d.width), int(d.height),
                                                           backBuffer_->Pitch(), part.left, part.top,
                                                           part.right - part.left, part.bottom - part.top);
            else
                presentedFrame_ = window::PresentFrame(w, bits, int(d.width), int(d.height), backBuffer_->Pitch());
        } else {
            // A 16-bit back buffer is widened to 32 bits for the window. The rows of this copy lie
            // back to back, hence the pitch of width * 4 below.
            std::vector<u32> wide(size_t(d.width) * d.height);
            const u8* bits = backBuffer_->ReadBits();
            for (u32 y = 0; y < d.height; ++y)
                ReadPixels(d.format, bits + size_t(y) * backBuffer_->Pitch(), &wide[size_t(y) * d.width], int(d.width));
            presentedFrame_ = window::PresentFrame(w, wide.data(), int(d.width), int(d.height), int(d.width * 4));
        }
    }
    // Noted even when there is no window; presentedWindow_ is then null, and a present to a real
    // window later does not match it.
    if (backBuffer_) {
        presented_ = true;
        presentedWindow_ = w;
        presentedUid_ = backBuffer_->Uid();
        presentedVersion_ = backBuffer_->Version();
    }
    detail::CountPresent();
    return RESULT_OK;
}

Result Device::GetBackBuffer(u32 index, SurfacePtr* out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    // There is exactly one back buffer, so only index 0 exists.
    if (index != 0 || !backBuffer_) return ERR_INVALIDCALL;
    *out = backBuffer_;
    return RESULT_OK;
}

// ---------------------------------------------------------------- resources

Result Device::CreateTexture(u32 width, u32 height, u32 usage, Format format, Pool pool, TexturePtr* out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    // The limits come from caps_, which Build filled in, and not from kMaxSurfaceSide.
    if (width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight)
        return ERR_INVALIDCALL;
    // Render target is the only usage bit accepted; any other bit fails the call.
    if (!IsColourFormat(format) || (usage & ~USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    if (pool != Pool::Default && pool != Pool::Managed && pool != Pool::SystemMem) return ERR_INVALIDCALL;
    if ((usage & USAGE_RENDERTARGET) && pool != Pool::Default) return ERR_INVALIDCALL;
    SurfacePtr s;
    // Textures of the default pool are made not lockable; their contents come from drawing,
    // StretchRect, UpdateSurface or UpdateTexture.
    if (Result r = MakeSurface(SurfaceDesc{format, usage, pool, width, height}, pool != Pool::Default, &s)) return r;
    // The form of new that returns null, so that running out of memory becomes an error code; the
    // surface is then released on return.
    Texture* t = new (std::nothrow) Texture(s);
    if (!t) return ERR_OUTOFVIDEOMEMORY;
    *out = TexturePtr(t);
    return RESULT_OK;
}

Result Device::CreateDepthStencilSurface(u32 width, u32 height, Format format, SurfacePtr* out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (format != Format::D16 || width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return ERR_INVALIDCALL;
    return MakeSurface(SurfaceDesc{format, USAGE_DEPTHSTENCIL, Pool::Default, width, height}, false, out);
}

Result Device::CreateOffscreenPlainSurface(u32 width, u32 height, Format format, Pool pool, SurfacePtr* out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (!IsColourFormat(format) || width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return ERR_INVALIDCALL;
    // Managed is refused here, unlike for textures. Of the two pools left, only system memory
    // gives a lockable surface.
    if (pool != Pool::Default && pool != Pool::SystemMem) return ERR_INVALIDCALL;
    return MakeSurface(SurfaceDesc{format, 0, pool, width, height}, pool == Pool::SystemMem, out);
}

// Also sets the viewport to the whole new target, so a caller's own viewport has to be set after
// this call. A failure changes neither.
Result Device::SetRenderTarget(u32 index, const SurfacePtr& surface) {
    if (index != 0 || !Owns(surface) || !(surface->Desc().usage & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    if (detail::TakeRenderTargetSetFailure()) return ERR_INVALIDCALL;
    renderTarget_ = surface;
    viewport_ = Viewport{0, 0, surface->Desc().width, surface->Desc().height, 0.0f, 1.0f};
    return RESULT_OK;
}

Result Device::GetRenderTarget(u32 index, SurfacePtr* out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (index != 0) return ERR_INVALIDCALL;
    if (!renderTarget_) return ERR_NOTFOUND;
    *out = renderTarget_;
    return RESULT_OK;
}

Result Device::SetDepthStencilSurface(const SurfacePtr& surface) {
    // Null is allowed and unbinds the depth surface; a depth clear fails from then on. The size is
    // not compared with the render target's, which is why Clear cuts its depth rectangle to the
    // depth surface.
    if (surface && (!Owns(surface) || !(surface->Desc().usage & USAGE_DEPTHSTENCIL))) return ERR_INVALIDCALL;
    if (detail::TakeDepthSurfaceSetFailure()) return ERR_INVALIDCALL;
    depth_ = surface;
    return RESULT_OK;
}

Result Device::GetDepthStencilSurface(SurfacePtr* out) {
    if (!out) return ERR_INVALIDCALL;
    *out = depth_;
    return depth_ ? RESULT_OK : ERR_NOTFOUND;
}

Result Device::SetViewport(const Viewport& v) {
    if (!renderTarget_) return ERR_INVALIDCALL;
    const SurfaceDesc& d = renderTarget_->Desc();
    // Added in 64 bits because in 32 an x of 4294967295 with width 2 would wrap round to 1 and
    // pass.
    if (v.width == 0 || v.height == 0 || u64(v.x) + v.width > d.width || u64(v.y) + v.height > d.height)
        return ERR_INVALIDCALL;
    // Written as a negated range test so that a NaN, for which every comparison is false, is
    // refused as well.
    if (!(v.minZ >= 0.0f && v.minZ <= 1.0f && v.maxZ >= 0.0f && v.maxZ <= 1.0f)) return ERR_INVALIDCALL;
    if (detail::TakeViewportSetFailure()) return ERR_INVALIDCALL;
    viewport_ = v;
    return RESULT_OK;
}

Result Device::GetViewport(Viewport* out) const {
    if (!out) return ERR_INVALIDCALL;
    *out = viewport_;
    return RESULT_OK;
}

// Submits one command per rectangle and surface, each cut to the viewport; without rectangles the
// whole viewport is cleared. All flags are checked first, so an invalid call clears nothing.
Result Device::Clear(u32 count, const Rect* rects, u32 flags, u32 colour, float z, u32 /*stencil*/) {
    if (flags == 0 || (flags & ~(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL))) return ERR_INVALIDCALL;
    if (count > 0 && !rects) return ERR_INVALIDCALL;
    if ((flags & CLEAR_ZBUFFER) && !depth_) return ERR_INVALIDCALL;
    if (flags & CLEAR_STENCIL) return ERR_INVALIDCALL;  // D16 has no stencil
    if (!renderTarget_) return ERR_INVALIDCALL;
    // Comes after the argument checks, so wrong arguments are reported on a lost device too.
    if (coop_ != Coop::Ok) return RESULT_OK;
    Rect area{i32(viewport_.x), i32(viewport_.y), i32(viewport_.x + viewport_.width),
              i32(viewport_.y + viewport_.height)};
    u32 n = count > 0 ? count : 1;
    for (u32 i = 0; i < n; ++i) {
        Rect r = count > 0 ? Intersect(area, rects[i]) : area;
        if (flags & CLEAR_TARGET) {
            Rect t = Intersect(r, WholeRect(renderTarget_->Desc()));
            if (t.left < t.right && t.top < t.bottom) {
                detail::FrameCommand c;
                c.kind = detail::FrameCommand::Kind::ClearColour;
                c.target = renderTarget_;
                c.rect = t;
                // The colour is converted once, to a single pixel in the target's format. A 2-byte
                // format fills the first two bytes and the others stay 0.
                u8 pattern[4] = {};
                WritePixels(renderTarget_->Desc().format, &colour, pattern, 1);
                std::memcpy(&c.pattern, pattern, 4);
                frames_->Submit(std::move(c));
            }
        }
        if (flags & CLEAR_ZBUFFER) {
            Rect t = Intersect(r, WholeRect(depth_->Desc()));
            if (t.left < t.right && t.top < t.bottom) {
                float zc = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
                detail::FrameCommand c;
                c.kind = detail::FrameCommand::Kind::ClearDepth;
                c.target = depth_;
                c.rect = t;
                // Depth is stored in 16 bits: 1.0 becomes 65535, and 0.5 gives 32767.5, which
                // lround takes away from zero to 32768.
                c.pattern = u32(std::lround(zc * 65535.0f));
                frames_->Submit(std::move(c));
            }
        }
    }
    return RESULT_OK;
}

Result Device::BeginScene() {
    // Scenes do not nest; a second BeginScene fails and leaves the first one open.
    if (inScene_) return ERR_INVALIDCALL;
    if (detail::TakeBeginSceneFailure()) return ERR_INVALIDCALL;
    inScene_ = true;
    return RESULT_OK;
}

Result Device::EndScene() {
    if (!inScene_) return ERR_INVALIDCALL;
    inScene_ = false;
    return RESULT_OK;
}

// The matrices are only stored here. DrawPrimitiveUP multiplies them on each call, so a change
// holds from the next draw on.
Result Device::SetTransform(TransformType type, const Matrix& m) {
    switch (type) {
        case TransformType::World: world_ = m; return RESULT_OK;
        case TransformType::View: view_ = m; return RESULT_OK;
        case TransformType::Projection: projection_ = m; return RESULT_OK;
    }
    return ERR_INVALIDCALL;
}

Result Device::GetTransform(TransformType type, Matrix* out) const {
    if (!out) return ERR_INVALIDCALL;
    switch (type) {
        case TransformType::World: *out = world_; return RESULT_OK;
        case TransformType::View: *out = view_; return RESULT_OK;
        case TransformType::Projection: *out = projection_; return RESULT_OK;
    }
    return ERR_INVALIDCALL;
}

Result Device::SetRenderState(RenderState state, u32 value) {
    switch (state) {
        case RenderState::ZEnable:
            // Only 0 and 1 are taken here, while AlphaBlendEnable and Lighting below take any
            // nonzero value as on.
            if (value > 1) return ERR_INVALIDCALL;
            states_.zEnable = value != 0;
            return RESULT_OK;
        case RenderState::SrcBlend:
        case RenderState::DestBlend:
            if (!IsBlend(value)) return ERR_INVALIDCALL;
            (state == RenderState::SrcBlend ? states_.srcBlend : states_.dstBlend) = Blend(value);
            return RESULT_OK;
        case RenderState::CullMode:
            if (value < u32(Cull::None) || value > u32(Cull::CCW)) return ERR_INVALIDCALL;
            states_.cull = Cull(value);
            return RESULT_OK;
        case RenderState::AlphaBlendEnable: states_.alphaBlend = value != 0; return RESULT_OK;
        case RenderState::Lighting: states_.lighting = value != 0; return RESULT_OK;
    }
    return ERR_INVALIDCALL;
}

// Switches read back as 0 or 1, whatever nonzero value was set: Lighting set to 5 reads 1.
Result Device::GetRenderState(RenderState state, u32* out) const {
    if (!out) return ERR_INVALIDCALL;
    switch (state) {
        case RenderState::ZEnable: *out = states_.zEnable; return RESULT_OK;
        case RenderState::SrcBlend: *out = u32(states_.srcBlend); return RESULT_OK;
        case RenderState::DestBlend: *out = u32(states_.dstBlend); return RESULT_OK;
        case RenderState::CullMode: *out = u32(states_.cull); return RESULT_OK;
        case RenderState::AlphaBlendEnable: *out = states_.alphaBlend; return RESULT_OK;
        case RenderState::Lighting: *out = states_.lighting; return RESULT_OK;
    }
    return ERR_INVALIDCALL;
}

Result Device::SetSamplerState(u32 sampler, SamplerState state, u32 value) {
    if (sampler != 0) return ERR_INVALIDCALL;
    switch (state) {
        case SamplerState::MinFilter:
        case SamplerState::MagFilter:
            if (value != u32(TextureFilter::Point) && value != u32(TextureFilter::Linear)) return ERR_INVALIDCALL;
            (state == SamplerState::MinFilter ? states_.minFilter : states_.magFilter) = TextureFilter(value);
            return RESULT_OK;
        case SamplerState::AddressU:
        case SamplerState::AddressV:
            // Clamping to the edge is what the texel index arithmetic does, so it is the only mode
            // accepted and there is nothing to store.
            if (value != u32(TextureAddress::Clamp)) return ERR_INVALIDCALL;
            return RESULT_OK;
    }
    return ERR_INVALIDCALL;
}

Result Device::GetSamplerState(u32 sampler, SamplerState state, u32* out) const {
    if (!out || sampler != 0) return ERR_INVALIDCALL;
    switch (state) {
        case SamplerState::MinFilter: *out = u32(states_.minFilter); return RESULT_OK;
        case SamplerState::MagFilter: *out = u32(states_.magFilter); return RESULT_OK;
        case SamplerState::AddressU: *out = u32(states_.addressU); return RESULT_OK;
        case SamplerState::AddressV: *out = u32(states_.addressV); return RESULT_OK;
    }
    return ERR_INVALIDCALL;
}

// Checks each value on its own, not the combination. Operation and arguments arrive in separate
// calls and may pass through a mix that cannot be drawn; DrawWithStates judges them together.
Result Device::SetTextureStageState(u32 stage, TextureStageState state, u32 value) {
    int i = StageIndex(state);
    if (stage >= u32(kStages) || i < 0) return ERR_INVALIDCALL;
    bool isOp = state == TextureStageState::ColorOp || state == TextureStageState::AlphaOp;
    if (isOp) {
        if (value < u32(TextureOp::Disable) || value > u32(TextureOp::Modulate)) return ERR_INVALIDCALL;
        if (stage == 1 && value != u32(TextureOp::Disable)) return ERR_INVALIDCALL;
    } else if (value > u32(TextureArg::Texture)) {
        return ERR_INVALIDCALL;
    }
    states_.stage[stage][i] = value;
    return RESULT_OK;
}

Result Device::GetTextureStageState(u32 stage, TextureStageState state, u32* out) const {
    int i = StageIndex(state);
    if (!out || stage >= u32(kStages) || i < 0) return ERR_INVALIDCALL;
    *out = states_.stage[stage][i];
    return RESULT_OK;
}

Result Device::SetTexture(u32 stage, const TexturePtr& texture) {
    if (stage != 0) return ERR_INVALIDCALL;
    // A null texture unbinds the current one. System memory textures cannot be drawn from;
    // UpdateTexture copies them into one that can.
    if (texture && (!Owns(texture->Level0()) || texture->Level0()->Desc().pool == Pool::SystemMem))
        return ERR_INVALIDCALL;
    texture_ = texture;
    return RESULT_OK;
}

Result Device::SetFVF(u32 fvf) {
    // A position is required, and diffuse and one set of texture coordinates are optional.
    // DrawPrimitiveUP reads just these fields, in that order.
    if (!(fvf & FVF_XYZ) || (fvf & ~(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1))) return ERR_INVALIDCALL;
    fvf_ = fvf;
    return RESULT_OK;
}

// ---------------------------------------------------------------- drawing

Result Device::DrawWithStates(const TexturePtr& texture, bool pixelSpace, Cull cull, const raster::Vertex* v,
                              int count) {
    // Copies everything the polygon needs into the command, so later state changes do not touch a
    // draw the recorder is still holding back. The device's own state is only read.
    if (!renderTarget_) return ERR_INVALIDCALL;
    const u32* s0 = states_.stage[0];
    raster::Operand colour, alpha;
    u32 colourOp = s0[StageIndex(TextureStageState::ColorOp)];
    // A disabled colour operation switches off the whole stage: the alpha is the diffuse one too,
    // and the alpha operation is not looked at.
    if (colourOp == u32(TextureOp::Disable)) {
        colour = alpha = raster::Operand::Diffuse;
    } else if (!ResolveOp(colourOp, s0[StageIndex(TextureStageState::ColorArg1)],
                          s0[StageIndex(TextureStageState::ColorArg2)], &colour) ||
               !ResolveOp(s0[StageIndex(TextureStageState::AlphaOp)], s0[StageIndex(TextureStageState::AlphaArg1)],
                          s0[StageIndex(TextureStageState::AlphaArg2)], &alpha)) {
        return ERR_INVALIDCALL;
    }

    detail::FrameCommand c;
    c.target = renderTarget_;
    raster::DrawState& st = c.state;
    // Drawing is limited to the viewport, whatever the vertices cover.
    st.clip = Rect{i32(viewport_.x), i32(viewport_.y), i32(viewport_.x + viewport_.width),
                   i32(viewport_.y + viewport_.height)};
    if (texture) c.texture = texture->Level0();
    st.minFilter = states_.minFilter;
    st.magFilter = states_.magFilter;
    st.colour = colour;
    st.alpha = alpha;
    st.blend = states_.alphaBlend;
    st.srcBlend = states_.srcBlend;
    st.dstBlend = states_.dstBlend;
    c.viewport =
        raster::ViewportMap{float(viewport_.x), float(viewport_.y), float(viewport_.width), float(viewport_.height)};
    c.space = pixelSpace ? raster::Space::Pixels : raster::Space::Clip;
    c.cull = cull;
    // The command holds its vertices in an array of fixed size, so those past kMaxPolygonVertices
    // are dropped. They are copied, which lets the caller reuse its own array at once.
    c.count = count < raster::kMaxPolygonVertices ? count : raster::kMaxPolygonVertices;
    std::copy(v, v + c.count, c.vertices);
    frames_->Submit(std::move(c));
    return RESULT_OK;
}

// Takes vertices already in pixels: matrices, vertex layout, lighting and the cull mode are not
// used, while blending, filters and stage 0 apply as set. The texture is the one passed in, not
// the bound one, and needs the same checks as in SetTexture.
Result Device::DrawSpritePolygon(const TexturePtr& texture, const raster::Vertex* v, int count) {
    if (!inScene_) return ERR_INVALIDCALL;
    if (texture && (!Owns(texture->Level0()) || texture->Level0()->Desc().pool == Pool::SystemMem))
        return ERR_INVALIDCALL;
    if (coop_ != Coop::Ok) return RESULT_OK;
    return DrawWithStates(texture, true, Cull::None, v, count);
}

// Transforms the caller's vertices to clip space and submits each triangle as a command of its
// own. The vertices are read during the call, so the memory may be reused afterwards.
Result Device::DrawPrimitiveUP(PrimitiveType type, u32 primitiveCount, const void* vertices, u32 stride) {
    if (!inScene_ || !vertices || primitiveCount == 0 || primitiveCount > kMaxPrimitives) return ERR_INVALIDCALL;
    if (!(fvf_ & FVF_XYZ)) return ERR_INVALIDCALL;
    // Position is 12 bytes, diffuse 4 and texture coordinates 8, so 24 with all three. A larger
    // stride is fine, and the bytes past the layout are skipped.
    u32 layout = 12 + ((fvf_ & FVF_DIFFUSE) ? 4 : 0) + ((fvf_ & FVF_TEX1) ? 8 : 0);
    if (stride < layout) return ERR_INVALIDCALL;
    if (type != PrimitiveType::TriangleList && type != PrimitiveType::TriangleStrip &&
        type != PrimitiveType::TriangleFan)
        return ERR_INVALIDCALL;
    if (coop_ != Coop::Ok) return RESULT_OK;

    // World, then view, then projection, multiplied together once so that each vertex needs a
    // single transform.
    Matrix wv, wvp;
    MatrixMultiply(&wv, world_, view_);
    MatrixMultiply(&wvp, wv, projection_);
    // Without a texture the factor 1 leaves the coordinates as they came.
    float texW = 1.0f, texH = 1.0f;
    if (texture_) {
        texW = float(texture_->Level0()->Desc().width);
        texH = float(texture_->Level0()->Desc().height);
    }
    const u8* base = static_cast<const u8*>(vertices);
    // Reads one vertex by index. The fields are copied with memcpy because the caller's pointer
    // and stride need not be aligned for floats.
    auto fetch = [&](u32 index) {
        const u8* p = base + size_t(index) * stride;
        float xyz[3];
        std::memcpy(xyz, p, 12);
        p += 12;
        raster::Vertex v;
        // There is no division by w here; the command is marked as clip space, and w goes along
        // with the vertex.
        Vector4 c = TransformPoint(Vector3{xyz[0], xyz[1], xyz[2]}, wvp);
        v.x = c.x;
        v.y = c.y;
        v.z = c.z;
        v.w = c.w;
        if (fvf_ & FVF_DIFFUSE) {
            std::memcpy(&v.diffuse, p, 4);
            p += 4;
        }
        // Lit vertices without normals get the default material: black, alpha 0.
        if (states_.lighting) v.diffuse = 0;
        if (fvf_ & FVF_TEX1) {
            float uv[2];
            std::memcpy(uv, p, 8);
            // Coordinates given as a fraction of the texture become texels, the unit the sampling
            // arithmetic works in: 0.5 on a texture 256 wide gives 128.
            v.u = uv[0] * texW;
            v.v = uv[1] * texH;
        }
        return v;
    };
    for (u32 i = 0; i < primitiveCount; ++i) {
        u32 a, b, c;
        switch (type) {
            case PrimitiveType::TriangleList:
                a = 3 * i;
                b = 3 * i + 1;
                c = 3 * i + 2;
                break;
            case PrimitiveType::TriangleStrip:
                // Every second triangle of a strip is turned round so all face the same way.
                if (i & 1) {
                    // Triangle 0 of a strip takes vertices 0, 1, 2 and triangle 1 takes 2, 1, 3.
                    // Without the swap, culling would drop every second one.
                    a = i + 1;
                    b = i;
                } else {
                    a = i;
                    b = i + 1;
                }
                c = i + 2;
                break;
            default:
                // The triangles of a fan all share vertex 0: the first is 0, 1, 2 and the second
                // 0, 2, 3.
                a = 0;
                b = i + 1;
                c = i + 2;
                break;
        }
        raster::Vertex tri[3] = {fetch(a), fetch(b), fetch(c)};
        // What DrawWithStates can refuse depends on the states alone, which are the same for the
        // whole call. A refusal therefore comes at the first triangle, before any has been
        // submitted.
        if (Result r = DrawWithStates(texture_, false, states_.cull, tri, 3)) return r;
    }
    return RESULT_OK;
}

// ---------------------------------------------------------------- copies

Result Device::StretchRect(const SurfacePtr& src, const Rect* srcRect, const SurfacePtr& dst, const Rect* dstRect,
                           TextureFilter filter) {
    // StretchPixels needs two different surfaces, so a copy within one is refused even where the
    // rectangles do not overlap.
    if (!Owns(src) || !Owns(dst) || src == dst) return ERR_INVALIDCALL;
    const SurfaceDesc& sd = src->Desc();
    const SurfaceDesc& dd = dst->Desc();
    if (sd.pool != Pool::Default || dd.pool != Pool::Default || !IsColourFormat(sd.format) ||
        !IsColourFormat(dd.format))
        return ERR_INVALIDCALL;
    if (filter != TextureFilter::None && filter != TextureFilter::Point) return ERR_INVALIDCALL;
    Rect sr = srcRect ? *srcRect : WholeRect(sd);
    Rect dr = dstRect ? *dstRect : WholeRect(dd);
    if (!ValidRect(sr, sd.width, sd.height) || !ValidRect(dr, dd.width, dd.height)) return ERR_INVALIDCALL;
    if (coop_ != Coop::Ok) return RESULT_OK;
    // The copy goes through the recorder to keep its place among the frame's draws. The rectangles
    // may differ in size, and each target pixel takes the source pixel under its centre: 4 columns
    // onto 2 take columns 1 and 3.
    detail::FrameCommand c;
    c.kind = detail::FrameCommand::Kind::Copy;
    c.target = dst;
    c.texture = src;
    c.from = sr;
    c.rect = dr;
    c.filter = filter;
    frames_->Submit(std::move(c));
    return RESULT_OK;
}

Result Device::GetRenderTargetData(const SurfacePtr& renderTarget, const SurfacePtr& dest) {
    if (!Owns(renderTarget) || !Owns(dest)) return ERR_INVALIDCALL;
    const SurfaceDesc& sd = renderTarget->Desc();
    const SurfaceDesc& dd = dest->Desc();
    if (sd.pool != Pool::Default || !(sd.usage & USAGE_RENDERTARGET) || dd.pool != Pool::SystemMem)
        return ERR_INVALIDCALL;
    // CopyRows goes by the source's size and format alone, so they must match exactly; nothing is
    // scaled or converted.
    if (sd.width != dd.width || sd.height != dd.height || sd.format != dd.format || dest->IsLocked())
        return ERR_INVALIDCALL;
    // Copied during the call and not submitted as a command, so the caller can read the result as
    // soon as this returns.
    CopyRows(*renderTarget, *dest);
    return RESULT_OK;
}

Result Device::GetRenderTargetPart(const SurfacePtr& renderTarget, const Rect& srcRect, const SurfacePtr& dest) {
    if (!Owns(renderTarget) || !Owns(dest)) return ERR_INVALIDCALL;
    const SurfaceDesc& sd = renderTarget->Desc();
    const SurfaceDesc& dd = dest->Desc();
    if (sd.pool != Pool::Default || !(sd.usage & USAGE_RENDERTARGET) || dd.pool != Pool::SystemMem)
        return ERR_INVALIDCALL;
    if (!ValidRect(srcRect, sd.width, sd.height) || sd.format != dd.format || dest->IsLocked()) return ERR_INVALIDCALL;
    const u32 cols = u32(srcRect.right - srcRect.left), rows = u32(srcRect.bottom - srcRect.top);
    // The part is written to the top left corner of dest, which may be larger; its other pixels
    // are left alone.
    if (cols > dd.width || rows > dd.height) return ERR_INVALIDCALL;
    const u32 bpp = BytesPerPixel(sd.format);
    const u8* src = renderTarget->ReadBits() + size_t(srcRect.top) * renderTarget->Pitch() + size_t(srcRect.left) * bpp;
    u8* dst = dest->Bits();
    for (u32 y = 0; y < rows; ++y)
        std::memcpy(dst + size_t(y) * dest->Pitch(), src + size_t(y) * renderTarget->Pitch(), size_t(cols) * bpp);
    return RESULT_OK;
}

Result Device::UpdateSurface(const SurfacePtr& src, const Rect* srcRect, const SurfacePtr& dst, const Point* dstPoint) {
    // Uploads from system memory to the default pool without scaling or conversion. The required
    // pools differ, so source and target cannot be the same surface.
    if (!Owns(src) || !Owns(dst)) return ERR_INVALIDCALL;
    const SurfaceDesc& sd = src->Desc();
    const SurfaceDesc& dd = dst->Desc();
    if (sd.pool != Pool::SystemMem || dd.pool != Pool::Default || (dd.usage & USAGE_DEPTHSTENCIL) ||
        sd.format != dd.format)
        return ERR_INVALIDCALL;
    Rect sr = srcRect ? *srcRect : WholeRect(sd);
    if (!ValidRect(sr, sd.width, sd.height)) return ERR_INVALIDCALL;
    // Without a point the pixels land where they were in the source: a rectangle starting at 10,
    // 20 goes to 10, 20, not to the corner.
    Point p = dstPoint ? *dstPoint : Point{sr.left, sr.top};
    // A point far out must not wrap round into the surface.
    if (p.x < 0 || p.y < 0 || i64(p.x) + (sr.right - sr.left) > i64(dd.width) ||
        i64(p.y) + (sr.bottom - sr.top) > i64(dd.height))
        return ERR_INVALIDCALL;
    Rect dr{p.x, p.y, p.x + (sr.right - sr.left), p.y + (sr.bottom - sr.top)};
    u32 bpp = BytesPerPixel(sd.format);
    size_t rowBytes = size_t(sr.right - sr.left) * bpp;
    for (i32 j = 0; j < sr.bottom - sr.top; ++j)
        std::memcpy(dst->Bits() + size_t(dr.top + j) * dst->Pitch() + size_t(dr.left) * bpp,
                    src->ReadBits() + size_t(sr.top + j) * src->Pitch() + size_t(sr.left) * bpp, rowBytes);
    return RESULT_OK;
}

Result Device::UpdateTexture(const TexturePtr& src, const TexturePtr& dst) {
    // Copies a whole texture from system memory to the default pool, which is how a texture that
    // cannot be locked gets prepared pixels. Size and format must agree, as CopyRows requires.
    if (!src || !dst) return ERR_INVALIDCALL;
    const SurfacePtr& s = src->Level0();
    const SurfacePtr& d = dst->Level0();
    if (!Owns(s) || !Owns(d)) return ERR_INVALIDCALL;
    const SurfaceDesc& sd = s->Desc();
    const SurfaceDesc& dd = d->Desc();
    if (sd.pool != Pool::SystemMem || dd.pool != Pool::Default || sd.width != dd.width || sd.height != dd.height ||
        sd.format != dd.format)
        return ERR_INVALIDCALL;
    CopyRows(*s, *d);
    return RESULT_OK;
}

}  // namespace host::gpu
