// The dispatcher of the widgets' events. Placeholder until the widgets are
// built: no widget ever takes a click.
#include "game/game_system.h"

u32 GameSystem::DispatchUiEvent() { return 0; }
