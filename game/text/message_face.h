// The speaker's face picture name and the costume written into it.
#pragma once
#include <cstddef>

#include "game/stage/costume_codes.h"
#include "host/sys/types.h"

// Costume code k (1-based) over the face name's bytes after its leading "f",
// at the costume position for the code length. Nothing changes unless k names
// a configured code, the replaced bytes lie inside the name and the code fills
// them. 1 when the name was changed.
int ApplyFaceCostume(const CostumeCodes& costume, u32 k, char* name, size_t nameSize);
