// Start-up, the frame with its update and draw, and shutdown.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/platform/random.h"
#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "game/text/message_window_setup.h"
#include "host/sys/clock.h"
#include "host/sys/file.h"
#include "host/window/message_box.h"

using namespace host::window;

namespace {

const char kSystemSection[] = "GAMESYSTEM";
// "スクリプトの初期化に失敗しました"
const char kScriptInitFailed[] =
    "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd";
// "エラー"
const char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";

constexpr int kQuitBoxPicture = 1;
constexpr u32 kQuitYesRequest = 0xFFFF;
// Draw renders the whole frame into this target when scaledDrawing is set, then draws the target
// scaled.
constexpr int kScaleTarget = 3;
// Front layers 10-14 are not advanced by the stage update.
constexpr int kAnimatedFrontBanks = 5;

// The seed the start-up takes from the local time.
u32 LocalTimeSeed() {
    // At 14:30:20 and 250 ms on Wednesday the 5th the seed is 14 * 30 + 3 * 250 + 5 * 20 = 1270.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return static_cast<u32>(local.tm_hour * local.tm_min + local.tm_wday * static_cast<int>(ms) +
                            local.tm_mday * local.tm_sec);
}

}  // namespace

// The order matters: defaults come first so that stored system data can replace them, and the
// screen mode is set from the merged values. Returns 0 when the screen mode or the script cannot
// be set up.
int GameSystem::Init(InstanceHandle instanceHandle) {
    instance = instanceHandle;
    // Undone by EndTimerPeriod in Shutdown, which must be given the same value.
    host::sys::BeginTimerPeriod(1);

    LoadSystemDefaults();
    // The system data is taken only whole: a short or damaged file would
    // overwrite the settings with whatever it holds.
    char systemData[kSaveFolderSize + 32];
    host::sys::FileInfo info;
    if (SystemDataPath(locator.SaveFolder(), systemData, sizeof systemData) && host::sys::StatFile(systemData, &info)) {
        if (info.size == kSystemDataSize) {
            ReadSaveFile(0, 0);
        } else {
            DebugPrint("system data of %llu bytes ignored\n", static_cast<unsigned long long>(info.size));
        }
    }
    SaveResumePoint(1);
    ApplyDisplaySettings();
    if (!SetScreenMode(variables.sys[SYS_SCREEN], 1, 0)) return 0;

    // The audio system can take long to answer; the device opens meanwhile.
    soundManager.StartInit(gameWindow.Handle());
    InitSoundChannels(0);
    frameTimer.Start(kFrameTicksPerSecond);

    input.SetClientSize(windowSizes.designWidth, windowSizes.designHeight);
    // The handlers receive the address of input, so that member must stay in place for as long as
    // the window delivers messages.
    gameWindow.SetMessageHandler(WM_MOUSEMOVE, OnMouseMove, &input);
    gameWindow.SetMessageHandler(WM_MOUSEWHEEL, OnMouseWheel, &input);
    gameWindow.SetMessageHandler(WM_LBUTTONDOWN, OnLButtonDown, &input);
    gameWindow.SetMessageHandler(WM_LBUTTONUP, OnLButtonUp, &input);
    gameWindow.SetMessageHandler(WM_RBUTTONDOWN, OnRButtonDown, &input);
    gameWindow.SetMessageHandler(WM_RBUTTONUP, OnRButtonUp, &input);
    gameWindow.SetMessageHandler(WM_MBUTTONDOWN, OnMButtonDown, &input);
    gameWindow.SetMessageHandler(WM_MBUTTONUP, OnMButtonUp, &input);

    gameWindow.PlaceAtAnchor(ANCHOR_CENTER, 1, nullptr, nullptr);
    gameWindow.Show(1);

    SetButtonScreenSize(windowSizes.designWidth, windowSizes.designHeight);
    LoadMessageWindow(0, 1);
    LoadChoiceMenu();

    if (!StartScript()) {
        MessageBox(gameWindow.Handle(), kScriptInitFailed, kErrorCaption, MB_OK);
        return 0;
    }

    // Names the system data left empty come from the configuration again.
    for (int i = 0; i < kPlayerNameSlots; ++i) {
        // A name that is already there wins over the configuration. The keys count from 1, so slot
        // 0 reads PLAYER_NAME01.
        if (messageText.playerNames[i][0]) continue;
        char key[32], name[32];
        std::snprintf(key, sizeof key, "PLAYER_NAME%02d", i + 1);
        if (systemConfig.GetString(kSystemSection, key, name, sizeof name))
            CopyText(messageText.playerNames[i], kPlayerNameSize, name);
    }

    SeedRandom(LocalTimeSeed());
    return 1;
}

