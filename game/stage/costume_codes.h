// The costume codes of CHR_CLOTHES_CHANGE: with the costume setting k > 0, the
// bytes of a character picture's name at a fixed place are replaced by code k.
#pragma once
#include <cstddef>

#include "host/sys/types.h"

constexpr int kCostumeCodeCount = 10;
constexpr size_t kCostumeCodeSize = 8;  // 7 bytes and the terminator

struct CostumeCodes {
    u16 position = 0;
    u16 length = 0;
    char codes[kCostumeCodeCount][kCostumeCodeSize] = {};
    u32 count = 0;  // codes read from the configuration

    // From "position,length,code1,code2,...". Codes beyond ten are dropped and
    // each is cut to 7 bytes.
    void Parse(const char* value);
};

// Applies code k (1-based, as the setting counts) to a character picture's name
// ("c" or "C" first). Nothing changes unless k names a configured code, the
// replaced bytes lie inside the name and the code is at least as long as they
// are (a shorter one would leave half a costume name); a longer code gives its
// first bytes. The name keeps its terminator. 1 when the name was changed.
int ApplyCostumeCode(const CostumeCodes& costume, u32 k, char* name, size_t nameSize);
