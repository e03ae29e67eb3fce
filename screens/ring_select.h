// The ring-shaped extras menu. Placeholder until it is built.
#pragma once

class RingSelect {
public:
    RingSelect();
    virtual ~RingSelect();
    RingSelect(const RingSelect&) = delete;
    RingSelect& operator=(const RingSelect&) = delete;
};