// Runs a frame if one is due and returns whether it did. Skip mode, changed input, a timer tick or
// a button event each suffice.
int GameSystem::Frame() {
    // Input is read on every call, even one that ends without a frame. When it has changed, the
    // test below stops before Tick, so the tick is left for a later call.
    const int changed = input.Update(gameWindow.IsActive());
    // In skip mode the tick is not even consumed: a frame runs on every pass.
    if (!messageText.skipMode && !changed && frameTimer.Tick() == 0 && !input.Variables().buttonEvent) return 0;

    // Taken once, so that the animations, effects and transition of this frame work from the same
    // time.
    frameTime = host::sys::TimeMs();
    // Files added or replaced since the last frame are seen from this one on.
    locator.RecheckFiles();
    input.UpdateMouse();
    // A counter and not a flag, because Draw raises it again inside the frame. QuietMs answers 0
    // while it is raised.
    ++frameBusy;
    switch (systemMode) {
        case SYSTEM_GAME: GameModeFrame(); break;
        case SYSTEM_MINIGAME:
            if (!MiniGameFrame(1)) EndMiniGame();
            break;
        case SYSTEM_DISPLAY_SETUP: DisplaySetupFrame(); break;
        default: break;
    }
    --frameBusy;
    return 1;
}

// Tells how many milliseconds may pass without a frame changing anything: 0 while something moves,
// plays or is pending, otherwise the time to the next timed step, at most kQuietWaitCapMs. Each
// test stands for something a frame would advance, so a new kind of animation or script progress
// needs its own test here.
u32 GameSystem::QuietMs(u32 now) {
    const MessageText& text = messageText;
    if (systemMode != SYSTEM_GAME || miniGame || windowedMovie.IsPlaying() || gameMode != MODE_MESSAGE) return 0;
    if (exitRequest || frameBusy || !input.AllUp() || clickedWidget != -1) return 0;
    // Only a message page whose text is fully revealed can be quiet.
    if (screenSlots[SCREEN_SLOT_MESSAGE].state != SCR_TEXT_DONE || text.revealLine != -1) return 0;
    if (text.skipMode || text.autoMode || text.scriptAuto || text.scriptAutoReturn) return 0;
    if (waitManager.kind != WAIT_NONE) return 0;
    if (!text.windowShown || !text.windowSettled) return 0;
    if (text.barShown != text.barSettled || !text.barSprite.IsStill(now)) return 0;
    if (script.runFlag || scriptBatch.cut || script.queueACount > 0 || script.queueBCount > 0) return 0;
    if (transition.running || transition.prepared || transition.resumeScript) return 0;
    if (screenEffects.flashActive || screenEffects.quakeActive || confirmBox.open || confirmBox.noticeActive) return 0;
    for (const MovieSlot& movie : graphicsManager.movieSlots)
        if (movie.IsPlaying()) return 0;
    if (!SoundsSettled()) return 0;
    // The shown page steps its click-wait cell in the draw, the layers their
    // frame cells in the update.
    u32 due = now + kQuietWaitCapMs;
    // The signed difference keeps the order right when the 32-bit clock wraps: 5 minus 0xFFFFFFF0
    // is 21, so 5 counts as later.
    if (static_cast<i32>(text.clickWaitNext - due) < 0) due = text.clickWaitNext;
    for (int set = 0; set < kLayerSetCount; ++set) {
        if (!layerSets.Built(set)) continue;
        // The same layers that AnimateStage advances; the remaining front layers do not keep the
        // game awake.
        for (int layer = 0; layer < kBackLayerCount + kAnimatedFrontBanks; ++layer) {
            if (!layerSets[set].LayerShown(layer)) continue;
            // due goes in by address so that a bank that is otherwise still can bring it forward
            // to its next cell step.
            if (!layerSets[set].GetBank(layer)->IsStill(now, &due)) return 0;
        }
    }
    // A step that is already past, say due = now - 3, gives a negative difference and is answered
    // with 0.
    const i32 until = static_cast<i32>(due - now);
    return until > 0 ? static_cast<u32>(until) : 0;
}

