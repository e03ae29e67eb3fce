#include "game/program_entry.h"

int main() {
    // Built on first use rather than at namespace scope, so that the host
    // layer's own statics exist before the game object reads its configuration.
    static GameSystem game;
    return RunGame(game);
}
