// A fuzzed "_system" text through the game object's configuration load and the
// start-up that uses what it read (design and window sizes, window modes, the
// full-screen modes, player names, costume codes), headless: start, two frames,
// the costume codes on a character name, shutdown.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/game_system.h"
#include "host/gpu/headless.h"
#include "tests/fuzz/game_fuzz.h"
#include "tests/support/headless_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::HeadlessGame h(std::string(reinterpret_cast<const char*>(data), size));
    // Every failure of the start-up is reported in a box; none is answered.
    gamefuzz::AnswerNoBoxes();
    host::gpu::headless::SetMaxTextureSize(2048);
    if (!h.AddIdleStartScript()) __builtin_trap();
    GameSystem& game = h.Game();
    const WindowSizeTable& sizes = game.windowSizes;
    if (sizes.listLength > kWindowSizeCount || game.costume.count > u32(kCostumeCodeCount)) __builtin_trap();
    if (std::strlen(game.windowClassName) >= sizeof game.windowClassName) __builtin_trap();

    if (h.Start()) {
        h.RunFrames(2);
        for (u32 k = 0; k <= u32(kCostumeCodeCount) + 1; ++k) {
            char name[] = "c_abc_0001_01";
            ApplyCostumeCode(game.costume, k, name, sizeof name);
            if (std::strlen(name) != sizeof name - 1) __builtin_trap();
        }
    }
    h.Shutdown();
    return 0;
}