// The script runs first, so that what it changes is updated and drawn in the same frame. Nothing
// is drawn here while a windowed movie plays.
int GameSystem::GameModeFrame() {
    RunScript();
    Update();
    if (!windowedMovie.IsPlaying()) Draw();
    return 1;
}

// Carries one click value through the frame. It starts as the left button's press, is dropped or
// forced by the interface, auto mode, skip mode and keys in that order, and then goes to the mode
// handler, the stage, the effects and the transition. Moving one of these steps changes which of
// them wins.
int GameSystem::Update() {
    if (exitRequest) {
        // A game without the box's pictures still asks before it quits.
        if (!confirmBox.open && !OpenConfirmBox(kQuitBoxPicture, kQuitYesRequest, 1)) AskQuit();
        messageText.skipMode = 0;
        SetWidgetCheckedByCode(UI_WINDOW_SKIP, 0);
        exitRequest = 0;
    }

    int click = input.Variables().buttons[MOUSE_LEFT].state == INPUT_PRESSED;

    uiEventHandled = 0;
    if (gameMode != MODE_NONE) {
        uiEventHandled = DispatchUiEvent();
        // A click that a widget has used must not also advance the text or the mode behind it.
        if (uiEventHandled) click = 0;
    }

    // Only the auto mode that ends a call reacts to the click; under plain
    // script auto the click does nothing at all.
    if (messageText.scriptAutoReturn) {
        if (click) {
            messageText.autoMode = 0;
            messageText.scriptAuto = 0;
            messageText.scriptAutoReturn = 0;
            SetWidgetCheckedByCode(UI_WINDOW_AUTO, 0);
            ReturnFromCall();
            script.runFlag = 1;
        }
        click = 0;
    }

    // Under auto mode the mouse is ignored, but the keys tested below still count.
    if (messageText.autoMode) click = 0;

    // Skip mode supplies a click on each frame. A real click ends it and still counts as this
    // frame's click; one dropped by a step above no longer can.
    if (messageText.skipMode) {
        if (!click) {
            click = 1;
        } else {
            messageText.skipMode = 0;
            SetWidgetCheckedByCode(UI_WINDOW_SKIP, 0);
        }
    }

    // Return counts on the frame it is pressed, Control for as long as it is held. Coming last,
    // the keys work even when the interface or auto mode has dropped the click.
    if (input.Key(VK_RETURN) == INPUT_PRESSED || input.Key(VK_CONTROL) != INPUT_UP) click = 1;

    modeClick = static_cast<u32>(click);
    RunModeHandler(click);

    UpdateCalendar(frameTime);
    UpdateNaviGauge(frameTime);
    UpdateNotice(frameTime);
    graphicsManager.UpdateMovies(0);
    const int moving = AnimateStage(click);
    UpdateScreenEffects(frameTime, click);
    const int running = transition.Update(frameTime, click);

    // A script that waits for a transition goes on only when the stage has stopped as well. While
    // a message box is open the request stays set and is honoured on a later frame.
    if (!running && transition.resumeScript && !moving && gameMode != MODE_MESSAGE_BOX) {
        script.runFlag = 1;
        transition.resumeScript = 0;
    }

    UpdateSoundFades();
    return 1;
}

// Only the handler of the current mode runs. The script menu and the extra screen are updated
// first and then checked for hovering, and the hover result is the one returned.
int GameSystem::RunModeHandler(int click) {
    switch (gameMode) {
        case MODE_MESSAGE: return MessageModeFrame(click);
        case MODE_SELECT: return ChoiceFrame(click);
        case MODE_BACKLOG: return UpdateScreen(SCREEN_SLOT_BACKLOG, click, frameTime);
        case MODE_SAVE: return UpdateScreen(SCREEN_SLOT_SAVE, click, frameTime);
        case MODE_LOAD: return UpdateScreen(SCREEN_SLOT_LOAD, click, frameTime);
        case MODE_SYSTEM: return UpdateScreen(SCREEN_SLOT_SYSTEM, click, frameTime);
        case MODE_SCRIPT_MENU:
            UpdateScreen(SCREEN_SLOT_SCRIPT_MENU, click, frameTime);
            return UpdateModeMenuHover(SCREEN_SLOT_SCRIPT_MENU);
        case MODE_EXTRA:
            UpdateScreen(SCREEN_SLOT_EXTRA, click, frameTime);
            return UpdateModeMenuHover(SCREEN_SLOT_EXTRA);
        case MODE_RING_SELECT: return RingSelectFrame();
        case MODE_WAIT: return WaitFrame(frameTime, click);
        case MODE_MESSAGE_BOX: return ConfirmBoxFrame();
        case MODE_MOVIE: return MovieModeFrame(click);
        default: return 0;
    }
}

