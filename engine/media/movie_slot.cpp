/*
 * Keeps one movie's path and playback flags; no picture is produced here, so the texture is null.
 * Play and Stop succeed only after Open has, and Release returns the slot to its closed state.
 */
#include "engine/media/movie_slot.h"

#include <cstring>

MovieSlot::MovieSlot() = default;

MovieSlot::~MovieSlot() { Release(); }

void MovieSlot::ClearFields() {
    fileName[0] = '\0';
    open = playing = loop = releaseAtEnd = 0;
}

int MovieSlot::Open(host::gpu::Device*, const char* path) {
    // Release runs first, so a failed open leaves the slot closed; path must not point into
    // fileName, which is emptied here.
    Release();
    if (!path || !path[0]) return 0;
    const size_t n = std::strlen(path);
    // A path cut short would name another file.
    if (n >= sizeof fileName) return 0;
    std::memcpy(fileName, path, n + 1);
    open = 1;
    return 1;
}

int MovieSlot::Play(u32 loopFlag, u32 releaseAtEndFlag) {
    if (!open) return 0;
    loop = loopFlag;
    releaseAtEnd = releaseAtEndFlag;
    playing = 1;
    return 1;
}

int MovieSlot::Stop() {
    if (!open) return 0;
    playing = 0;
    return 1;
}

int MovieSlot::Release() {
    Stop();
    ClearFields();
    return 0;
}

host::gpu::TexturePtr MovieSlot::GetTexture() const { return nullptr; }

int MovieSlot::Update(int) { return 0; }
