// The one game object: owns every part of the game as a member, in the order
// they are built, and carries the start-up, the frame and the shutdown.
#pragma once
#include <vector>

#include "engine/platform/frame_timer.h"
#include "engine/platform/game_window.h"
#include "engine/platform/input_manager.h"
#include "engine/resources/config_file.h"
#include "engine/resources/resource_locator.h"
#include "host/sys/types.h"

// Which frame kind runs.
constexpr u16 SYSTEM_GAME = 0x0010;
constexpr u16 SYSTEM_MINIGAME = 0x0F10;
constexpr u16 SYSTEM_DISPLAY_SETUP = 0xFFF0;

constexpr int kSystemTextSize = 256;
constexpr u16 kDefaultDesignWidth = 800;
constexpr u16 kDefaultDesignHeight = 600;
constexpr int kFrameTicksPerSecond = 30;

struct WindowSizeTable {
    // The coordinate space of all layouts.
    u16 designWidth = kDefaultDesignWidth;
    u16 designHeight = kDefaultDesignHeight;
};

class GameSystem {
public:
    GameSystem();
    virtual ~GameSystem();
    GameSystem(const GameSystem&) = delete;
    GameSystem& operator=(const GameSystem&) = delete;

    int LoadSystemConfig();
    int Init(InstanceHandle instance);
    // 1 when a frame ran, 0 when the pass was idle.
    int Frame();
    int GameModeFrame();
    int Update();
    int Draw();
    int Shutdown();
    // The Yes/No question of Escape; clears the running flag on Yes. The answer.
    int AskQuit();

    InstanceHandle instance = nullptr;
    GameWindow gameWindow;
    FrameTimer frameTimer;
    InputManager input;

    // Engine words.
    u32 running = 1;
    u32 exitRequest = 0;
    u16 systemMode = SYSTEM_GAME;
    u32 frameTime = 0;

    ResourceLocator locator;
    ConfigFile systemConfig;
    char windowClassName[kSystemTextSize] = {};
    char gameTitle[kSystemTextSize] = {};
    char brandName[kSystemTextSize] = {};
    WindowSizeTable windowSizes;

    // Non-zero while a frame or a draw is under way: a paint arriving then (from
    // a box shown mid-frame) only presents the last finished image.
    u32 frameBusy = 0;

private:
    std::vector<u32> frameImage_;
};
