// The widget list's operations. Placeholder until the widgets are built: the
// list stays empty.
#include "game/game_system.h"

int GameSystem::SetWidgetCheckedByCode(u32, int) { return 1; }
