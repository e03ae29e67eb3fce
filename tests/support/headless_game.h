// The whole game on the headless host, for whole-program tests: a fresh host and
// game folder with the system text, the game object built over it, the
// program's own start-up, the window messages pumped as the main loop does, and
// frames run on the virtual clock. Input goes to this game's window.
//
//   testsupport::HeadlessGame h;
//   h.AddIdleStartScript();
//   ASSERT_EQ(h.Start(), 1);
//   h.Click(400, 300);
//   h.RunFrames(3);
//   const u32* frame = h.LastFrame(&w, &hgt);
#pragma once
#include <memory>
#include <string>

#include "game/game_system.h"
#include "host/sys/types.h"
#include "tests/support/game_folder.h"

namespace testsupport {

// What the virtual clock moves per frame: just past one tick of the frame timer.
constexpr u32 kFrameStepMs = 34;

class HeadlessGame {
public:
    // Calls host::UseHeadless() and writes the system text as the loose
    // "script/_system.txt" (none when empty).
    explicit HeadlessGame(const std::string& systemText = SystemText("Title", "Brand"));
    // A second game in the same process beside `first`: no fresh host, the same
    // folder. The first game object is built now, so that it has read its own
    // system text before this one's replaces it; give this one another title,
    // or it is refused as a second copy.
    HeadlessGame(HeadlessGame& first, const std::string& systemText);
    // Shuts a started game down.
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    GameFolder& Folder() { return folder_; }
    // Replaces the loose system text; read by a game object built afterwards.
    bool SetSystemText(const std::string& text);
    // A script assembled from its text form, as "script/<name>.sct".
    bool AddScript(const std::string& name, const std::string& text, std::string* error = nullptr);
    bool AddIdleStartScript();

    // The game object, built on first use: its constructor reads the configuration.
    GameSystem& Game();
    // The game object built as a G, a test's stand-in for some of its parts;
    // call it before anything else builds the game.
    template <class G>
    G& BuildGame() {
        if (!game_) game_ = std::make_unique<G>();
        return static_cast<G&>(*game_);
    }
    bool Built() const { return game_ != nullptr; }
    // The program's start-up (StartGame): 1, or 0 when it failed.
    int Start();
    // The whole program (RunGame): start-up, message loop, shutdown.
    int Run();
    // The game's shutdown, once; Shutdown's result, 0 when it was not started.
    int Shutdown();
    bool Started() const { return started_; }

    // Dispatches every waiting message, as the main loop does between frames;
    // WM_QUIT is taken and dropped.
    void Pump();
    // Moves the clock one frame step, pumps, runs the frame: 1 when a frame ran.
    int NextFrame();
    // That, count times; how many frames ran.
    int RunFrames(int count);

    // The presented frame (null before the first), as the host keeps it.
    const u32* LastFrame(int* width, int* height) const;
    // One pixel of it; 0 outside or before the first frame.
    u32 FramePixel(int x, int y) const;

    // Keys as the keyboard reports them.
    void KeyDown(int virtualKey);
    void KeyUp(int virtualKey);
    // Down, the frame that sees it, up: that frame's result.
    int PressKey(int virtualKey);
    // Mouse messages at design coordinates, queued for this game's window.
    void MoveMouse(int x, int y);
    void MouseDown(int x, int y, int button = MOUSE_LEFT);
    void MouseUp(int x, int y, int button = MOUSE_LEFT);
    // Left press at design coordinates, the frame that sees the press, release
    // (left for the next frame): that frame's result.
    int Click(int x, int y);
    // The client pixel the mouse handlers turn into this design coordinate.
    void DesignToClient(int x, int y, int* clientX, int* clientY);

private:
    void PushMouse(u32 message, int x, int y);

    GameFolder folder_;
    std::unique_ptr<GameSystem> game_;
    bool started_ = false;
};

}  // namespace testsupport
