// The interpreter: loading scripts by name, the per-frame batch, the call stack
// across scripts, the deferred picture changes and the way back to the title.
#include <cstring>

#include "engine/platform/game_window.h"
#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "game/script/deferred_change.h"
#include "game/text/message_window_setup.h"
#include "host/sys/clock.h"
#include "host/window/message_box.h"

namespace {

// "スクリプトの最終端に到達しました。\n先頭から開始します。"
const char kEndOfScript[] =
    "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x82\xcc\x8d\xc5\x8f\x49\x92\x5b\x82\xc9\x93\x9e\x92\x42\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd\x81\x42\n\x90\xe6\x93\xaa\x82\xa9\x82\xe7\x8a\x4a\x8e\x6e\x82\xb5\x82\xdc\x82\xb7"
    "\x81\x42";
const char kScriptErrorCaption[] = "Script Error";
const char kStartScript[] = "start";
const char kTitleBackground[] = "bl";

constexpr int kTweenLerp = 16;
constexpr int kTitleTransition = 20;
constexpr int kFirstClosableSlot = 2;

void RunQueue(GameSystem& game, DeferredSlot* slots, i32 count, u32 started, u32 startTime, u32 now, int click) {
    const u32 elapsed = started ? now - startTime : 0;
    for (i32 i = 0; i < count; ++i) {
        DeferredSlot& slot = slots[i];
        if (!slot.pending) continue;
        int instant;
        if (click && slot.command.skippable) {
            instant = 1;
        } else if (started && elapsed > slot.command.delay) {
            instant = 0;
        } else {
            continue;
        }
        game.RunDeferredCommand(game.script.targetLayerSet, slot.command, instant);
        slot.pending = 0;
    }
}

// A loaded script runs again, even after the last one ran off its end; loaded
// from outside a batch, it also starts a batch of its own.
void RestartAfterLoad(ScriptBatch& batch) {
    batch.halted = 0;
    if (!batch.running) batch.cut = 0;
}

}  // namespace

int GameSystem::StartScript() {
    script.Reset();
    return LoadScript(kStartScript);
}

int GameSystem::UnloadScript() {
    script.Free(1);
    return 1;
}

int GameSystem::ScriptExists(const char* name) {
    if (!name || !name[0]) return 0;
    ResourceRef ref;
    return locator.Find(name, RES_SCRIPT, 1, &ref) > 0 ? 1 : 0;
}

int GameSystem::LoadScript(const char* name) {
    if (!name || !name[0]) return 0;
    // The script already loaded is not read again: a jump to it only starts it
    // from its first record, as a fresh load would.
    if (script.RecordCount() > 0 && std::strcmp(script.frame.name, name) == 0) {
        variables.SetSceneSeen(name);
        script.frame.position = 0;
        RestartAfterLoad(scriptBatch);
        return 1;
    }
    ++scriptBatch.loads;
    scriptBatch.work += kScriptLoadWork;
    ResourceRef ref;
    if (locator.Find(name, RES_SCRIPT, 1, &ref) <= 0) return 0;
    variables.SetSceneSeen(name);
    if (!script.Load(ref, name)) return 0;
    scriptBatch.work += static_cast<u32>(script.RecordCount());
    RestartAfterLoad(scriptBatch);
    return 1;
}

int GameSystem::JumpToScriptLabel(const char* label) {
    scriptBatch.work += 1 + static_cast<u32>(script.RecordCount()) / kLabelSearchRecordsPerWork;
    return script.JumpToLabel(label);
}

int GameSystem::ReturnFromCall() {
    ScriptFrame caller;
    if (!script.PeekCall(&caller)) return 0;
    // The stack is kept when the caller cannot be loaded.
    if (!LoadScript(caller.name)) return 0;
    script.PopCall();
    return 1;
}

int GameSystem::ReturnToTitle() {
    for (int slot = kFirstClosableSlot; slot < kScreenSlotCount; ++slot) {
        if (screenSlots[slot].state == SCR_FREE) continue;
        // The choice screen is only marked free.
        if (slot != SCREEN_SLOT_SELECT) CloseScreen(slot);
        screenSlots[slot].state = SCR_FREE;
    }
    UnloadScript();
    StartScript();
    ShowLayerImage(kTitleBackground, 0, 0, 0, RES_GRP, 0, 0, 1, 0);
    gameMode = MODE_NONE;
    screenSlotId = 0;
    ShowFrontLayers(0);
    PrepareTransition(kTitleTransition, 0);
    // The script starts once this transition has ended.
    transition.resumeScript = 1;
    calendar.Reset();
    StartTransition();
    ClearFace();
    widgetCount = messageText.windowButtonCount;
    HideMessageWindow();
    SaveResumePoint(1);
    return 1;
}

