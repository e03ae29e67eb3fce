// Stands in for a device texture: one level (the engine never asks for more),
// which is a Surface of its own. Shared like a surface; a level taken with
// GetSurface keeps the texture's pixels alive.
#pragma once
#include <memory>

#include "host/gpu/surface.h"

namespace host::gpu {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

class Texture {
public:
    explicit Texture(SurfacePtr level0) : level0_(std::move(level0)) {}
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Level 0's description: its real size, format, usage and pool.
    Result GetDesc(SurfaceDesc* out) const { return level0_->GetDesc(out); }
    Result GetSurface(SurfacePtr* out) const;
    // Lock and unlock level 0; see Surface::Lock.
    Result Lock(LockedRect* out, const Rect* rect, u32 flags) { return level0_->Lock(out, rect, flags); }
    Result Unlock() { return level0_->Unlock(); }
    // See Surface::Fill.
    Result Fill(u32 value) { return level0_->Fill(value); }

    const SurfacePtr& Level0() const { return level0_; }

private:
    SurfacePtr level0_;
};

}  // namespace host::gpu
