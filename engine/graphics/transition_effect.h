// Screen transitions between the old and the new picture of the stage. The
// stage is rendered into one of two render targets; preparing a transition
// flips which one receives the new scene, so the other keeps the last frame of
// the old one. The running effect animates up to 600 effect sprites that show
// parts of either target, and decides each frame how the two are composed.
#pragma once
#include <memory>

#include "engine/graphics/quad_renderer.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/sprite.h"
#include "host/gpu/device.h"
#include "host/sys/types.h"

constexpr int kTransitionSpriteCount = 600;
// 1 to this number are the built-in effects.
constexpr u32 kTransitionBuiltInCount = 46;

// What a transition plays: 0 nothing, 1-46 the built-in effects, the rule mask;
// any other number plays nothing and ends at its first update.
enum TransitionNumber : u32 {
    TRANSITION_NONE = 0,
    TRANSITION_FADE = 1,
    TRANSITION_MASK = 65535,
};

// How the update advances a running transition.
enum TransitionStepKind : u8 {
    TRANSITION_STEP_PREPARED = 0,
    TRANSITION_STEP_RAMP_THEN_FADE = 2,
    TRANSITION_STEP_RAMP_THEN_MOSAIC = 3,
    TRANSITION_STEP_RAMP_THEN_END = 4,
    TRANSITION_STEP_CARD_SWAP = 6,
    TRANSITION_STEP_MASK = 8,
    TRANSITION_STEP_SPRITES = 9,
};

// How the old and the new target are composed ("new" is the current target).
enum TransitionDrawKind : u8 {
    TRANSITION_DRAW_NEW_OVER_OLD = 0,  // old with the main state, new with sprite 0
    TRANSITION_DRAW_OLD_OVER_NEW = 1,  // new with the main state, old with sprite 0
    TRANSITION_DRAW_NEW_IN_FRONT = 2,  // old with sprite 1, new with sprite 0
    TRANSITION_DRAW_OLD_IN_FRONT = 3,  // new with sprite 1, old with sprite 0
    TRANSITION_DRAW_NEW_PIECES = 4,    // old as it is, new once per effect sprite
    TRANSITION_DRAW_OLD_PIECES = 5,    // new with the main state, old once per effect sprite
    TRANSITION_DRAW_NEW_MOSAIC = 6,    // old, then the new scene in blocks
    TRANSITION_DRAW_OLD_MOSAIC = 7,    // new, then the old scene (read at the start) in blocks
    TRANSITION_DRAW_MASK = 8,          // old, then new with the rule mask's alpha
    TRANSITION_DRAW_IDLE = 9,          // new with the main state
};

// The rule mask as the mask transition sees it. The loaded mask lives with its
// owner, who points the transition at it (TransitionEffect::SetMask).
class TransitionMask {
public:
    virtual ~TransitionMask();
    // The mask's time runs from here.
    virtual void SetStartTime(u32 now) = 0;
    // 0 when no mask is loaded or its time has run out, 1 when the alpha is as
    // it was at the last call, 2 when it was computed anew.
    virtual int Step(u32 now) = 0;
    // width x height alpha bytes, top row first; null when there are none.
    virtual const u8* Alpha(i32* width, i32* height) const = 0;
};

// What the composition draws with: the stage's two render targets, the quad
// renderer and the device whose pixels the mosaic and the mask go through.
// Positions are moved by the offset of the game picture in the back buffer.
struct TransitionCanvas {
    host::gpu::Device* device = nullptr;
    QuadRenderer* renderer = nullptr;
    RenderTarget* targets[2] = {nullptr, nullptr};
    float offsetX = 0.0f, offsetY = 0.0f;
};

class TransitionEffect {
public:
    TransitionEffect();
    virtual ~TransitionEffect();
    TransitionEffect(const TransitionEffect&) = delete;
    TransitionEffect& operator=(const TransitionEffect&) = delete;

    // The screen size: the source rectangle of the main sprite and effect
    // sprites 0 and 1, and the size of buffers A and B, which are made only
    // when an effect needs them. 0 (and no size) for a size that cannot be held.
    int Resize(i32 width, i32 height);
    // A filled with opaque black, B a copy of it. 0 (and no buffers) for a size
    // that cannot be held.
    int AllocBuffers(i32 width, i32 height);
    void FreeBuffers();
    // The buffers, made (opaque black) where they are missing with the size
    // kept; 0 without. HaveBufferA makes A alone: blocking up the new scene
    // works in place, so only the old scene's mosaic holds two copies.
    int HaveBuffers();
    int HaveBufferA();

