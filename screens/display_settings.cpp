// Display settings and the screen mode. Placeholder until they are built: the
// game always runs in a framed window of the design size.
#include "game/game_system.h"
#include "host/window/message_box.h"

namespace {

// "ウィンドウの作成に失敗しました。"
const char kWindowFailed[] =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd\x81\x42";
// "エラー"
const char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";

}  // namespace

int GameSystem::ApplyDisplaySettings() { return 1; }

int GameSystem::SetScreenMode(u32, int create, int) {
    const u16 width = windowSizes.designWidth, height = windowSizes.designHeight;
    if (create) {
        gameWindow.SetIconResource(kGameIconResource);
        if (!gameWindow.Create(instance, windowClassName, gameTitle, width, height, WINDOW_MODE_FRAMED, nullptr)) {
            host::window::MessageBox(nullptr, kWindowFailed, kErrorCaption, host::window::MB_OK);
            return 0;
        }
    }
    if (!graphicsManager.InitDevice(gameWindow.Handle(), instance, width, height, 0)) return 0;
    for (int target : {0, 1, 3, 9}) graphicsManager.CreateRenderTarget(target, width, height, TEXTURE_FORMAT_A8R8G8B8);
    // The transition works on the scene targets' pictures: the same size.
    transition.Resize(width, height);
    return 1;
}

int GameSystem::DisplaySetupFrame() { return 1; }

int GameSystem::ChangeResolution(int, int) { return 0; }
