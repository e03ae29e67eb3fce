// How one deferred picture change lands on its layer: keyed over its duration
// from the frame time, or set at once, and which of its values change.
#pragma once
#include "game/script/script_command.h"

struct DeferredChangePlan {
    int animated;
    int position, rotation, scale, alpha;
};

// sceneShown: the first sprite of front layer 0 of the layer set is shown;
// instant: the player skipped the change.
DeferredChangePlan PlanDeferredChange(const DeferredCommand& command, int instant, int sceneShown);
