/*
 * Turns a sprite's state into the arguments of one textured quad and hands them to the draw call
 * for its kind of source. DrawSpriteState picks one of two conversions by the quad renderer's
 * mode: SpriteModeArgs keeps screen pixels, while WorldQuadArgs asks PlaceWorldQuad where the same
 * picture lies in the world under the device's current view, projection and viewport. Those three
 * must therefore be set before a world quad is drawn. The texture's size is then looked up by slot
 * and passed along.
 */
#include "engine/graphics/sprite_draw.h"

#include <cmath>

#include "engine/graphics/graphics_manager.h"
#include "host/gpu/matrix.h"
#include "host/gpu/types.h"

using namespace host::gpu;

namespace {

// The quad renderer puts one pixel at this many world units.
constexpr double kPixelsPerWorldUnit = 1000.0;

// Fills what both modes share. Position and rotation are left to the callers, and WorldQuadArgs
// later replaces the scale.
void CopyRegion(const SpriteState& s, SpriteDrawArgs* a) {
    a->z = s.z;
    a->sourceX = float(s.rectX);
    a->sourceY = float(s.rectY);
    a->sourceWidth = float(s.rectWidth);
    a->sourceHeight = float(s.rectHeight);
    a->alpha = s.alpha;
    a->scaleX = s.scaleX;
    a->scaleY = s.scaleY;
}

struct ScreenPoint {
    double x = 0, y = 0;
};

// A point of the picture plane on screen, in the device's own pixel space,
// where pixel centres lie on whole coordinates.
bool Project(const Matrix& viewProjection, const Viewport& viewport, float x, float y, ScreenPoint* out) {
    const Vector4 c = TransformPoint(Vector3{x, y, 0.0f}, viewProjection);
    // A point level with or behind the eye has no place on screen. Written as a negation so that a
    // NaN is refused too.
    if (!(c.w > 0.0f)) return false;
    // Clip positions from -1 to 1 spread over the viewport, so 0 lands on 400 in one 800 wide that
    // starts at 0. The y line is flipped because screen y grows downwards.
    out->x = viewport.x + (double(c.x) / c.w + 1.0) * 0.5 * viewport.width;
    out->y = viewport.y + (1.0 - double(c.y) / c.w) * 0.5 * viewport.height;
    return true;
}

}  // namespace

// Runs the projection backwards, from a wanted screen middle and scale to world units. On failure
// it returns 0 before anything is written to out.
int PlaceWorldQuad(const Device* device, float middleX, float middleY, float scaleX, float scaleY,
                   WorldQuadPlacement* out) {
    if (!device || !out) return 0;
    Matrix view, projection, viewProjection;
    Viewport viewport;
    if (Failed(device->GetTransform(TransformType::View, &view)) ||
        Failed(device->GetTransform(TransformType::Projection, &projection)) || Failed(device->GetViewport(&viewport)))
        return 0;
    MatrixMultiply(&viewProjection, view, projection);
    // The plane seen straight on maps linearly: where its origin and one unit
    // along each axis land gives the whole mapping.
    ScreenPoint o, ux, uy;
    if (!Project(viewProjection, viewport, 0, 0, &o) || !Project(viewProjection, viewport, 1, 0, &ux) ||
        !Project(viewProjection, viewport, 0, 1, &uy))
        return 0;
    // (ax, ay) is the screen step for one world unit along x, and (bx, by) the step along y.
    const double ax = ux.x - o.x, ay = ux.y - o.y, bx = uy.x - o.x, by = uy.y - o.y;
    const double det = ax * by - ay * bx;
    // Near zero the two steps are parallel or vanish, so no single world point matches a pixel; a
    // NaN also ends here.
    if (!(std::fabs(det) > 1e-9)) return 0;
    // The sprite mode's edges run between pixels, the device's centres sit on
    // whole coordinates: half a pixel keeps both on the same pixels.
    const double dx = double(middleX) - 0.5 - o.x, dy = double(middleY) - 0.5 - o.y;
    // Cramer's rule for the two steps. With o = (400, 300), ax = 100, by = -100 and the other two
    // 0, a middle of (500.5, 200.5) gives dx = 100, dy = -100 and so wx = wy = 1, which is stored
    // as x = 1000, y = -1000.
    const double wx = (dx * by - dy * bx) / det, wy = (ax * dy - ay * dx) / det;
    // The renderer negates y on the way in.
    out->x = float(wx * kPixelsPerWorldUnit);
    out->y = float(-wy * kPixelsPerWorldUnit);
    // Undoes the projection's own scaling so that scale 1 shows one picture pixel per screen
    // pixel: if a world unit covers 100 pixels, the factor is 1000 / 100 = 10.
    out->scaleX = float(scaleX * kPixelsPerWorldUnit / std::hypot(ax, ay));
    out->scaleY = float(scaleY * kPixelsPerWorldUnit / std::hypot(bx, by));
    return 1;
}

