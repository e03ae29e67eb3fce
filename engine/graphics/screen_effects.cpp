/*
 * Runs the screen flash and the quake as keyframed sprites. BeginFlash and BeginQuake fill a
 * sprite's key queue and set its active flag, Update advances both once a frame and drops the flag
 * of one that has ended, and Draw and StageState read the sprites' current states.
 * MakeFlashTexture must have filled the flash slot before Draw shows it.
 */
#include "engine/graphics/screen_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/graphics_manager.h"
#include "engine/platform/random.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kQuakeDirectionStep = 22.5f;
constexpr float kFlashHoldAlpha = 0.8f;
constexpr float kDegreesPerSwing = 180.0f;

// A sprite that reports no movement may still hold keyframes: a segment of no
// length, or a frame late past a whole segment, ends before the next begins.
bool Runs(Sprite& s, u32 now, int finish) { return s.Update(now, finish) != 0 || s.keyCount > 0; }

}  // namespace

ScreenEffects::ScreenEffects() { Clear(); }

ScreenEffects::~ScreenEffects() = default;

void ScreenEffects::Clear() {
    flashSprite.Reset(1);
    quakeSprite.Reset(1);
    flashActive = quakeActive = 0;
    blendKind = 0;
    flashImageSlot = 0;
}

// The alpha is a full 255, so the fade comes from the sprite's alpha alone.
int ScreenEffects::MakeFlashTexture(GraphicsManager& graphics, u32 width, u32 height, u8 red, u8 green, u8 blue) {
    if (!graphics.CreateTexture(int(SLOT_FLASH), width, height, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED))
        return 0;
    return graphics.GetTexture(int(SLOT_FLASH))->Fill(red, green, blue, 255);
}

int ScreenEffects::BeginFlash(u16 blend, u32 width, u32 height, u32 now, u32 t1, u32 t2, u32 t3) {
    Sprite& s = flashSprite;
    s.Reset(1);
    s.SetRect(0, 0, i32(width), i32(height));
    s.SetAlphaAndMode(1.0f, TWEEN_NONE);
    // Has to follow Reset, which zeroes the clock.
    s.StartAt(now);
    const struct {
        float alpha;
        // With times 100, 200 and 300 the alpha goes from 1.0 to 0.8 by 100 ms, stays there until
        // 300 and reaches 0 at 600. The hold is a key with an unchanged value.
        u32 ms;
    } keys[] = {{kFlashHoldAlpha, t1}, {kFlashHoldAlpha, t2}, {0.0f, t3}};
    for (const auto& k : keys) {
        s.BeginKey();
        s.KeyAlpha(TWEEN_LERP, k.alpha);
        s.KeyDuration(k.ms);
        s.CommitKey();
    }
    flashActive = 1;
    blendKind = blend;
    flashImageSlot = SLOT_FLASH;
    return 1;
}

int ScreenEffects::BeginQuake(i32 direction, i32 count, u32 width, u32 height, u32 now) {
    // The low four bits give 0-15, shifted to directions 1-16.
    if (direction == QUAKE_RANDOM) direction = (Random() & 15) + 1;
    float amplitudeX = 0.0f, amplitudeY = 0.0f;
    if (direction != QUAKE_STILL) {
        // Direction 1 is angle 0 and gives (0, -32), straight up; direction 5 is 90 degrees and
        // gives (32, 0).
        const float angle = float(direction - 1) * kQuakeDirectionStep * kDegreesToRadians;
        amplitudeX = std::sin(angle) * kQuakeAmplitude;
        amplitudeY = -std::cos(angle) * kQuakeAmplitude;
    }
    // A negative count becomes 0, and the upper limit keeps count x 100 ms within a signed 32-bit
    // value. Three swings give a phase of 540 degrees over 300 ms.
    count = std::clamp(count, 0, kQuakeMaxCount);
    const float phase = float(count) * kDegreesPerSwing;

    Sprite& s = quakeSprite;
    s.Reset(1);
    s.SetRect(0, 0, i32(width), i32(height));
    s.StartAt(now);
    s.BeginKey();
    s.KeyPositionPhase(TWEEN_SINE, amplitudeX, phase, TWEEN_SINE, amplitudeY, phase, TWEEN_NONE, 0.0f, 0.0f);
    s.KeyDuration(u32(count) * kQuakeSwingMs);
    s.CommitKey();
    quakeActive = 1;
    return 1;
}

int ScreenEffects::Update(u32 now, int finish) {
    if (flashActive && !Runs(flashSprite, now, finish)) flashActive = 0;
    if (quakeActive && !Runs(quakeSprite, now, finish)) quakeActive = 0;
    return flashActive || quakeActive ? 1 : 0;
}

int ScreenEffects::Draw(GraphicsManager& graphics, ScreenOffset offset) {
    if (!flashActive) return 0;
    const int slot = int(flashImageSlot);
    if (blendKind == FLASH_BLEND_NORMAL) {
        DrawSpriteState(graphics, SPRITE_SOURCE_IMAGE, slot, flashSprite.current, offset);
        return 1;
    }
    // The quad mode and the blending both persist on shared objects, so they are put back after
    // the draw; otherwise later sprites would be added to the picture too.
    graphics.quadRenderer.SetMode(DRAW_WORLD_QUAD);
    graphics.device.SetBlendAdditive();
    DrawSpriteState(graphics, SPRITE_SOURCE_IMAGE, slot, flashSprite.current, offset);
    graphics.device.SetBlendNormal();
    graphics.quadRenderer.SetMode(DRAW_D3DX_SPRITE);
    return 1;
}

// Returns a reference, not a copy. While the quake runs, mainState is replaced entirely, not
// combined with it.
const SpriteState& ScreenEffects::StageState(const SpriteState& mainState) const {
    return quakeActive ? quakeSprite.current : mainState;
}
