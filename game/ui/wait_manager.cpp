/*
 * Overwrites all three wait fields on each start, so clearing is a start of WAIT_NONE with zeros.
 */
#include "game/ui/wait_manager.h"

WaitManager::WaitManager() = default;
WaitManager::~WaitManager() = default;

void WaitManager::Clear() { Start(WAIT_NONE, 0, 0); }

void WaitManager::Start(u32 waitKind, u32 waitStartTime, u32 waitParameter) {
    kind = waitKind;
    startTime = waitStartTime;
    parameter = waitParameter;
}
