// A sprite record from a save file, then animated; or a cell-name pattern from a
// script, filled in. The first byte chooses which.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool record = data[0] & 1;
    data++;
    size--;
    Sprite s;
    if (record) {
        // Short inputs are padded so the fuzzer reaches the fields early on.
        std::vector<u8> bytes(data, data + size);
        if (bytes.size() < kSpriteRecordSize) bytes.resize(kSpriteRecordSize, 0);
        if (!ReadSpriteRecord(bytes.data(), bytes.size(), &s)) return 0;
        u8 out[kSpriteRecordSize];
        WriteSpriteRecord(s, out, sizeof(out));
        SpriteState state;
        s.GetFinalState(&state);
        s.BeginKey();
        s.CommitKey();
        for (u32 i = 0; i < 4; i++) s.Update(s.startTime + i * 40, i == 3);
        volatile std::size_t n = std::strlen(s.GetCellName());
        (void)n;
        return 0;
    }
    std::string pattern(reinterpret_cast<const char*>(data), size);
    i32 number = size >= 3 ? static_cast<i32>(data[0] | (data[1] << 8) | (data[2] << 16)) : 0;
    s.SetFrames(pattern.c_str(), number, number + 25, static_cast<i32>(size) - 5, 3, 4, 10);
    s.StartFrames(0);
    for (u32 now = 1; now < 40; now += 7) s.Update(now, 0);
    return 0;
}
