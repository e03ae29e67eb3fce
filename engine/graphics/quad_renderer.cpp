/*
 * Draws one textured rectangle in either of two ways, chosen by mode: through the sprite interface
 * with a pixel-space matrix, or as a four-vertex strip in world space. Draw filters out what
 * cannot be seen, fixes the colour and then branches. SetDevice has to come first, since each path
 * returns 0 without its interface. Both paths share the rule for the centre but order scaling and
 * rotation differently, so unequal scales look different once a picture is rotated.
 */
#include "engine/graphics/quad_renderer.h"

#include "host/gpu/types.h"

using namespace host::gpu;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// One pixel is this many world units in the world quad.
constexpr float kWorldUnitsPerPixel = 0.001f;
// The world quad is drawn a hair smaller so its edge texels never spill over.
constexpr float kWorldQuadShrink = 0.9998f;

// The result applies a first and b second, so chained calls read in the order the steps happen. A
// separate output lets callers write m = Times(m, step).
Matrix Times(const Matrix& a, const Matrix& b) {
    Matrix out;
    MatrixMultiply(&out, a, b);
    return out;
}

}  // namespace

QuadRenderer::QuadRenderer() { Reset(); }

QuadRenderer::~QuadRenderer() { Reset(); }

void QuadRenderer::Reset() {
    device = nullptr;
    sprite = nullptr;
    mode = DRAW_D3DX_SPRITE;
    winding = 1;
    baseColour = 0xFFFFFFFFu;
    drawColour = 0xFFFFFFFFu;
}

void QuadRenderer::SetDevice(Device* d, Sprite* s) {
    device = d;
    sprite = s;
}

int QuadRenderer::SetMode(u32 m) {
    mode = m;
    // Choosing the world quad turns winding 1 into 2, and going back to sprite mode does not undo
    // it. To draw world quads with winding 1, call SetWinding after SetMode.
    if (m == DRAW_WORLD_QUAD && winding == 1) winding = 2;
    return 1;
}

int QuadRenderer::SetWinding(u32 w) {
    winding = w;
    return 1;
}

u32 QuadRenderer::DrawColour(float alpha) const {
    // Full alpha keeps the base colour's own alpha byte. Any other value replaces that byte
    // instead of multiplying it: 0.5 gives 127.5, cut to 127, so a white base becomes 0x7FFFFFFF.
    if (alpha == 1.0f) return baseColour;
    float a = alpha * 255.0f;
    // Clamped before the cast, because converting a float outside the range of u32 is undefined
    // and a value above 255 would lose bits in the shift.
    if (a > 255.0f) a = 255.0f;
    if (a < 0.0f) a = 0.0f;
    return (u32(a) << 24) | (baseColour & 0x00FFFFFFu);
}

Matrix QuadRenderer::BuildTransform(float x, float y, float sourceWidth, float sourceHeight, float scaleX, float scaleY,
                                    float rotationX, float rotationY, float rotationZ, float centreX, float centreY) {
    // A centre at or above kDrawCentreMiddle means the middle of the source, so 100 for a width of
    // 200; smaller values are pixels from its left or top edge.
    const float cx = centreX < kDrawCentreMiddle ? centreX : sourceWidth * 0.5f;
    const float cy = centreY < kDrawCentreMiddle ? centreY : sourceHeight * 0.5f;
    Matrix m, step;
    MatrixIdentity(&m);
    m = Times(m, *MatrixTranslation(&step, -cx, -cy, 1.0f));
    if (rotationZ != 0.0f) m = Times(m, *MatrixRotationZ(&step, rotationZ * kDegreesToRadians));
    if (rotationY != 0.0f) m = Times(m, *MatrixRotationY(&step, rotationY * kDegreesToRadians));
    if (rotationX != 0.0f) m = Times(m, *MatrixRotationX(&step, rotationX * kDegreesToRadians));
    // Scaling after rotating: a rotated sprite with unequal scales is sheared,
    // as the game's pictures were drawn.
    if (!(scaleX == 1.0f && scaleY == 1.0f)) m = Times(m, *MatrixScaling(&step, scaleX, scaleY, 0.001f));
    // Moves the centre back and adds the position, so x and y give the top left corner of the
    // unscaled, unrotated picture. With width 200, x 50, scaleX 2 and a middle centre, the centre
    // stays at 150 and the edges land at -50 and 250.
    m = Times(m, *MatrixTranslation(&step, cx + x, cy + y, 0.0f));
    return m;
}

