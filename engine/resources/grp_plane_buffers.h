// A set of four heap buffers for the planes of one decoding stage: red, green
// and blue in the first three, alpha in the fourth. The rule-mask loader uses the
// same set for its single plane.
#pragma once
#include "host/sys/types.h"

constexpr int kPlaneBufferCount = 4;
constexpr int kPlaneBufferAlpha = 3;

class PlaneBuffers {
public:
    PlaneBuffers() = default;
    ~PlaneBuffers();
    PlaneBuffers(const PlaneBuffers&) = delete;
    PlaneBuffers& operator=(const PlaneBuffers&) = delete;

    // Every size that is not 0 becomes that buffer's exact size, reallocating a
    // buffer that is already set. 1, or 0 at the first allocation that fails
    // (that buffer keeps its old memory and size; the ones done so far stay).
    int Alloc(u32 size0, u32 size1, u32 size2, u32 size3);
    // Frees every buffer that is set and zeroes pointers and sizes. Returns 1.
    int Free();
    // Forgets the buffers without freeing them, for memory already freed elsewhere.
    void Detach();

    u8* buffer[kPlaneBufferCount] = {};
    u32 size[kPlaneBufferCount] = {};
};
