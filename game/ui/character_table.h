// The character records of the game. Placeholder until it is built.
#pragma once
#include "host/sys/types.h"

// Fifty characters and the default record after them.
constexpr int kCharacterRecordCount = 51;

class CharacterTable {
public:
    CharacterTable();
    virtual ~CharacterTable();
    CharacterTable(const CharacterTable&) = delete;
    CharacterTable& operator=(const CharacterTable&) = delete;

    // The record of a voice name, the default one when no character matches.
    int FindOrDefault(const char* voice);
    // A record's voice switch, its volume factor into *factor.
    int GetVoiceByName(const char* voice, float* factor);
    // A base volume scaled by the volume of the voice's character.
    i32 ScaleVolume(const char* voice, i32 millibel, i32 offset);
    // The settings screen's changes to a record; 0 for an index outside the records.
    int ToggleVoiceSwitch(int index);
    int SetVoiceSwitch(int index, u32 on);
    int SetVolumeByIndex(int index, i32 percent);
};
