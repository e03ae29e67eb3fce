// The ring-shaped extras menu. Placeholder until it is built.
#pragma once
#include "host/sys/types.h"

class RingSelect {
public:
    RingSelect();
    virtual ~RingSelect();
    RingSelect(const RingSelect&) = delete;
    RingSelect& operator=(const RingSelect&) = delete;

    u32 animating = 0;  // the ring turns or opens
};
