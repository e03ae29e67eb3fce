/*
 * Every calendar call answers 1 without doing anything: no configuration is read, nothing advances
 * and nothing is drawn.
 */
#include "screens/calendar_overlay.h"

#include "game/game_system.h"

CalendarOverlay::CalendarOverlay() = default;
CalendarOverlay::~CalendarOverlay() = default;

void CalendarOverlay::Reset() {}

int GameSystem::LoadCalendarConfig() { return 1; }
int GameSystem::UpdateCalendar(u32) { return 1; }
int GameSystem::DrawCalendar() { return 1; }