// Advances the shown banks of each built layer set, loads the cells that have become due and
// returns 1 while any bank moves. Update holds back a waiting script on that result.
int GameSystem::AnimateStage(int click) {
    int moving = 0;
    for (int set = 0; set < kLayerSetCount; ++set) {
        if (!layerSets.Built(set)) continue;  // shows nothing, so nothing moves
        for (int layer = 0; layer < kBackLayerCount + kAnimatedFrontBanks; ++layer) {
            // A bank that shows nothing neither moves nor steps a cell.
            if (!layerSets[set].LayerShown(layer)) continue;
            // Layers below kBackLayerCount are back layers and load their cells as RES_GRP; the
            // ones after them are front layers and use RES_CHR.
            const bool back = layer < kBackLayerCount;
            LayerBank& bank = *layerSets[set].GetBank(layer);
            const int result = bank.Update(frameTime, click);
            if (result == kSpriteMoving) moving = 1;
            // Cells are taken only after a bank moved or stepped.
            if (result != kSpriteMoving && result != kSpriteCellStepped) continue;
            for (int i = 0; i < kLayerBankSprites; ++i) {
                const char* cell = bank.TakeCellToReload(i, result);
                if (!cell) continue;
                // Loading may rewrite the bank the name lives in.
                char name[kTokenBufferSize];
                CopyText(name, sizeof name, cell);
                ShowLayerImage(name, set, layer, i, back ? RES_GRP : RES_CHR, 0, 1, 1, 0);
            }
        }
    }
    return moving;
}

// Captures the scene first, then draws the transition, calendar, message window, screens and
// confirm box in that order, so that later parts cover earlier ones. With scaledDrawing all of
// this after the capture goes into one target, which is drawn scaled at the end.
int GameSystem::Draw() {
    ++frameBusy;
    GraphicsDevice& device = graphicsManager.device;
    device.BeginFrame(1);
    RenderSceneCapture(static_cast<int>(transition.currentTarget));
    messageText.screenFramePending = 1;

    // Stays 0 when the target could not be begun; the matching end and the scaled copy are then
    // left out.
    int scaleTargetBegun = 0;
    if (scaledDrawing) scaleTargetBegun = graphicsManager.BeginRenderTarget(kScaleTarget, 1);

    const u8 fullscreenType = variables.sys[SYS_FULLSCREEN_TYPE];
    // Type 0 puts screen frame 0 beneath the game picture, type 1 puts it on top together with
    // frame 2.
    if (fullscreenType == 0) DrawScreenFrame(0);
    // Composition is needed only when RenderSceneCapture put the scene into a target. With
    // drawType 0 and SYS_GRAPHIC off the scene is already in the back buffer.
    if (drawType == 1 || (drawType == 0 && variables.sys[SYS_GRAPHIC])) DrawTransition();
    if (fullscreenType == 1) {
        DrawScreenFrame(0);
        DrawScreenFrame(2);
    }
    DrawCalendar();
    DrawMessageWindow();
    DrawScreenFrame(1);
    DrawScreens();
    DrawConfirmBox();

    if (scaledDrawing && scaleTargetBegun) {
        graphicsManager.EndRenderTarget(kScaleTarget);
        // A copy, because scaling the sprite's own state would add up: a factor of 1.5 would be
        // 2.25 on the second frame.
        SpriteState state = transition.mainSprite.current;
        state.scaleX *= scaleX;
        state.scaleY *= scaleY;
        const bool wideList = variables.sys[SYS_WINDOW_ASPECT] != 0;
        // With SYS_SCREEN at 0 the rectangle comes from the full-screen mode. Otherwise a wide or
        // shifted picture takes the whole target, and the remaining cases keep the main sprite's
        // rectangle.
        if (!variables.sys[SYS_SCREEN]) {
            const FullscreenMode& mode = wideList ? windowSizes.fullscreenWide : windowSizes.fullscreenNormal;
            state.rectWidth = mode.width;
            state.rectHeight = mode.height;
        } else if (wideList || (fullscreenType == 1 && windowSizes.screenOffsetX != 0)) {
            const RenderTarget* target = graphicsManager.GetRenderTarget(kScaleTarget);
            state.rectWidth = static_cast<i32>(target->width);
            state.rectHeight = static_cast<i32>(target->height);
        }
        const i32 offsetX = windowSizes.screenOffsetX, offsetY = windowSizes.screenOffsetY;
        // The contents of the target have already been placed with these offsets, so they are zero
        // for this one draw and put back afterwards.
        windowSizes.screenOffsetX = windowSizes.screenOffsetY = 0;
        DrawTargetSprite(kScaleTarget, state);
        windowSizes.screenOffsetX = offsetX;
        windowSizes.screenOffsetY = offsetY;
    }

    // A frame that could not be presented leads to a check of the device, which is given the
    // window and design size again.
    if (!device.EndFrame(static_cast<int>(presentFlag))) {
        graphicsManager.CheckDevice(gameWindow.Handle(), instance, windowSizes.designWidth, windowSizes.designHeight,
                                    variables.sys[SYS_SCREEN]);
    }
    --frameBusy;
    return 1;
}

