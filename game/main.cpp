#include "game/program_entry.h"
#include "host/sys/memory.h"

int main() {
    host::sys::KeepLargeBlocksMapped();
    // Built on first use rather than at namespace scope, so that the host
    // layer's own statics exist before the game object reads its configuration.
    static GameSystem game;
    return RunGame(game);
}
