// Draws one rectangular region of a texture per call, placed, scaled, rotated
// and faded. Two ways, chosen by a mode that stays set until changed: the
// sprite interface with a 2D transform (the normal way), or a textured quad in
// world space seen through the device's camera (the screen flash uses it for
// additive blending).
#pragma once
#include "host/gpu/device.h"
#include "host/gpu/matrix.h"
#include "host/gpu/sprite.h"
#include "host/gpu/texture.h"
#include "host/sys/types.h"

enum DrawMode : u32 {
    DRAW_WORLD_QUAD = 0x200,
    DRAW_D3DX_SPRITE = 0x300,
};

// A centre at or beyond this means the middle of the drawn region.
constexpr float kDrawCentreMiddle = 9990.0f;

// One vertex of the world quad: XYZ | DIFFUSE | TEX1, 24 bytes.
struct WorldQuadVertex {
    float x, y, z;
    u32 diffuse;
    float u, v;
};
static_assert(sizeof(WorldQuadVertex) == 24, "the world quad's vertex stride is 24 bytes");

class QuadRenderer {
public:
    QuadRenderer();
    virtual ~QuadRenderer();
    QuadRenderer(const QuadRenderer&) = delete;
    QuadRenderer& operator=(const QuadRenderer&) = delete;

    void Reset();
    // Not owned: the graphics device keeps both alive until it is released.
    void SetDevice(host::gpu::Device* device, host::gpu::Sprite* sprite);
    int SetMode(u32 mode);
    int SetWinding(u32 winding);

    // Angles in degrees, alpha 0.0-1.0. 1 when drawn; 0 for a null texture, an
    // alpha of 0 or less, or a missing interface.
    int Draw(const host::gpu::TexturePtr& texture, float x, float y, float z, int textureWidth, int textureHeight,
             float sourceX, float sourceY, float sourceWidth, float sourceHeight, float alpha, float scaleX,
             float scaleY, float rotationX, float rotationY, float rotationZ, float centreX, float centreY);

    // The sprite-mode transform: about the centre, rotated, scaled, then placed.
    static host::gpu::Matrix BuildTransform(float x, float y, float sourceWidth, float sourceHeight, float scaleX,
                                            float scaleY, float rotationX, float rotationY, float rotationZ,
                                            float centreX, float centreY);
    // The world quad's strip: the source region cut to the texture, about the
    // centre, in the given winding. Texture width and height must not be 0.
    static void BuildWorldQuad(WorldQuadVertex out[4], u32 winding, u32 colour, int textureWidth, int textureHeight,
                               float sourceX, float sourceY, float sourceWidth, float sourceHeight, float centreX,
                               float centreY);
    // The colour of a draw at this alpha.
    u32 DrawColour(float alpha) const;

    host::gpu::Device* device = nullptr;
    host::gpu::Sprite* sprite = nullptr;
    u32 mode = DRAW_D3DX_SPRITE;
    u32 winding = 1;
    u32 baseColour = 0xFFFFFFFFu;
    u32 drawColour = 0xFFFFFFFFu;

private:
    int DrawWorldQuad(const host::gpu::TexturePtr& texture, float x, float y, float z, int textureWidth,
                      int textureHeight, float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                      float scaleX, float scaleY, float rotationX, float rotationY, float rotationZ, float centreX,
                      float centreY);
};
