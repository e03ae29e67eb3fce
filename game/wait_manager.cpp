/*
 * Gives the constructor and destructor out-of-line definitions with default behaviour.
 */
#include "game/wait_manager.h"

WaitManager::WaitManager() = default;
WaitManager::~WaitManager() = default;
