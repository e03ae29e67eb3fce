/*
 * Owns four heap blocks through realloc and free, recording a new size only once its allocation
 * has succeeded; the destructor frees what is still held.
 */
#include "engine/resources/grp_plane_buffers.h"

#include <cstdlib>

PlaneBuffers::~PlaneBuffers() { Free(); }

int PlaneBuffers::Alloc(u32 size0, u32 size1, u32 size2, u32 size3) {
    const u32 sizes[kPlaneBufferCount] = {size0, size1, size2, size3};
    for (int i = 0; i < kPlaneBufferCount; ++i) {
        // A size of 0 leaves that buffer and its recorded size as they were; it does not release
        // them.
        if (sizes[i] == 0) continue;
        // realloc keeps the old block intact when it fails, so nothing leaks.
        void* grown = std::realloc(buffer[i], sizes[i]);
        if (!grown) return 0;
        buffer[i] = static_cast<u8*>(grown);
        size[i] = sizes[i];
    }
    return 1;
}

int PlaneBuffers::Free() {
    for (int i = 0; i < kPlaneBufferCount; ++i) {
        std::free(buffer[i]);
        buffer[i] = nullptr;
        size[i] = 0;
    }
    return 1;
}

void PlaneBuffers::Detach() {
    for (int i = 0; i < kPlaneBufferCount; ++i) {
        buffer[i] = nullptr;
        size[i] = 0;
    }
}
