/*
 * Reads the costume setting's text into a fixed table and overwrites part of a picture name with
 * one of its codes. Parse fills the position, length and codes that ApplyCostumeCode later checks
 * against each name.
 */
#include "game/stage/costume_codes.h"

#include <cstring>

#include "engine/platform/text_utils.h"

// A null value leaves the codes of an earlier call in place.
void CostumeCodes::Parse(const char* value) {
    if (!value) return;
    GetTokenU16(value, 0, ',', &position);
    GetTokenU16(value, 1, ',', &length);
    std::memset(codes, 0, sizeof codes);
    count = 0;
    const int commas = CountChar(value, ',');
    // The first two fields are numbers, so "1,2,ab,cd" with its 3 commas gives 2 codes.
    for (int i = 0; i < commas - 1 && i < kCostumeCodeCount; ++i) {
        GetToken(value, i + 2, ',', codes[i], kCostumeCodeSize);
        ++count;
    }
}

int ApplyCostumeCode(const CostumeCodes& costume, u32 k, char* name, size_t nameSize) {
    if (!name || nameSize == 0 || k == 0 || k > costume.count) return 0;
    if (name[0] != 'c' && name[0] != 'C') return 0;
    const size_t nameLength = strnlen(name, nameSize);
    // A name without a terminator inside its buffer is refused.
    if (nameLength >= nameSize) return 0;
    const size_t end = static_cast<size_t>(costume.position) + costume.length;
    if (costume.length == 0 || end > nameLength) return 0;
    const char* code = costume.codes[k - 1];
    // At most 7 bytes are counted, so a configured length of 8 or more changes nothing.
    if (strnlen(code, kCostumeCodeSize - 1) < costume.length) return 0;
    std::memcpy(name + costume.position, code, costume.length);
    return 1;
}