int GameSystem::RunScript() {
    RunDeferredCommands(frameTime, input.Variables().buttons[MOUSE_LEFT].state == INPUT_PRESSED);
    if (scriptBatch.halted) script.runFlag = 0;
    if (!script.runFlag) return 0;

    // A cut batch has not ended: its resume position and its queued picture
    // changes stay for the part that goes on now.
    if (!scriptBatch.cut) {
        script.frame.resumePosition = script.frame.position;
        script.ClearDeferredQueues();
    }
    scriptBatch.steps = scriptBatch.loads = scriptBatch.work = scriptBatch.cut = 0;
    scriptBatch.running = 1;
    const u32 started = host::sys::TimeMs();
    for (;;) {
        const int goOn = StepScript();
        ++scriptBatch.steps;
        ++scriptBatch.work;
        if (!goOn) break;
        // A prepared transition starts when the batch ends: cut by the clock
        // before that, the frames between would show its new scene unveiled.
        const bool timeUp = !transition.prepared && host::sys::TimeMs() - started >= kBatchTimeLimitMs;
        if (scriptBatch.work >= kBatchWorkLimit || timeUp) {
            scriptBatch.cut = 1;
            break;
        }
    }
    scriptBatch.running = 0;
    if (scriptBatch.cut) {
        DebugPrint("script %s: batch cut after %u records, %u loads and %u ms at record %u\n", script.frame.name,
                   static_cast<unsigned>(scriptBatch.steps), static_cast<unsigned>(scriptBatch.loads),
                   static_cast<unsigned>(host::sys::TimeMs() - started), static_cast<unsigned>(script.frame.position));
        // The run flag stays: the frame goes on, and so does the script.
        return 1;
    }
    script.runFlag = 0;
    StartTransition();
    script.queueAStartTime = host::sys::TimeMs();
    script.queueAStarted = 1;
    return 1;
}

int GameSystem::StepScript() {
    const u32 record = script.frame.position;
    const u32 scriptId = script.frame.scriptId;
    script.lineRead = 1;
    if (!variables.IsTextRead(scriptId, record)) {
        // New text stops skipping unless the player skips everything.
        if (!variables.sys[SYS_SKIP]) {
            messageText.skipMode = 0;
            SetWidgetCheckedByCode(UI_WINDOW_SKIP, 0);
        }
        script.lineRead = 0;
    }
    variables.SetTextRead(scriptId, record);

    ScriptCommand command;
    if (!script.Fetch(&command, 1)) {
        host::window::MessageBox(gameWindow.Handle(), kEndOfScript, kScriptErrorCaption, host::window::MB_OK);
        script.frame.position = 0;
        script.frame.resumePosition = 0;
        // Starting again at once would ask again after every answer, with no
        // frame in between to let the player quit.
        scriptBatch.halted = 1;
        return 0;
    }

    switch (command.group) {
        case SCRIPT_TEXT: return ExecTextCommand(command);
        case SCRIPT_FLOW: return ExecFlowCommand(command);
        case SCRIPT_GRAPHICS: return ExecGraphicsCommand(command);
        case SCRIPT_SOUND: return ExecSoundCommand(command);
        case SCRIPT_SCREEN: return ExecScreenCommand(command);
        case SCRIPT_SYSTEM: return ExecSystemCommand(command);
        default: return 0;
    }
}

int GameSystem::RunDeferredCommands(u32 now, int click) {
    RunQueue(*this, script.queueA, script.queueACount, script.queueAStarted, script.queueAStartTime, now, click);
    RunQueue(*this, script.queueB, script.queueBCount, script.queueBStarted, script.queueBStartTime, now, click);
    return 1;
}

int GameSystem::RunDeferredCommand(u32 layerSetIndex, const DeferredCommand& command, int instant) {
    // Beyond the ten front layers the slot numbers of the layer images would
    // run into other layers' pictures.
    if (command.layer >= kDeferredLayerCount || layerSetIndex >= static_cast<u32>(kLayerSetCount)) return 1;
    const int set = static_cast<int>(layerSetIndex);
    const int layer = static_cast<int>(command.layer) + kBackLayerCount;

    // Whatever the layer, the scene counts as shown when front layer 0 is.
    const int sceneShown = GetLayerSprite(set, kBackLayerCount, 0, 0, 0, 1) != nullptr;
    const DeferredChangePlan plan = PlanDeferredChange(command, instant, sceneShown);

    if (plan.animated) {
        ShowLayerImage(command.image, set, layer, 0, RES_CHR, 0, 0, 0, 1);
        FinishLayerSprite(set, layer, 0, 1);
        BeginLayerSpriteKey(set, layer, 0, 0);
        KeyLayerSpriteDuration(set, layer, 0, command.duration);
        if (plan.position)
            KeyLayerSpritePosition(set, layer, 0, kTweenLerp, command.position[0], kTweenLerp, command.position[1], 0);
        if (plan.rotation)
            KeyLayerSpriteRotation(set, layer, 0, kTweenLerp, command.rotation[0], kTweenLerp, command.rotation[1],
                                   kTweenLerp, command.rotation[2], 0);
        if (plan.scale)
            KeyLayerSpriteScale(set, layer, 0, kTweenLerp, command.scale[0], kTweenLerp, command.scale[1], 0);
        if (plan.alpha) KeyLayerSpriteAlpha(set, layer, 0, command.alpha, kTweenLerp, 0);
        CommitLayerSpriteKey(set, layer, 0);
        StartLayerSpriteAt(set, layer, 0, frameTime);
    } else {
        ShowLayerImage(command.image, set, layer, 0, RES_CHR, 0, 0, 1, 0);
        ClearLayerSpriteKeys(set, layer, 0);
        if (plan.position)
            SetLayerSpritePosition(set, layer, 0, command.position[0], command.position[1], command.position[2], 0);
        if (plan.rotation)
            SetLayerSpriteRotation(set, layer, 0, command.rotation[0], command.rotation[1], command.rotation[2], 0);
        if (plan.scale) SetLayerSpriteScale(set, layer, 0, command.scale[0], command.scale[1], command.scale[2], 0);
        if (plan.alpha) SetLayerSpriteAlpha(set, layer, 0, command.alpha, 0);
    }
    LoadFaceImage(command.face, "-");
    return 1;
}