// Draws the scene by one of two routes: drawType 0 uses the back buffer and may copy it to the
// target, drawType 1 draws into the target directly. Returns 0 for other types or when the target
// cannot be begun.
int GameSystem::RenderSceneCapture(int renderTarget) {
    const i32 offsetX = windowSizes.screenOffsetX, offsetY = windowSizes.screenOffsetY;
    // The same condition under which Draw composes a drawType 0 scene; the two must agree, or the
    // scene would be missing or drawn over.
    const bool captured = drawType == 0 && variables.sys[SYS_GRAPHIC];
    // A scene that goes into a target lies at its origin there; the
    // composition puts it where the game picture lies. Drawn straight, with
    // effects off, nothing else would move it there.
    if (captured || drawType == 1) windowSizes.screenOffsetX = windowSizes.screenOffsetY = 0;
    int result = 0;
    if (drawType == 0) {
        DrawLayerSet(0);
        DrawScreenEffects();
        if (captured) {
            if (RenderTarget* target = graphicsManager.GetRenderTarget(renderTarget))
                target->CaptureBackBuffer(graphicsManager.Device3D());
            // The copy now holds the scene, so the back buffer is emptied for the composition that
            // follows.
            graphicsManager.device.Clear();
        }
        result = 1;
    } else if (drawType == 1) {
        if (graphicsManager.BeginRenderTarget(renderTarget, 1)) {
            DrawLayerSet(0);
            DrawScreenEffects();
            graphicsManager.EndRenderTarget(renderTarget);
            result = 1;
        }
    }
    // Restored on both routes and after a failure, because the rest of the frame is placed with
    // these offsets.
    windowSizes.screenOffsetX = offsetX;
    windowSizes.screenOffsetY = offsetY;
    return result;
}

// The resume point and system data are saved while the script is still loaded. Sound and graphics
// are released before the window, whose handle they were given.
int GameSystem::Shutdown() {
    EndMiniGame();
    windowedMovie.Release();
    variables.FreeNameLists();
    fileMacros.Clear();
    messageText.vulgarWords.Clear();
    SaveResumePoint(1);
    WriteSaveFile(0);
    transition.FreeBuffers();
    UnloadScript();
    soundManager.Release();
    graphicsManager.Release(0);
    gameWindow.Destroy();
    host::sys::EndTimerPeriod(1);
    return 1;
}

// Sets the font first and then creates the texture at the given size. Returns 0 when the index has
// no text texture.
int GameSystem::CreateTextTexture(int index, const char* face, int size, int spacing, u32 width, u32 height) {
    TextTexture* text = graphicsManager.GetTextTexture(index);
    if (!text) return 0;
    text->SetFont(gameWindow.Handle(), face, size, spacing, 0);
    return graphicsManager.CreateTextTexture(index, width, height, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED);
}
