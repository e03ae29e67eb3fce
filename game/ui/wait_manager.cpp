#include "game/ui/wait_manager.h"

WaitManager::WaitManager() = default;
WaitManager::~WaitManager() = default;