    // 0 while a transition is running or already prepared. With effects off the
    // number becomes 0, yet the targets are flipped all the same.
    int Prepare(u32 number, int parameter, int effectsOn);
    int Start(u32 now);
    // 0 when nothing runs, else 1 (also in the frame in which it ends). Finish
    // ends a running transition at once.
    int Update(u32 now, int finish);
    void Reset();
    // Composes the two targets by the draw kind, also when idle. The main state
    // is the main sprite's current state, or the quake's while one runs.
    int Draw(const TransitionCanvas& canvas, const SpriteState& mainState);
    // Buffer A := the old target's pixels. The effects that dissolve the old
    // scene into blocks (draw kind TRANSITION_DRAW_OLD_MOSAIC after Start) work
    // from this copy, since the old target is overwritten with their blocks.
    // A copy whose pixels all have one alpha moves to oldSceneRgb (A let go).
    int ReadOldScene(const TransitionCanvas& canvas);
    // B := the old scene's copy (A or oldSceneRgb) blocked up as Mosaic does.
    int MosaicOldScene(i32 block);
    // Bytes of the buffers made now.
    i64 HeldBufferBytes() const;
    // Not owned; null plays the mask transition as one without a mask.
    void SetMask(TransitionMask* transitionMask) { mask = transitionMask; }

    int StartRamp(u32 startTime, u32 duration, i32 from, i32 to);
    // Ramp value at now; 1 until the ramp's time has passed, then 0 (and the end value).
    int RampProgress(u32 now);
    // B := A with every whole block x block square (from the top left) in the
    // colour of A's pixel at its centre; the remainders keep A's pixels.
    int Mosaic(i32 block);

    // Strips of 16 pixels revealed one after another (stagger ms apart when
    // staggered), each over duration ms: horizontal steps when dx is set, vertical
    // when dy is; a negative step grows each strip from its far edge.
    int BuildStrips(u32 now, u32 duration, u32 stagger, i32 width, i32 height, i32 x0, i32 y0, i32 dx, i32 dy,
                    int staggered);
    // 40 x 40 tiles growing from one corner (0 top left, 1 top right, 2 bottom
    // right, 3 bottom left), in a diagonal wave from that corner of the screen.
    int BuildTiles(u32 now, u32 duration, u32 stagger, i32 width, i32 height, int corner);

    Sprite mainSprite;
    Sprite effectSprites[kTransitionSpriteCount];
    i32 effectCount = 0;
    // 0 or 1: the render target that receives the new scene.
    i32 currentTarget = 0;
    i32 rampValue = 0;
    i32 rampFrom = 0, rampTo = 0;
    u32 effectNumber = TRANSITION_NONE;
    u32 running = 0;
    u32 prepared = 0;
    u8 stepKind = TRANSITION_STEP_SPRITES;
    u8 drawKind = TRANSITION_DRAW_IDLE;
    // Set by whoever waits for the transition: the frame lets the script run
    // again once it has ended.
    u32 resumeScript = 0;
    std::unique_ptr<u32[]> bufferA, bufferB;
    i32 bufferWidth = 0, bufferHeight = 0;
    // The old scene read at the start, three bytes a pixel (blue, green, red),
    // and the alpha all its pixels had.
    std::unique_ptr<u8[]> oldSceneRgb;
    u32 oldSceneAlpha = 0;
    // The blocks last written into the old target (-1: none) and the
    // target's version just after.
    i32 oldMosaicBlock = -1;
    u64 oldMosaicVersion = 0;
    // Whether a target's staging copy was used since the last idle frame.
    u8 usedStaging = 0;
    u32 rampStartTime = 0, rampDuration = 0;
    TransitionMask* mask = nullptr;
    // The current target when the mask transition started.
    i32 maskTarget = 0;
    // The mask's last step result.
    int maskStep = 0;

private:
    static int BufferSizeHolds(i32 width, i32 height);
    // Lets A, B and the old scene's copy go, the size kept.
    void ReleaseBuffers();
    // *buffer (unless there is one) of the kept size, opaque black.
    int MakeBuffer(std::unique_ptr<u32[]>* buffer);
    // Effect sprite k as a fresh copy of the main sprite, its keys cleared.
    Sprite& FreshSprite(int k);
    void StartBuiltIn(u32 now);
    void StartCardSwapSecondStage(u32 now);
    // 1 while any effect sprite in use still moves.
    int UpdateSprites(u32 now);
    int DrawTarget(const TransitionCanvas& canvas, int target, const SpriteState& state) const;
    RenderTarget* Target(const TransitionCanvas& canvas, int target) const;
};
