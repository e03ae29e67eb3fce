// Temporary: the notice belongs to the confirmation box, which brings its own
// ShowNotice; this stand-in goes when the box is merged.
#include "game/game_system.h"

int GameSystem::ShowNotice(int) { return 0; }
