// One movie played into a texture that the quad renderer draws like any
// picture. For now a slot only keeps what the graphics manager asks of it (the
// file name and the play flags, so a device reset can start the movie again);
// no movie is decoded yet, so a slot never has a frame to draw.
#pragma once
#include "host/gpu/device.h"
#include "host/gpu/texture.h"
#include "host/sys/types.h"

// Bytes of the file name, terminator included.
constexpr size_t kMovieFileNameSize = 64;

class MovieSlot {
public:
    MovieSlot();
    virtual ~MovieSlot();
    MovieSlot(const MovieSlot&) = delete;
    MovieSlot& operator=(const MovieSlot&) = delete;

    void ClearFields();
    // Keeps the path as the file name; 0 for a missing, empty or too long path.
    int Open(host::gpu::Device* device, const char* path);
    // 0 while no movie is open.
    int Play(u32 loop, u32 releaseAtEnd);
    int Stop();
    // Closes the slot; returns 0.
    int Release();
    // Null until a frame has been uploaded.
    host::gpu::TexturePtr GetTexture() const;
    // Once per game frame; the end-of-movie poll result (0 while nothing plays).
    int Update(int releaseRequest);

    u32 IsPlaying() const { return playing; }

    char fileName[kMovieFileNameSize] = {};
    u32 open = 0;
    u32 playing = 0;
    u32 loop = 0;
    u32 releaseAtEnd = 0;
};
