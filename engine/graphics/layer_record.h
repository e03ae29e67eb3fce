// Byte records of the stage's layers for saves and the backlog: which picture
// each layer sprite shows, and the snapshot of one layer. Written field by field
// in the little-endian layout of the original 32-bit program, never as raw memory.
#pragma once
#include <cstddef>

#include "engine/graphics/sprite.h"
#include "host/sys/types.h"

constexpr int kLayerImageNameSize = 32;
constexpr std::size_t kLayerImageEntrySize = 41;
constexpr std::size_t kLayerSnapshotSize = 160;

// The picture a layer sprite shows. Packed on disk: the offsets sit unaligned
// at bytes 33 and 37.
struct LayerImageEntry {
    char name[kLayerImageNameSize] = {};  // empty when none
    // The colour effect applied to the picture; the loop flag in a movie's entry.
    u8 colourEffect = 0;
    // Added to a main sprite's position when it is drawn.
    i32 xOffset = 0;
    i32 yOffset = 0;
};

// One layer as the backlog keeps it: the name of its first picture and the final
// state of its first main sprite, the entry's offsets added.
struct LayerSnapshot {
    char name[kLayerImageNameSize] = {};
    SpriteState state{};
};

template <class Io>
void Fields(Io& io, LayerImageEntry& entry);
template <class Io>
void Fields(Io& io, LayerSnapshot& snapshot);

// Writers return 0 (and write nothing) when the buffer is too small. Readers
// terminate the name and change the record only once all of it has been read.
int WriteLayerImageEntry(const LayerImageEntry& entry, u8* out, std::size_t size);
int ReadLayerImageEntry(const u8* in, std::size_t size, LayerImageEntry* out);
int WriteLayerSnapshot(const LayerSnapshot& snapshot, u8* out, std::size_t size);
int ReadLayerSnapshot(const u8* in, std::size_t size, LayerSnapshot* out);
