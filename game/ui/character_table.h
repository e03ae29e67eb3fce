// The speaking characters: for each, its names, whether its voices play and
// at what volume. A voice belongs to the first character whose short name
// begins its file name; a voice of no listed character uses the default record
// right after the last named one. Read from the configuration once, then
// replaced by the copy the system data keeps, so the player's settings survive
// restarts.
#pragma once
#include <cstddef>

#include "host/sys/types.h"

constexpr int kCharacterRecordCount = 51;
// Records the configuration may fill; the last one is then the default.
constexpr u32 kCharacterNamedMax = 50;
constexpr size_t kCharacterNameSize = 32;
constexpr size_t kCharacterShortNameSize = 16;
// The table as the system data keeps it.
constexpr size_t kCharacterTableSize = 3280;
constexpr i32 kCharacterFullVolume = 100;

struct CharacterRecord {
    char name[kCharacterNameSize];
    char shortName[kCharacterShortNameSize];  // the prefix of its voices' names
    u32 colour[2];                            // kept as written, never used
    u32 voiceOn;
    i32 volume;  // percent

    // Empty names, voice on at full volume.
    void Reset();
};

class CharacterTable {
public:
    CharacterTable();
    virtual ~CharacterTable();
    CharacterTable(const CharacterTable&) = delete;
    CharacterTable& operator=(const CharacterTable&) = delete;

    // Every record reset; counts and the loaded flag 0.
    void Reset();
    // Record [count] from "name, short name, volume" (a missing volume keeps
    // 100); 0 once kCharacterNamedMax records are filled.
    int AddRecord(const char* line);
    // The default record follows the named ones; 0 (nothing done) when the
    // lookup count is already kCharacterNamedMax or more.
    int Finish();

    // The first named record whose short name begins the voice name, ignoring
    // letter case; -1 for a null or empty name or no match. An empty short name
    // (a configuration line left out) matches nothing.
    int Find(const char* voice) const;
    // Find, or the default record.
    int FindOrDefault(const char* voice) const;
    // The record's voice switch, and its volume as a factor (100 percent is
    // 1.0) into *factor when given; 0 for a negative index. An index at or past
    // the lookup count reads the last record.
    int GetVoiceByIndex(int index, float* factor) const;
    int GetVolumeByIndex(int index) const;
    int GetVoiceByName(const char* voice, float* factor) const;
    // The voice's millibel volume scaled by its character's factor about
    // -offset; silence for a factor of 0.
    i32 ScaleVolume(const char* voice, i32 millibel, i32 offset) const;
    // What the settings change, by the same index rules as the getters; 0 for
    // a negative index.
    int SetVoiceByIndex(int index, u32 on);
    int SetVolumeByIndex(int index, i32 volume);

    // The 3280-byte record of the system data. Reading needs exactly that
    // size, changes nothing unless the whole record was read, and clamps the
    // counts to the records there are.
    int Write(u8* out, size_t size) const;
    int Read(const u8* in, size_t size);

    u32 loaded = 0;
    CharacterRecord records[kCharacterRecordCount];
    u32 count = 0;        // named records
    u32 lookupCount = 0;  // count + 1: the default record is [count]

private:
    int RecordIndex(int index) const;
};

// The record's layout (host/sys/byte_codec.h); its counts are as read: use
// CharacterTable::Read, which clamps them.
template <class Io>
void Fields(Io& io, CharacterTable& table);
