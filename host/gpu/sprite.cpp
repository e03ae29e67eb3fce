/*
 * Turns a texture rectangle into four transformed vertices and hands them to the device as one
 * polygon. Both public draw calls end in DrawWith and differ only in where the transform comes
 * from. Begin and End merely flip a flag that the draws do not look at.
 */
#include "host/gpu/sprite.h"

#include <new>

#include "host/gpu/detail/raster.h"

namespace host::gpu {

Result CreateSprite(const DevicePtr& device, SpritePtr* out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (!device) return ERR_INVALIDCALL;
    Sprite* s = new (std::nothrow) Sprite;
    if (!s) return ERR_OUTOFMEMORY;
    // Owned before Attach runs, so the sprite is freed if the allocation in there throws.
    SpritePtr sprite(s);
    sprite->Attach(device);
    *out = sprite;
    return RESULT_OK;
}

void Sprite::Attach(const DevicePtr& device) {
    device_ = device;
    // The token's lifetime, not its value, is what counts: it goes with the sprite, which lets the
    // device tell whether the sprite is still alive.
    poolToken_ = std::make_shared<int>(0);
    MatrixIdentity(&transform_);
    device->TrackDefaultPool(poolToken_);
}

Result Sprite::Begin() {
    // Groups do not nest: a second Begin fails and leaves the first one open.
    if (begun_) return ERR_INVALIDCALL;
    begun_ = true;
    return RESULT_OK;
}

Result Sprite::End() {
    if (!begun_) return ERR_INVALIDCALL;
    begun_ = false;
    return RESULT_OK;
}

Result Sprite::SetTransform(const Matrix& m) {
    transform_ = m;
    return RESULT_OK;
}

Result Sprite::GetTransform(Matrix* out) const {
    if (!out) return ERR_INVALIDCALL;
    *out = transform_;
    return RESULT_OK;
}

Result Sprite::Draw(const TexturePtr& texture, const Rect* source, const Vector3* centre, const Vector3* position,
                    u32 colour) {
    return DrawWith(texture, source, centre, position, transform_, colour);
}

Result Sprite::DrawTransform(const TexturePtr& texture, const Rect* source, const Matrix& transform, u32 colour) {
    // The stored transform is neither used nor changed.
    return DrawWith(texture, source, nullptr, nullptr, transform, colour);
}

Result Sprite::DrawWith(const TexturePtr& texture, const Rect* source, const Vector3* centre, const Vector3* position,
                        const Matrix& transform, u32 colour) {
    if (!texture) return ERR_INVALIDCALL;
    const SurfaceDesc& d = texture->Level0()->Desc();
    Rect r = source ? *source : Rect{0, 0, i32(d.width), i32(d.height)};
    // No clipping to the texture: texels beyond its edge repeat the edge (clamped).
    // In 64 bits: a rectangle spanning most of the integer range must not wrap.
    float w = float(i64(r.right) - r.left), h = float(i64(r.bottom) - r.top);
    // An empty rectangle is a success with nothing drawn. A reversed one has a negative size and
    // goes on.
    if (w == 0.0f || h == 0.0f) return RESULT_OK;
    Vector3 c = centre ? *centre : Vector3{};
    Vector3 p = position ? *position : Vector3{};
    // The corners run round the quad from the top left, so that neighbours in the array share an
    // edge.
    const float lx[4] = {0, w, w, 0};
    const float ly[4] = {0, 0, h, h};
    raster::Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Centre and position apply before the transform, so a rotation in it also swings the
        // position around the origin. Under the identity, source (32, 16)-(64, 48) with centre
        // (16, 16) and position (100, 50) covers (84, 34) to (116, 66).
        Vector4 q = TransformPoint(Vector3{lx[i] - c.x + p.x, ly[i] - c.y + p.y, p.z - c.z}, transform);
        v[i].x = q.x;
        v[i].y = q.y;
        v[i].z = q.z;
        v[i].w = q.w;
        // Texture coordinates are in texels, not scaled to 0..1.
        v[i].u = float(r.left) + lx[i];
        v[i].v = float(r.top) + ly[i];
        v[i].diffuse = colour;
    }
    return device_->DrawSpritePolygon(texture, v, 4);
}

}  // namespace host::gpu