SpriteDrawArgs SpriteModeArgs(SpriteSource source, const SpriteState& s, ScreenOffset offset, float centreX,
                              float centreY) {
    SpriteDrawArgs a;
    CopyRegion(s, &a);
    a.x = s.x + float(offset.x);
    a.y = s.y + float(offset.y);
    a.rotationX = -s.rotX;
    a.rotationY = s.rotY;
    const bool picture = source == SPRITE_SOURCE_IMAGE || source == SPRITE_SOURCE_MOVIE;
    // Images and movies keep the sign of the z rotation here, while text and targets get it
    // negated. The world quad negates it for all sources.
    a.rotationZ = picture ? s.rotZ : -s.rotZ;
    // For the other sources a centre passed in is dropped and the defaults of SpriteDrawArgs stay.
    if (source == SPRITE_SOURCE_TARGET) {
        a.centreX = centreX;
        a.centreY = centreY;
    }
    return a;
}

int WorldQuadArgs(const Device* device, const SpriteState& s, ScreenOffset offset, SpriteDrawArgs* out) {
    if (!out) return 0;
    SpriteDrawArgs a;
    CopyRegion(s, &a);
    // The middle comes from the unscaled rectangle, so scaling grows the picture around it: x =
    // 100 with a width of 200 gives 200 at any scale.
    const float middleX = s.x + float(offset.x) + float(s.rectWidth) * 0.5f;
    const float middleY = s.y + float(offset.y) + float(s.rectHeight) * 0.5f;
    WorldQuadPlacement p;
    if (!PlaceWorldQuad(device, middleX, middleY, s.scaleX, s.scaleY, &p)) return 0;
    a.x = p.x;
    a.y = p.y;
    a.scaleX = p.scaleX;
    a.scaleY = p.scaleY;
    a.rotationX = -s.rotX;
    a.rotationY = s.rotY;
    a.rotationZ = -s.rotZ;
    *out = a;
    return 1;
}

int DrawSpriteState(GraphicsManager& g, SpriteSource source, int slot, const SpriteState& state, ScreenOffset offset,
                    float centreX, float centreY) {
    SpriteDrawArgs a;
    // Sprite mode needs no device. The other path can fail, and then nothing is drawn and 0 is
    // returned.
    if (g.quadRenderer.mode == DRAW_D3DX_SPRITE) {
        a = SpriteModeArgs(source, state, offset, centreX, centreY);
    } else if (!WorldQuadArgs(g.Device3D(), state, offset, &a)) {
        return 0;
    }
    // Only the world quad needs the texture's size: its corners are fractions of it.
    switch (source) {
        case SPRITE_SOURCE_IMAGE:
            // The leading :: names the global Texture, whatever the host::gpu namespace opened
            // above declares. When the slot has none, the sizes keep their defaults and the draw
            // call is still made and decides the result.
            if (const ::Texture* t = g.GetTexture(slot)) {
                a.textureWidth = int(t->textureWidth);
                a.textureHeight = int(t->textureHeight);
            }
            return g.DrawTexture(slot, a.x, a.y, a.z, a.textureWidth, a.textureHeight, a.sourceX, a.sourceY,
                                 a.sourceWidth, a.sourceHeight, a.alpha, a.scaleX, a.scaleY, a.rotationX, a.rotationY,
                                 a.rotationZ, a.centreX, a.centreY);
        case SPRITE_SOURCE_MOVIE:
            if (const MovieSlot* m = g.GetMovieSlot(slot)) {
                SurfaceDesc desc;
                const TexturePtr t = m->GetTexture();
                // The size is taken from the texture's description; with no texture or a failed
                // query the defaults stay.
                if (t && !Failed(t->GetDesc(&desc))) {
                    a.textureWidth = int(desc.width);
                    a.textureHeight = int(desc.height);
                }
            }
            return g.DrawMovie(slot, a.x, a.y, a.z, a.textureWidth, a.textureHeight, a.sourceX, a.sourceY,
                               a.sourceWidth, a.sourceHeight, a.alpha, a.scaleX, a.scaleY, a.rotationX, a.rotationY,
                               a.rotationZ, a.centreX, a.centreY);
        case SPRITE_SOURCE_TEXT:
            if (const TextTexture* t = g.GetTextTexture(slot)) {
                a.textureWidth = int(t->textureWidth);
                a.textureHeight = int(t->textureHeight);
            }
            return g.DrawTextTexture(slot, a.x, a.y, a.z, a.textureWidth, a.textureHeight, a.sourceX, a.sourceY,
                                     a.sourceWidth, a.sourceHeight, a.alpha, a.scaleX, a.scaleY, a.rotationX,
                                     a.rotationY, a.rotationZ, a.centreX, a.centreY);
        case SPRITE_SOURCE_TARGET:
            if (const RenderTarget* t = g.GetRenderTarget(slot)) {
                a.textureWidth = int(t->textureWidth);
                a.textureHeight = int(t->textureHeight);
            }
            return g.DrawRenderTarget(slot, a.x, a.y, a.z, a.textureWidth, a.textureHeight, a.sourceX, a.sourceY,
                                      a.sourceWidth, a.sourceHeight, a.alpha, a.scaleX, a.scaleY, a.rotationX,
                                      a.rotationY, a.rotationZ, a.centreX, a.centreY);
    }
    // Reached only for a source value outside the four cases.
    return 0;
}