int QuadRenderer::Draw(const TexturePtr& texture, float x, float y, float z, int textureWidth, int textureHeight,
                       float sourceX, float sourceY, float sourceWidth, float sourceHeight, float alpha, float scaleX,
                       float scaleY, float rotationX, float rotationY, float rotationZ, float centreX, float centreY) {
    if (!texture) return 0;
    // Written as a negation so that a NaN alpha is rejected as well.
    if (!(alpha > 0.0f)) return 0;
    // Kept in the member because DrawWorldQuad reads it from there; it must be set before the
    // branch.
    drawColour = DrawColour(alpha);
    if (mode == DRAW_WORLD_QUAD)
        return DrawWorldQuad(texture, x, y, z, textureWidth, textureHeight, sourceX, sourceY, sourceWidth, sourceHeight,
                             scaleX, scaleY, rotationX, rotationY, rotationZ, centreX, centreY);
    if (!sprite) return 0;
    Rect source;
    source.left = i32(sourceX);
    source.top = i32(sourceY);
    // Adds before truncating: a source from 10.6 with width 20.6 becomes 10 to 31, while the
    // matrix below still uses the fractional sizes.
    source.right = i32(sourceX + sourceWidth);
    source.bottom = i32(sourceY + sourceHeight);
    const Matrix m = BuildTransform(x, y, sourceWidth, sourceHeight, scaleX, scaleY, rotationX, rotationY, rotationZ,
                                    centreX, centreY);
    // Neither z nor the texture's size plays a part on this path.
    sprite->DrawTransform(texture, &source, m, drawColour);
    return 1;
}

void QuadRenderer::BuildWorldQuad(WorldQuadVertex v[4], u32 winding, u32 colour, int textureWidth, int textureHeight,
                                  float sourceX, float sourceY, float sourceWidth, float sourceHeight, float centreX,
                                  float centreY) {
    const float tw = float(textureWidth), th = float(textureHeight);
    float right = sourceX + sourceWidth, bottom = sourceY + sourceHeight;
    // Cuts the source at the texture's edge and shrinks the quad with it, so the picture is not
    // stretched. With a texture 256 wide, a source at 200 of width 100 becomes 56 wide and its u
    // runs from 0.78125 to 1.
    if (tw < right) {
        sourceWidth = tw - sourceX;
        right = tw;
    }
    if (th < bottom) {
        sourceHeight = th - sourceY;
        bottom = th;
    }
    // Computed after the cut, so a middle centre is that of the visible part: 28 in the case
    // above, not 50.
    const float cx = centreX < kDrawCentreMiddle ? centreX : sourceWidth * 0.5f;
    const float cy = centreY < kDrawCentreMiddle ? centreY : sourceHeight * 0.5f;
    const float w = sourceWidth, h = sourceHeight;
    v[0] = {cx, h - cy, 0.0f, colour, right / tw, bottom / th};
    v[1] = {cx, -cy, 0.0f, colour, right / tw, sourceY / th};
    v[2] = {cx - w, h - cy, 0.0f, colour, sourceX / tw, bottom / th};
    v[3] = {cx - w, -cy, 0.0f, colour, sourceX / tw, sourceY / th};
    // Swapping the two middle vertices reverses the facing of both triangles and leaves the
    // covered area and the diagonal unchanged.
    if (winding == 2) {
        const WorldQuadVertex t = v[1];
        v[1] = v[2];
        v[2] = t;
    }
}

int QuadRenderer::DrawWorldQuad(const TexturePtr& texture, float x, float y, float z, int textureWidth,
                                int textureHeight, float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                                float scaleX, float scaleY, float rotationX, float rotationY, float rotationZ,
                                float centreX, float centreY) {
    if (!device) return 0;
    // Texture coordinates are fractions of the texture: it must have a size.
    if (textureWidth <= 0 || textureHeight <= 0) return 0;
    // With lighting on, the device would compute the colour from lights and materials, and the
    // tint and alpha in the vertices could be lost.
    device->SetRenderState(RenderState::Lighting, 0u);
    device->SetTexture(0, texture);
    scaleX *= kWorldQuadShrink;
    scaleY *= kWorldQuadShrink;

    WorldQuadVertex v[4];
    BuildWorldQuad(v, winding, drawColour, textureWidth, textureHeight, sourceX, sourceY, sourceWidth, sourceHeight,
                   centreX, centreY);

    // All three rotations apply even at 0 degrees: the Z one is then a half
    // turn, which stands the picture upright against world y.
    Matrix world, step;
    // Scaling comes before the rotations here, so unequal scales do not shear the picture. At
    // scale 1, 200 pixels become just under 0.2 world units.
    MatrixScaling(&world, scaleX * kWorldUnitsPerPixel, scaleY * kWorldUnitsPerPixel, kWorldUnitsPerPixel);
    // Subtracting from 360 reverses the direction of the turn: a rotationZ of 30 becomes 150
    // degrees, the half turn less 30.
    world = Times(world, *MatrixRotationZ(&step, (360.0f - (rotationZ + 180.0f)) * kDegreesToRadians));
    world = Times(world, *MatrixRotationY(&step, (360.0f - rotationY) * kDegreesToRadians));
    world = Times(world, *MatrixRotationX(&step, (360.0f - rotationX) * kDegreesToRadians));
    // y is negated because screen y grows downwards and world y upwards; x 500, y 200 moves the
    // quad to 0.5, -0.2.
    world = Times(
        world, *MatrixTranslation(&step, x * kWorldUnitsPerPixel, -y * kWorldUnitsPerPixel, z * kWorldUnitsPerPixel));
    device->SetTransform(TransformType::World, world);
    // These flags must describe WorldQuadVertex exactly, with position, colour and one texture
    // coordinate pair in that order, or the device misreads the array.
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(WorldQuadVertex));
    return 1;
}
