/*
 * The gauge holds no state, and loading or updating it answers 1.
 */
#include "screens/navi_gauge.h"

NaviGauge::NaviGauge() = default;
NaviGauge::~NaviGauge() = default;

#include "game/game_system.h"

int GameSystem::LoadNaviGaugeConfig() { return 1; }
int GameSystem::UpdateNaviGauge(u32) { return 1; }
