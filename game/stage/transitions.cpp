// Transitions of the stage: preparing and starting them for the script,
// composing the two scene targets as the running effect says, the rule mask
// they may play, and whether a graphics command lets the script go on.
#include "game/game_system.h"
#include "game/script/graphics_commands.h"
#include "host/sys/clock.h"

namespace {

TransitionCanvas StageCanvas(GameSystem& game) {
    GraphicsManager& graphics = game.graphicsManager;
    TransitionCanvas canvas;
    canvas.device = graphics.Device3D();
    canvas.renderer = &graphics.quadRenderer;
    canvas.targets[0] = graphics.GetRenderTarget(0);
    canvas.targets[1] = graphics.GetRenderTarget(1);
    canvas.offsetX = float(game.windowSizes.screenOffsetX);
    canvas.offsetY = float(game.windowSizes.screenOffsetY);
    return canvas;
}

bool IsTextLine(const ScriptCommand& c) { return c.group == SCRIPT_TEXT && c.sub <= kTextLastLineCommand; }

// Front-layer changes, which may join the change before them under one
// transition.
bool IsLayerChange(const ScriptCommand& c) {
    return c.group == SCRIPT_GRAPHICS &&
           ((c.sub >= LAYER_CLEAR && c.sub <= LAYER_ZOOM_EX) || c.sub == LAYER_FULL || c.sub == TRANSITION);
}

bool IsTimedWait(const ScriptCommand& c) {
    return c.group == SCRIPT_SYSTEM && (c.sub == kSystemSyncTime || c.sub == kSystemSyncTimeNoSkip);
}

// next is null at the end of the script.
int Chains(u16 command, const ScriptCommand* next) {
    if ((command >= LAYER_CLEAR && command <= LAYER_IMAGE) || command == LAYER_FULL || command == TRANSITION)
        return next && (next->group == SCRIPT_TEXT || IsLayerChange(*next) || IsTimedWait(*next));
    switch (command) {
        case BG:
        case BG_EX:
        case BG_POS:
        case BG_POS_EX:
        case BG_MOVE:
        case BG_MOVE_EX:
        case BG_ZOOM:
        case BG_ZOOM_EX:
            return next && (IsTextLine(*next) || IsLayerChange(*next) ||
                            (next->group == SCRIPT_GRAPHICS && next->sub == MULTI_IMAGE));
        case MULTI_IMAGE:
        case MULTI_IMAGE_POS: return next && next->group == SCRIPT_TEXT;
        case MOVIE_PLAY:
        case LAYER_MOVIE:
        case LAYER_MOVIE_STOP:
        case FLASH:
        case QUAKE:
        case CALENDAR_IMAGE: return 1;
        default: return 0;
    }
}

}  // namespace

int GameSystem::PrepareTransition(int number, int parameter) {
    // A negative number plays nothing, as any number past the known ones does.
    if (!transition.Prepare(static_cast<u32>(number), parameter, variables.sys[SYS_GRAPHIC])) return 0;
    gameMode = MODE_NONE;
    screenSlotId = 0;
    screenSlots[0].state = SCR_IDLE;
    BlankMessageTextures();
    return 0;
}

int GameSystem::StartTransition() {
    if (!transition.prepared || transition.stepKind != TRANSITION_STEP_PREPARED) return 1;
    frameTime = host::sys::TimeMs();
    transition.Start(frameTime);
    // The old scene dissolves from a copy: its target is overwritten with the blocks.
    if (transition.drawKind == TRANSITION_DRAW_OLD_MOSAIC) transition.ReadOldScene(StageCanvas(*this));
    return 1;
}

int GameSystem::DrawTransition() {
    return transition.Draw(StageCanvas(*this), screenEffects.StageState(transition.mainSprite.current));
}

int GameSystem::LoadTransitionMask(const char* name) {
    if (!name || !name[0]) return 0;
    ResourceRef ref;
    if (!locator.Find(name, RES_MASK, 1, &ref)) return 0;
    return transitionMask.Load(ref);
}

int GameSystem::CanChainGraphicsCommand(u16 command) {
    transition.resumeScript = 1;
    ScriptCommand next;
    const int hasNext = script.Fetch(&next, 0);
    switch (command) {
        case BG_CLEAR:
        case BG_CLEAR_EX:
        case BG_POS_CLEAR:
        case BG_POS_CLEAR_EX:
        case BG_MOVE_CLEAR:
        case BG_MOVE_CLEAR_EX:
        case BG_ZOOM_CLEAR:
        case BG_ZOOM_CLEAR_EX:
        case BG_FRAMES: HideMessageWindow(); return 0;
        default: break;
    }
    if (!Chains(command, hasNext ? &next : nullptr)) return 0;
    transition.resumeScript = 0;
    return 1;
}
