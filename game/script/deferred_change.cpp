#include "game/script/deferred_change.h"

DeferredChangePlan PlanDeferredChange(const DeferredCommand& command, int instant, int sceneShown) {
    DeferredChangePlan plan;
    plan.animated = command.duration != 0 && !instant && sceneShown;
    // Skipped or unseen changes land in their whole final state; a zero
    // duration on a shown scene, like an animation, changes only what it names.
    const int all = !plan.animated && (instant || !sceneShown);
    plan.position = command.positionOn || all;
    plan.rotation = command.rotationOn || all;
    plan.scale = command.scaleOn || all;
    plan.alpha = command.alphaOn || all;
    return plan;
}
