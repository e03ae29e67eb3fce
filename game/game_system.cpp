#include "game/game_system.h"

#include <cstdio>

#include "engine/platform/message_handlers.h"
#include "host/sys/clock.h"
#include "host/window/message_box.h"

using namespace host::window;

namespace {

const char kSystemSection[] = "GAMESYSTEM";
const char kClassNameFormat[] = "-ADV GAME ENGINE SYSTEM- GN[ %s ] BN[ %s ]";
// "ウィンドウの作成に失敗しました。"
const char kWindowFailed[] =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd\x81\x42";
// "エラー"
const char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";

constexpr u32 kOpaqueBlack = 0xFF000000u;

}  // namespace

GameSystem::GameSystem() { LoadSystemConfig(); }

GameSystem::~GameSystem() = default;

int GameSystem::LoadSystemConfig() {
    running = 1;
    exitRequest = 0;
    systemMode = SYSTEM_GAME;
    frameTime = 0;

    locator.Reset();
    if (!locator.Find("_system", RES_SCRIPT, 1)) return 1;
    systemConfig.Open(locator.FoundPath(), locator.FoundOffset(), locator.FoundSize());
    systemConfig.GetString(kSystemSection, "GAME_TITLE", gameTitle, sizeof gameTitle);
    systemConfig.GetString(kSystemSection, "BRAND_NAME", brandName, sizeof brandName);
    systemConfig.GetU16(kSystemSection, "DEF_WINDOW_WIDTH", &windowSizes.designWidth);
    systemConfig.GetU16(kSystemSection, "DEF_WINDOW_HEIGHT", &windowSizes.designHeight);
    // Long names are cut to the field.
    if (std::snprintf(windowClassName, sizeof windowClassName, kClassNameFormat, gameTitle, brandName) < 0)
        windowClassName[0] = '\0';
    return 1;
}

int GameSystem::Init(InstanceHandle instanceHandle) {
    instance = instanceHandle;
    host::sys::BeginTimerPeriod(1);

    gameWindow.SetIconResource(kGameIconResource);
    if (!gameWindow.Create(instance, windowClassName, gameTitle, windowSizes.designWidth,
                           windowSizes.designHeight, WINDOW_MODE_FRAMED, nullptr)) {
        MessageBox(nullptr, kWindowFailed, kErrorCaption, MB_OK);
        return 0;
    }

    frameTimer.Start(kFrameTicksPerSecond);

    input.SetClientSize(windowSizes.designWidth, windowSizes.designHeight);
    GameWindow::SetMessageHandler(WM_MOUSEMOVE, OnMouseMove);
    GameWindow::SetMessageHandler(WM_MOUSEWHEEL, OnMouseWheel);
    GameWindow::SetMessageHandler(WM_LBUTTONDOWN, OnLButtonDown);
    GameWindow::SetMessageHandler(WM_LBUTTONUP, OnLButtonUp);
    GameWindow::SetMessageHandler(WM_RBUTTONDOWN, OnRButtonDown);
    GameWindow::SetMessageHandler(WM_RBUTTONUP, OnRButtonUp);
    GameWindow::SetMessageHandler(WM_MBUTTONDOWN, OnMButtonDown);
    GameWindow::SetMessageHandler(WM_MBUTTONUP, OnMButtonUp);

    gameWindow.PlaceAtAnchor(ANCHOR_CENTER, 1, nullptr, nullptr);
    gameWindow.Show(1);
    return 1;
}

int GameSystem::Frame() {
    const int changed = input.Update(gWindowActive);
    // Skip mode comes with the message text; until then it is off.
    const bool skipMode = false;
    if (!skipMode && !changed && frameTimer.Tick() == 0 && !gInput.buttonEvent) return 0;

    frameTime = host::sys::TimeMs();
    input.UpdateMouse();
    ++frameBusy;
    switch (systemMode) {
        case SYSTEM_GAME: GameModeFrame(); break;
        default: break;
    }
    --frameBusy;
    return 1;
}

int GameSystem::GameModeFrame() {
    Update();
    Draw();
    return 1;
}

int GameSystem::Update() {
    // The game's own confirmation box is not built yet: the close request asks
    // the question of Escape instead.
    if (exitRequest) {
        AskQuit();
        exitRequest = 0;
    }
    return 1;
}

int GameSystem::Draw() {
    WindowHandle window = gameWindow.Handle();
    const int width = windowSizes.designWidth, height = windowSizes.designHeight;
    if (!window || width == 0 || height == 0) return 1;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (frameImage_.size() != pixels) frameImage_.assign(pixels, kOpaqueBlack);
    ++frameBusy;
    PresentFrame(window, frameImage_.data(), width, height, width * 4);
    --frameBusy;
    return 1;
}

int GameSystem::Shutdown() {
    gameWindow.Destroy();
    host::sys::EndTimerPeriod(1);
    return 1;
}
