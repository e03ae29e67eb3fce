/*
 * Opening, turning, entering and leaving the ring all answer 0 and change nothing; the per-frame
 * step alone answers 1.
 */
#include "screens/ring_select.h"

RingSelect::RingSelect() = default;
RingSelect::~RingSelect() = default;

#include "game/game_system.h"

int GameSystem::OpenRingSelect(const char*) { return 0; }
int GameSystem::RingSelectFrame() { return 1; }
int GameSystem::RotateRingRight() { return 0; }
int GameSystem::RotateRingLeft() { return 0; }
int GameSystem::EnterRingEntry(const char*) { return 0; }
int GameSystem::RingSelectBack() { return 0; }
