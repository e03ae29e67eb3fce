#include "game/ui/character_table.h"

#include "game/game_system.h"

CharacterTable::CharacterTable() = default;
CharacterTable::~CharacterTable() = default;

int GameSystem::LoadCharacterTable() { return 1; }
