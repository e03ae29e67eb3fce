// The screen flash and quake: two short effects over the stage, each a sprite
// animated by keyframes and advanced once a frame. The flash turns the screen to
// a colour and fades back, blended normally or added through the world quad;
// the quake shakes the composed scene along a direction.
#pragma once
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_draw.h"
#include "host/sys/types.h"

class GraphicsManager;

// The image slot holding the flash's colour.
constexpr u32 SLOT_FLASH = 2238;
constexpr u16 FLASH_BLEND_NORMAL = 0;  // any other kind adds the colour

// Quake directions 1-16 turn in steps of 22.5 degrees from straight up.
constexpr i32 QUAKE_RANDOM = 0;
constexpr i32 QUAKE_STILL = 99;  // lasts its time without moving
constexpr float kQuakeAmplitude = 32.0f;
constexpr u32 kQuakeSwingMs = 100;
// Longer quakes would outrun the clock's comparisons.
constexpr i32 kQuakeMaxCount = 0x7FFFFFFF / kQuakeSwingMs;

class ScreenEffects {
public:
    ScreenEffects();
    virtual ~ScreenEffects();
    ScreenEffects(const ScreenEffects&) = delete;
    ScreenEffects& operator=(const ScreenEffects&) = delete;

    void Clear();
    // A blank texture of width x height in SLOT_FLASH filled with the colour. 1,
    // or 0 when it cannot be made.
    static int MakeFlashTexture(GraphicsManager& graphics, u32 width, u32 height, u8 red, u8 green, u8 blue);
    // Fully coloured at now, to alpha 0.8 over t1 ms, held t2 ms, gone after t3 ms.
    int BeginFlash(u16 blend, u32 width, u32 height, u32 now, u32 t1, u32 t2, u32 t3);
    // count swings of 100 ms each, up to 32 pixels along the direction. Random
    // directions come from the engine's generator.
    int BeginQuake(i32 direction, i32 count, u32 width, u32 height, u32 now);

    // Advances both effects; finish ends them at once. An effect ends when its
    // sprite is still and nothing is left queued. 1 while either runs, else 0.
    int Update(u32 now, int finish);
    // Draws the flash over the game picture while it runs: 1 when active, else 0.
    int Draw(GraphicsManager& graphics, ScreenOffset offset);
    // The state the composed scene is drawn with: the quake's while it runs.
    const SpriteState& StageState(const SpriteState& mainState) const;

    Sprite flashSprite;
    u32 flashActive = 0;
    u16 blendKind = 0;
    u32 flashImageSlot = 0;
    Sprite quakeSprite;
    u32 quakeActive = 0;
};
