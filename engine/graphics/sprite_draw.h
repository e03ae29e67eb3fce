// Draws a sprite state with the texture of a numbered slot, as the stage draws
// its layers, the flash and the composed scene: the placement follows the quad
// renderer's mode, and the game picture sits at the screen offset inside the
// back buffer.
#pragma once
#include "engine/graphics/quad_renderer.h"
#include "engine/graphics/sprite.h"
#include "host/gpu/device.h"
#include "host/sys/types.h"

class GraphicsManager;

// Where the game picture lies inside the back buffer, in design pixels.
struct ScreenOffset {
    i32 x = 0, y = 0;
};

// Which table the slot number names.
enum SpriteSource {
    SPRITE_SOURCE_IMAGE,
    SPRITE_SOURCE_MOVIE,
    SPRITE_SOURCE_TEXT,
    SPRITE_SOURCE_TARGET,
};

// The arguments of one draw of the graphics manager.
struct SpriteDrawArgs {
    float x = 0, y = 0, z = 0;
    int textureWidth = 0, textureHeight = 0;
    float sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    float alpha = 0, scaleX = 1, scaleY = 1;
    float rotationX = 0, rotationY = 0, rotationZ = 0;
    float centreX = kDrawCentreMiddle, centreY = kDrawCentreMiddle;
};

// What a world quad is handed so that it lands where the sprite mode puts a
// region: its position and scales.
struct WorldQuadPlacement {
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
};

// The world-quad position and scales that put the middle of a region at
// (middleX, middleY) in sprite-mode pixels and give it the sprite mode's size on
// screen, through the device's camera and viewport as they are now. 0 without a
// device or when the camera does not face the picture plane.
int PlaceWorldQuad(const host::gpu::Device* device, float middleX, float middleY, float scaleX, float scaleY,
                   WorldQuadPlacement* out);

// The draw of a state in the sprite mode. The sprite's own centre counts for
// render-target sprites only; the others turn about their middle.
SpriteDrawArgs SpriteModeArgs(SpriteSource source, const SpriteState& state, ScreenOffset offset, float centreX,
                              float centreY);
// The same state in the world-quad mode: drawn on the same pixels of the game
// picture as the sprite mode would, whatever the screen offset. 0 as PlaceWorldQuad.
int WorldQuadArgs(const host::gpu::Device* device, const SpriteState& state, ScreenOffset offset, SpriteDrawArgs* out);

// Draws the state with the slot's texture by the quad renderer's mode. 1 when
// drawn; 0 for a slot outside its table, an empty slot or nothing visible.
int DrawSpriteState(GraphicsManager& graphics, SpriteSource source, int slot, const SpriteState& state,
                    ScreenOffset offset, float centreX = kDrawCentreMiddle, float centreY = kDrawCentreMiddle);
