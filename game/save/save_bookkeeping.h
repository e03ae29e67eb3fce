// The auto-save ring and the resume state. Placeholder until it is built.
#pragma once
#include "host/sys/types.h"

class SaveBookkeeping {
public:
    SaveBookkeeping();
    virtual ~SaveBookkeeping();
    SaveBookkeeping(const SaveBookkeeping&) = delete;
    SaveBookkeeping& operator=(const SaveBookkeeping&) = delete;

    // The last numbered save slot and the size of the auto-save ring after it.
    u32 autoSaveBase = 0;
    u32 autoSaveCount = 0;
};
