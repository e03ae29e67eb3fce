#include "game/ui/character_table.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "host/sys/byte_codec.h"

namespace {

constexpr u32 kReservedColour = 0xFFFFFF;
constexpr float kPercent = 0.01f;
constexpr i32 kSilent = -10000;
// The type word the record begins with in memory; meaningless on disk.
constexpr size_t kTypeWordSize = 4;
constexpr char kCharacterSection[] = "CHARACTER";

bool IsLeadByte(u8 c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

u8 FoldCase(u8 c) { return c >= 'A' && c <= 'Z' ? static_cast<u8>(c + ('a' - 'A')) : c; }

// The voice name begins with the prefix, ASCII letters ignoring case.
bool BeginsWith(const char* voice, const char* prefix, size_t prefixSize) {
    const size_t n = strnlen(prefix, prefixSize);
    for (size_t i = 0; i < n; ++i) {
        const u8 p = static_cast<u8>(prefix[i]);
        const u8 v = static_cast<u8>(voice[i]);
        if (!v) return false;
        if (IsLeadByte(p) && i + 1 < n) {
            if (v != p || static_cast<u8>(voice[i + 1]) != static_cast<u8>(prefix[i + 1])) return false;
            ++i;
            continue;
        }
        if (FoldCase(v) != FoldCase(p)) return false;
    }
    return true;
}

}  // namespace

void CharacterRecord::Reset() {
    std::memset(name, 0, sizeof name);
    std::memset(shortName, 0, sizeof shortName);
    colour[0] = colour[1] = kReservedColour;
    voiceOn = 1;
    volume = kCharacterFullVolume;
}

CharacterTable::CharacterTable() { Reset(); }
CharacterTable::~CharacterTable() = default;

void CharacterTable::Reset() {
    for (CharacterRecord& r : records) r.Reset();
    loaded = count = lookupCount = 0;
}

int CharacterTable::AddRecord(const char* line) {
    if (count >= kCharacterNamedMax) return 0;
    CharacterRecord& r = records[count];
    r.Reset();
    if (line) {
        GetToken(line, 0, ',', r.name, sizeof r.name);
        GetToken(line, 1, ',', r.shortName, sizeof r.shortName);
        u32 volume = 0;
        if (GetTokenHexOrInt(line, 2, ',', &volume)) r.volume = static_cast<i32>(volume);
    }
    ++count;
    return 1;
}

int CharacterTable::Finish() {
    if (lookupCount >= kCharacterNamedMax) return 0;
    lookupCount = count + 1;
    loaded = 1;
    return 1;
}

int CharacterTable::Find(const char* voice) const {
    if (!voice || !voice[0]) return -1;
    for (u32 i = 0; i < count && i < kCharacterNamedMax; ++i) {
        const CharacterRecord& r = records[i];
        if (!r.shortName[0]) continue;
        if (BeginsWith(voice, r.shortName, sizeof r.shortName)) return static_cast<int>(i);
    }
    return -1;
}

int CharacterTable::FindOrDefault(const char* voice) const {
    const int found = Find(voice);
    return found >= 0 ? found : static_cast<int>(count < kCharacterNamedMax ? count : kCharacterNamedMax);
}

int CharacterTable::RecordIndex(int index) const {
    if (index < 0) return -1;
    if (static_cast<u32>(index) < lookupCount && index < kCharacterRecordCount) return index;
    return kCharacterRecordCount - 1;
}

int CharacterTable::GetVoiceByIndex(int index, float* factor) const {
    const int i = RecordIndex(index);
    if (i < 0) return 0;
    if (factor) *factor = static_cast<float>(records[i].volume) * kPercent;
    return static_cast<int>(records[i].voiceOn);
}

int CharacterTable::GetVolumeByIndex(int index) const {
    const int i = RecordIndex(index);
    return i < 0 ? 0 : records[i].volume;
}

int CharacterTable::GetVoiceByName(const char* voice, float* factor) const {
    return GetVoiceByIndex(FindOrDefault(voice), factor);
}

i32 CharacterTable::ScaleVolume(const char* voice, i32 millibel, i32 offset) const {
    const float f = static_cast<float>(GetVolumeByIndex(FindOrDefault(voice))) * kPercent;
    if (f == 0.0f) return kSilent;
    return static_cast<i32>(static_cast<float>(millibel + offset) * f) - offset;
}

int CharacterTable::SetVoiceByIndex(int index, u32 on) {
    const int i = RecordIndex(index);
    if (i < 0) return 0;
    records[i].voiceOn = on;
    return 1;
}

int CharacterTable::SetVolumeByIndex(int index, i32 volume) {
    const int i = RecordIndex(index);
    if (i < 0) return 0;
    records[i].volume = volume;
    return 1;
}

template <class Io>
void Fields(Io& io, CharacterTable& t) {
    io.Skip(kTypeWordSize);
    io.U32(t.loaded);
    for (CharacterRecord& r : t.records) {
        io.Text(r.name, sizeof r.name);
        io.Text(r.shortName, sizeof r.shortName);
        io.U32(r.colour[0]);
        io.U32(r.colour[1]);
        io.U32(r.voiceOn);
        io.I32(r.volume);
    }
    io.U32(t.count);
    io.U32(t.lookupCount);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, CharacterTable);

int CharacterTable::Write(u8* out, size_t size) const {
    if (size != kCharacterTableSize) return 0;
    return host::sys::WriteRecord(*this, out, size) ? 1 : 0;
}

int CharacterTable::Read(const u8* in, size_t size) {
    if (size != kCharacterTableSize) return 0;
    CharacterTable read;
    if (!host::sys::ReadRecord(in, size, &read)) return 0;
    // A damaged file must not send the lookups past the records.
    if (read.count > kCharacterNamedMax) read.count = kCharacterNamedMax;
    if (read.lookupCount > kCharacterRecordCount) read.lookupCount = kCharacterRecordCount;
    loaded = read.loaded;
    std::memcpy(records, read.records, sizeof records);
    count = read.count;
    lookupCount = read.lookupCount;
    return 1;
}

int GameSystem::LoadCharacterTable() {
    if (characterTable.loaded) return 1;
    i32 lines = 0;
    systemConfig.GetInt(kCharacterSection, "CHR_MAX", &lines);
    for (i32 n = 1; n <= lines && n <= static_cast<i32>(kCharacterNamedMax); ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "CHR_PARAM_%02d", static_cast<int>(n));
        char line[kConfigLineSize] = {};
        systemConfig.ReadValue(kCharacterSection, key, line, sizeof line);
        if (!characterTable.AddRecord(line)) break;
    }
    characterTable.Finish();
    return 1;
}
