// Screen transitions between the old and the new picture of the stage.
// Placeholder until transitions are built: none ever runs.
#pragma once
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite.h"
#include "host/sys/types.h"

class TransitionEffect {
public:
    TransitionEffect();
    virtual ~TransitionEffect();
    TransitionEffect(const TransitionEffect&) = delete;
    TransitionEffect& operator=(const TransitionEffect&) = delete;

    // Non-zero while a transition runs.
    int Update(u32 now, int click, GraphicsDevice* device, int renderTarget);
    void FreeBuffers();

    // The full-screen state of the stage.
    Sprite mainSprite;
    // Render target (0 or 1) that receives the new scene.
    u32 currentTarget = 0;
    // Set by whoever waits for the transition: the frame lets the script run
    // again once it has ended.
    u32 resumeScript = 0;
};
