/*
 * Answers character queries with fixed values: lookups give the last index, 50, scaled volumes are
 * kSilentMillibel, and the setters return 0 and store nothing. GetVoiceByName leaves *factor
 * unwritten, so callers need their own initial value.
 */
#include "game/ui/character_table.h"

#include "game/game_system.h"

CharacterTable::CharacterTable() = default;
CharacterTable::~CharacterTable() = default;

int GameSystem::LoadCharacterTable() { return 1; }

// Until the table is built: no record, every voice silent.
int CharacterTable::FindOrDefault(const char*) { return kCharacterRecordCount - 1; }
int CharacterTable::GetVoiceByName(const char*, float*) { return 0; }
i32 CharacterTable::ScaleVolume(const char*, i32, i32) { return kSilentMillibel; }
int CharacterTable::ToggleVoiceSwitch(int) { return 0; }
int CharacterTable::SetVoiceSwitch(int, u32) { return 0; }
int CharacterTable::SetVolumeByIndex(int, i32) { return 0; }
