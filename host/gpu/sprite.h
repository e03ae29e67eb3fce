// Stands in for the sprite interface of the 3D utility library: textured
// rectangles in pixel space through a 4x4 transform (row vectors), tinted by a
// diffuse colour. Each draw is complete by itself (nothing is batched, so
// Begin and End only bracket a group of draws); it needs an open scene on the
// device and uses the device's blend, sampler and texture-stage states, never
// culls and ignores depth.
//
// A rectangle of the texture (source, in texels) becomes the local quad
// (0, 0)-(width, height); the centre is subtracted and the position added, then
// the transform applies. With the identity transform and no centre a region
// lands with its top-left on the position and, at whole-pixel positions, every
// texel on one pixel (see raster.h for where pixels and texels sit).
// A live sprite counts as a default-pool object: release it before a reset.
#pragma once
#include <memory>

#include "host/gpu/device.h"
#include "host/gpu/matrix.h"
#include "host/gpu/texture.h"

namespace host::gpu {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

Result CreateSprite(const DevicePtr& device, SpritePtr* out);

class Sprite {
public:
    ~Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    Result Begin();
    Result End();
    Result SetTransform(const Matrix& m);
    Result GetTransform(Matrix* out) const;
    // source null: the whole texture. centre and position null: (0, 0, 0).
    Result Draw(const TexturePtr& texture, const Rect* source, const Vector3* centre, const Vector3* position,
                u32 colour);
    // Draw with this transform for this call only.
    Result DrawTransform(const TexturePtr& texture, const Rect* source, const Matrix& transform, u32 colour);

private:
    friend Result CreateSprite(const DevicePtr& device, SpritePtr* out);
    Sprite() = default;
    void Attach(const DevicePtr& device);
    Result DrawWith(const TexturePtr& texture, const Rect* source, const Vector3* centre, const Vector3* position,
                    const Matrix& transform, u32 colour);

    DevicePtr device_;
    std::shared_ptr<int> poolToken_;  // tracked by the device as a default-pool object
    Matrix transform_;
    bool begun_ = false;
};

}  // namespace host::gpu
